// SPDX-License-Identifier: MIT
// An analytics SDK for tests: keeps every call in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/analytics_sdk.hpp"

namespace engine {

class RecordingAnalyticsSdk final : public AnalyticsSdk {
 public:
  struct Call {
    std::string call;                         // "initialize" or "progression"
    std::optional<ProgressionStatus> status;  // progression only
    std::string label1;
    std::string label2;
  };

  const std::vector<Call>& calls() const { return _calls; }
  void clear() { _calls.clear(); }

 protected:
  void onInitialize() override { _calls.push_back({"initialize", std::nullopt, {}, {}}); }
  void onProgression(ProgressionStatus status, const std::string& label1,
                     const std::string& label2) override {
    _calls.push_back({"progression", status, label1, label2});
  }

 private:
  std::vector<Call> _calls;
};

}  // namespace engine
