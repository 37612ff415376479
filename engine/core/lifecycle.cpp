// SPDX-License-Identifier: MIT
#include "engine/core/lifecycle.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine::detail {

GameObject* Lifecycle::attach(std::unique_ptr<GameObject> tree, GameObject* parent, Scene* scene,
                              const Vector3* position, const Quaternion* rotation) {
  GameObject* raw = tree.get();
  raw->_parent = parent;
  setSceneRecursive(*raw, scene);
  if (parent) {
    parent->_children.push_back(std::move(tree));
  } else {
    scene->_roots.push_back(std::move(tree));
  }
  raw->_transform->markDirty();
  if (position) raw->_transform->setPosition(*position);
  if (rotation) raw->_transform->setRotation(*rotation);
  refreshActive(*raw);
  return raw;
}

void Lifecycle::markActive(GameObject& o, std::vector<Ref<GameObject>>& changed) {
  bool parentActive = o._parent ? o._parent->_activeInHierarchy : o._scene != nullptr;
  bool now = o._activeSelf && parentActive && !o._destroying;
  if (now == o._activeInHierarchy) return;
  o._activeInHierarchy = now;
  changed.emplace_back(&o);
  for (auto& c : o._children) markActive(*c, changed);
}

void Lifecycle::refreshActive(GameObject& o) {
  // Flags first, for the whole subtree, so that a parent's awake already sees its children
  // as active (a lookup in children at creation finds them); then the calls, parents first.
  std::vector<Ref<GameObject>> changed;
  markActive(o, changed);
  for (auto& ref : changed) {
    GameObject* x = ref.get();
    if (!x) continue;
    // Index loop: awake() may add components. A callback may also have changed this
    // object's state meanwhile; syncComponent reads the live state.
    for (size_t i = 0; i < x->_components.size(); ++i) syncComponent(*x->_components[i]);
  }
}

void Lifecycle::syncComponent(Component& c) {
  if (!c.isAlive()) return;
  GameObject& o = *c._gameObject;
  if (o._activeInHierarchy && !c._awoken) {
    c._awoken = true;
    c.awake();
  }
  bool want =
      o._activeInHierarchy && c._enabled && !c._destroyPending && !o._destroying && c.isAlive();
  Engine* engine = Engine::tryCurrent();
  if (want && !c._enabledNotified) {
    c._enabledNotified = true;
    if (engine && c.canDisable()) engine->registerBehaviour(c);
    c.onEnable();
  } else if (!want && c._enabledNotified) {
    c._enabledNotified = false;
    if (engine) {
      engine->unregisterBehaviour(c);
      engine->routines().stopAll(&c);
    }
    c.onDisable();
  }
}

void Lifecycle::setSceneRecursive(GameObject& o, Scene* scene) {
  o._scene = scene;
  for (auto& c : o._children) setSceneRecursive(*c, scene);
}

void Lifecycle::markPendingDestroy(GameObject& o) {
  o._destroyPending = true;
  for (auto& c : o._children) markPendingDestroy(*c);
}

void Lifecycle::disableTree(GameObject& o) {
  o._destroying = true;
  if (o._activeInHierarchy) {
    o._activeInHierarchy = false;
    for (size_t i = 0; i < o._components.size(); ++i) syncComponent(*o._components[i]);
  }
  for (size_t i = 0; i < o._children.size(); ++i) disableTree(*o._children[i]);
}

void Lifecycle::destroyCallbacks(GameObject& o) {
  for (size_t i = 0; i < o._components.size(); ++i) {
    Component& c = *o._components[i];
    if (c._awoken && c.isAlive()) {
      c._awoken = false;
      c.onDestroy();
    }
  }
  for (size_t i = 0; i < o._children.size(); ++i) destroyCallbacks(*o._children[i]);
}

void Lifecycle::markDead(GameObject& o) {
  for (auto& c : o._components) c->markDestroyed();
  o.markDestroyed();
  for (auto& c : o._children) markDead(*c);
}

std::unique_ptr<GameObject> Lifecycle::takeFromOwner(GameObject& o) {
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    if (it == list.end()) return nullptr;
    auto out = std::move(*it);
    list.erase(it);
    return out;
  };
  if (o._parent) return take(o._parent->_children);
  if (o._scene) return take(o._scene->_roots);
  return nullptr;
}

void Lifecycle::destroyNow(GameObject& o) {
  if (o._destroying || !o.isAlive()) return;
  disableTree(o);
  destroyCallbacks(o);
  markDead(o);
  // A detached root belongs to whoever holds its unique_ptr; it is only marked dead.
  std::unique_ptr<GameObject> owned = takeFromOwner(o);
  owned.reset();
}

void Lifecycle::destroyNow(Component& c) {
  if (!c.isAlive()) return;
  if (!c.canDisable()) {
    Log::error("Cannot destroy the Transform of \"{}\"; destroy the object instead.",
               c.gameObject().name());
    return;
  }
  c._destroyPending = true;
  syncComponent(c);
  if (c._awoken) {
    c._awoken = false;
    c.onDestroy();
  }
  c.markDestroyed();
  auto& list = c._gameObject->_components;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Lifecycle::callStart(Component& c) {
  c._started = true;
  c.start();
}
void Lifecycle::callFixedUpdate(Component& c) { c.fixedUpdate(); }
void Lifecycle::callUpdate(Component& c) { c.update(); }
void Lifecycle::callLateUpdate(Component& c) { c.lateUpdate(); }
void Lifecycle::triggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
void Lifecycle::triggerStay(Component& c, Collider& other) { c.onTriggerStay(other); }
void Lifecycle::triggerExit(Component& c, Collider& other) { c.onTriggerExit(other); }
void Lifecycle::collisionEnter(Component& c, Collision& col) { c.onCollisionEnter(col); }
void Lifecycle::collisionExit(Component& c, Collision& col) { c.onCollisionExit(col); }

}  // namespace engine::detail
