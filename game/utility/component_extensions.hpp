// SPDX-License-Identifier: MIT
// Copying one component's settings onto another of the same type: every field the type
// registers with the data layer, its bases' included.
#pragma once

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace game {

class ComponentExtensions {
 public:
  // Copies every registered field of source into target and returns target. Components of
  // different types are refused with a logged error and null, target unchanged. A field
  // whose copy fails is skipped.
  static engine::Component* GetCopyOf(engine::Component& target, const engine::Component& source);
  // A new component of the template's type on the object, with the template's settings.
  // Null (logged) when the template's type is not registered or cannot be created.
  static engine::Component* AddComponent(engine::GameObject& object,
                                         const engine::Component& componentTemplate);

  template <class T>
  static T* GetCopyOf(T& target, const T& source) {
    return static_cast<T*>(GetCopyOf(static_cast<engine::Component&>(target),
                                     static_cast<const engine::Component&>(source)));
  }
};

}  // namespace game
