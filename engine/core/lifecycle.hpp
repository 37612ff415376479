// SPDX-License-Identifier: MIT
// The one place that calls the lifecycle of components, in one order:
// - activation walks an object, then its children in order; for each component, awake
//   (once, the first time its object is active in the hierarchy) then onEnable;
// - deactivation walks the same way and calls onDisable (and stops the routines);
// - destruction first disables the whole tree, then calls onDestroy on every component
//   that was awoken (parents before children), then makes every Ref read null, then frees.
// Callbacks may create, reparent, activate or destroy objects. Every walk goes over a
// snapshot of handles and re-reads the live state, and while any walk is running the
// lifecycle is busy: destroyImmediate waits until the outermost walk has finished, and an
// object whose tree is being destroyed refuses new parents and new components (see
// Teardown).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.hpp"

#include "engine/math/math.hpp"

namespace engine {
class GameObject;
class Component;
class Scene;
class Collider;
class Collision;
}  // namespace engine

namespace engine::detail {

class Lifecycle {
 public:
  // Puts a detached tree under `parent` (or at the end of `scene`'s roots), optionally at a
  // world pose, then runs awake/onEnable for it.
  static GameObject* attach(std::unique_ptr<GameObject> tree, GameObject* parent, Scene* scene,
                            const Vector3* position, const Quaternion* rotation);
  static void refreshActive(GameObject& object);
  static void syncComponent(Component& component);
  static void setSceneRecursive(GameObject& object, Scene* scene);
  // At once when no lifecycle walk is running; otherwise as soon as the outermost one ends.
  static void destroyNow(GameObject& object);
  static void destroyNow(Component& component);
  static void markPendingDestroy(GameObject& object);
  // True while any awake/onEnable/onDisable/onDestroy walk is on the stack.
  static bool busy();

  // Per-frame calls, for the engine and its modules.
  static void callStart(Component& c);
  static void callFixedUpdate(Component& c);
  static void callUpdate(Component& c);
  static void callPostAnimationUpdate(Component& c);
  static void callLateUpdate(Component& c);
  static void triggerEnter(Component& c, Collider& other);
  static void triggerStay(Component& c, Collider& other);
  static void triggerExit(Component& c, Collider& other);
  static void collisionEnter(Component& c, Collision& collision);
  static void collisionExit(Component& c, Collision& collision);

 private:
  class BusyScope;

  static void markActive(GameObject& object, std::vector<Ref<GameObject>>& changed);
  static void collectTree(GameObject& object, std::vector<Ref<GameObject>>& out);
  static void setTeardown(GameObject& object, Teardown stage);
  static void rescueLeavers(GameObject& root, const std::vector<Ref<GameObject>>& tree);
  static void markDead(GameObject& object);
  static void destroyTree(GameObject& object);
  static void destroyComponent(Component& component);
  static void runDeferred();
  static std::unique_ptr<GameObject> takeFromOwner(GameObject& object);
};

}  // namespace engine::detail
