// SPDX-License-Identifier: MIT
// Surface properties of a collider. Two touching colliders use the average of their values.
#pragma once

namespace engine {

struct PhysicsMaterial {
  float friction = 0.6f;    // 0: ice; 1 and above: rubber on concrete
  float bounciness = 0.0f;  // 0: no bounce; 1: no loss of energy
};

}  // namespace engine
