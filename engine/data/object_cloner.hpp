// SPDX-License-Identifier: MIT
// Copies a live or detached object tree through the reflection registry: field values are
// copied, and references into the copied tree point at the copies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine {

struct FieldInfo;

// A field a loader set on a component, in the order it set them: a template's clone sets the
// same ones in the same order, so that setters keeping state of their own (a joint's anchor
// against its connected anchor) end as they did in the tree read from the file.
struct FieldSet {
  const Component* component;
  const FieldInfo* field;
};

class ObjectCloner {
 public:
  // A detached copy of `original` and everything under it; null with a reason when a
  // component type is not registered (nothing is half-copied). Every registered field is
  // copied, or, given `fieldsSet`, those fields only, in that order.
  static std::unique_ptr<GameObject> clone(const GameObject& original, std::string& error,
                                           const std::vector<FieldSet>* fieldsSet = nullptr);
  // Sets the hook through which engine::instantiate(const GameObject&) clones.
  static void install();
};

}  // namespace engine
