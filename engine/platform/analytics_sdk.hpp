// SPDX-License-Identifier: MIT
// The analytics SDK as the game sees it: initialisation and level-progression events.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
// "Start", "Complete", "Fail": the event log's `status` field.
std::string_view progressionStatusName(ProgressionStatus status);

// Public operations are non-virtual so that every call reaches the event log the same way;
// implementations fill in the protected hooks. Main thread only.
class AnalyticsSdk {
 public:
  AnalyticsSdk() = default;
  virtual ~AnalyticsSdk() = default;
  AnalyticsSdk(const AnalyticsSdk&) = delete;
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

  void initialize();
  void progression(ProgressionStatus status, const std::string& label1, const std::string& label2);

  // The SDK game code uses: the one set, or one that only writes the event log.
  static AnalyticsSdk& current();
  static AnalyticsSdk* currentOverride();
  static void setCurrent(AnalyticsSdk* sdk);  // not owned; null puts the fallback back

 protected:
  virtual void onInitialize() = 0;
  virtual void onProgression(ProgressionStatus status, const std::string& label1,
                             const std::string& label2) = 0;
};

}  // namespace engine
