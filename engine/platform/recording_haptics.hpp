// SPDX-License-Identifier: MIT
// Haptics for tests: keeps every pattern played, in order.
#pragma once

#include <vector>

#include "engine/platform/haptics.hpp"

namespace engine {

class RecordingHaptics final : public Haptics {
 public:
  const std::vector<HapticPattern>& played() const { return _played; }
  void clear() { _played.clear(); }

 protected:
  void onPlay(HapticPattern pattern) override { _played.push_back(pattern); }

 private:
  std::vector<HapticPattern> _played;
};

}  // namespace engine
