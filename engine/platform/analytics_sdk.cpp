// SPDX-License-Identifier: MIT
#include "engine/platform/analytics_sdk.hpp"

#include "engine/core/event_log.hpp"

namespace engine {

namespace {

// Writes each analytics call to the event log and then passes it to a hook that the concrete SDK
// supplies. Callers reach the SDK through one global pointer; while it is null, a fallback with
// empty hooks answers, so the log lines are still written.
class NullAnalyticsSdk final : public AnalyticsSdk {
 protected:
  void onInitialize() override {}
  void onProgression(ProgressionStatus, const std::string&, const std::string&) override {}
};

AnalyticsSdk* g_current = nullptr;

}  // namespace

std::string_view progressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached only by a value outside the three enumerators, such as one made by a cast.
  return "Start";
}

void AnalyticsSdk::initialize() {
  EventLog::write("analytics", {{"call", "initialize"}});
  onInitialize();
}

void AnalyticsSdk::progression(ProgressionStatus status, const std::string& label1,
                               const std::string& label2) {
  // Logged before the hook runs, so the event log has the call even if the SDK's own write fails.
  EventLog::write("analytics", {{"call", "progression"},
                                {"status", progressionStatusName(status)},
                                {"label1", label1},
                                {"label2", label2}});
  onProgression(status, label1, label2);
}

AnalyticsSdk& AnalyticsSdk::current() {
  static NullAnalyticsSdk fallback;
  return g_current ? *g_current : fallback;
}

AnalyticsSdk* AnalyticsSdk::currentOverride() { return g_current; }

void AnalyticsSdk::setCurrent(AnalyticsSdk* sdk) { g_current = sdk; }

}  // namespace engine
