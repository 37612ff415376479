// SPDX-License-Identifier: MIT
// Surface properties of a collider. Two touching colliders use the average of their values.
#pragma once

namespace engine {

struct PhysicsMaterial {
  // A scene field of this type is written as {"friction": …, "bounciness": …}.
  static constexpr bool kSerialisedRecord = true;
  float friction = 0.6f;    // 0: ice; 1 and above: rubber on concrete
  float bounciness = 0.0f;  // 0: no bounce; 1: no loss of energy

  template <class F>
  static void recordFields(F&& f) {
    f("friction", &PhysicsMaterial::friction);
    f("bounciness", &PhysicsMaterial::bounciness);
  }
};

}  // namespace engine
