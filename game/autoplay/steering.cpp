// SPDX-License-Identifier: MIT
#include "game/autoplay/steering.hpp"

#include <algorithm>
#include <cmath>

namespace game::steering {

// Converts between a frame's drag and the sideways change it gives. The gain grows linearly with
// the drag's size up to the limit, so the change is quadratic in the drag and dragFor solves that
// quadratic.
float offsetChangeFor(float viewportDelta, const PlayerKeyboardInput::Tuning& t) {
  const float limit = t.maxMouseDeltaStrength;
  if (limit <= 0.0f) return 0.0f;
  const float d = std::clamp(viewportDelta, -limit, limit);
  const float size = std::abs(d) / limit;
  return d * (t.minInputStrength + (t.maxInputStrength - t.minInputStrength) * size);
}

float dragFor(float offsetChange, const PlayerKeyboardInput::Tuning& t) {
  const float limit = t.maxMouseDeltaStrength;
  if (limit <= 0.0f || offsetChange == 0.0f) return 0.0f;
  // |change| = |d| (a + b |d|) with a the gain of the smallest drag and b its growth.
  const float a = t.minInputStrength;
  const float b = (t.maxInputStrength - t.minInputStrength) / limit;
  const float wanted = std::abs(offsetChange);
  float d = 0.0f;
  if (std::abs(b) < 1e-6f) {
    d = a > 0.0f ? wanted / a : limit;
  } else {
    const float root = a * a + 4.0f * b * wanted;
    // With a = 1, b = 2 and wanted = 3, root is 25 and d = (-1 + 5) / 4 = 1. A falling gain (b <
    // 0) can make root negative: no drag reaches that change.
    d = root <= 0.0f ? limit : (-a + std::sqrt(root)) / (2.0f * b);
  }
  return std::copysign(std::min(d, limit), offsetChange);
}

}  // namespace game::steering
