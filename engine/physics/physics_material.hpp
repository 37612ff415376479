// SPDX-License-Identifier: MIT
// Surface properties of a collider. Two touching colliders use the average of their values.
// Written on the collider itself, or in a file of physics_materials/ that many share.
#pragma once

#include <memory>
#include <string>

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

  // The material file at `path` (cached), or null with the reason naming the file and field.
  static std::shared_ptr<PhysicsMaterial> load(const std::string& path, std::string& error);
};

}  // namespace engine
