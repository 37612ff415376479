// SPDX-License-Identifier: MIT
// Copies a live or detached object tree through the reflection registry: field values are
// copied, and references into the copied tree point at the copies.
#pragma once

#include <memory>
#include <string>

#include "engine/core/game_object.hpp"

namespace engine {

class ObjectCloner {
 public:
  // A detached copy of `original` and everything under it; null with a reason when a
  // component type is not registered (nothing is half-copied).
  static std::unique_ptr<GameObject> clone(const GameObject& original, std::string& error);
  // Sets the hook through which engine::instantiate(const GameObject&) clones.
  static void install();
};

}  // namespace engine
