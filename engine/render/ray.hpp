// SPDX-License-Identifier: MIT
// A half-line in world space, as the cameras hand out for picking and aiming.
#pragma once

#include "engine/math/math.hpp"

namespace engine {

struct Ray {
  Vector3 origin{0, 0, 0};
  // Unit length.
  Vector3 direction{0, 0, 1};

  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
