// SPDX-License-Identifier: MIT
#include "engine/core/game_object.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
// Creates objects, places them in scenes, and queues or carries out their destruction. Apart from
// adding to a detached parent, creating and instantiating both end in Lifecycle::attach, which
// takes ownership of the tree. While an object is detached, changes to it only store data; once it
// is in a scene they also go through Lifecycle or the modules. Cloning a live object needs
// setCloneFunction to have been called first, as the function kept here starts out unset.
detail::CloneFunction& cloneFunction() {
  static detail::CloneFunction fn;
  return fn;
}
}  // namespace

void detail::setCloneFunction(CloneFunction fn) { cloneFunction() = std::move(fn); }

// The Transform skips addComponent and goes straight into the list, so it is the first component
// and transform() can dereference its pointer without a check.
GameObject::GameObject(std::string name) : _name(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->_gameObject = this;
  _transform = t.get();
  _components.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, while this object's transform still exists for them to look at.
  _children.clear();
  _components.clear();
}

// Calls new directly because the constructor is private and std::make_unique cannot reach it.
std::unique_ptr<GameObject> GameObject::createDetached(std::string name) {
  return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject* GameObject::create(std::string name, Transform* parent) {
  auto o = createDetached(std::move(name));
  if (parent && parent->gameObject().isDetached()) {
    // Building inside a detached tree: the new object joins it, still detached.
    GameObject& p = parent->gameObject();
    // Taken before the move below, which leaves `o` null.
    GameObject* raw = o.get();
    raw->_parent = &p;
    p._children.push_back(std::move(o));
    return raw;
  }
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  // A parent's scene cannot be null here, since detached parents returned above.
  Scene* scene = p ? p->scene() : &SceneManager::activeScene();
  return detail::Lifecycle::attach(std::move(o), p, scene, nullptr, nullptr);
}

// Affects this object alone; children keep their own layers. Setting the same layer again notifies
// no module.
void GameObject::setLayer(int layer) {
  if (_layer == layer) return;
  _layer = layer;
  if (Engine* e = Engine::tryCurrent(); e && !isDetached()) {
    for (auto& m : e->modules()) m->objectLayerChanged(*this);
  }
}

void GameObject::setActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  if (!isDetached()) detail::Lifecycle::refreshActive(*this);
}

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  // Set before syncComponent, because a callback that looks up a sibling goes through this
  // pointer.
  ref._gameObject = this;
  _components.push_back(std::move(component));
  if (isBeingDestroyed()) {
    // It is kept (the caller holds a reference) and freed with the object, but never runs.
    ref._inert = true;
    Log::warn("\"{}\" is being destroyed: the {} added to it will not run.", _name, ref.typeName());
    return ref;
  }
  if (!isDetached()) detail::Lifecycle::syncComponent(ref);
  return ref;
}

void destroy(GameObject* object, float delaySeconds) {
  if (!object || !object->isAlive()) return;
  Engine* e = Engine::tryCurrent();
  if (!e) {
    destroyImmediate(object);
    return;
  }
  // Without a delay the object reads as pending destroy for the rest of the frame; with one it
  // stays unmarked while it waits.
  if (delaySeconds <= 0) detail::Lifecycle::markPendingDestroy(*object);
  // Due in scaled game time: a delay of 2.5 asked for at 12.0 falls due at 14.5. The entry holds a
  // Ref because the object may die sooner by another route.
  e->_destroys.push_back({Ref<GameObject>(object), {}, Time::time() + delaySeconds});
}

void destroy(Component* component, float delaySeconds) {
  if (!component || !component->isAlive()) return;
  Engine* e = Engine::tryCurrent();
  if (!e) {
    destroyImmediate(component);
    return;
  }
  // Unlike an object, a component gets no pending mark, even with zero delay.
  e->_destroys.push_back({{}, Ref<Component>(component), Time::time() + delaySeconds});
}

void destroyImmediate(GameObject* object) {
  if (object) detail::Lifecycle::destroyNow(*object);
}

void destroyImmediate(Component* component) {
  if (component) detail::Lifecycle::destroyNow(*component);
}

// Given C in a tree A > B > C, it moves A and so all three. Null and detached objects are ignored.
void dontDestroyOnLoad(GameObject* object) {
  if (!object || object->isDetached()) return;
  GameObject* root = object;
  while (root->parent()) root = root->parent();
  if (root != object) {
    Log::warn("dontDestroyOnLoad only works for root objects; keeping \"{}\" instead of \"{}\".",
              root->name(), object->name());
  }
  root->transform().setParent(nullptr);
  Scene& target = SceneManager::persistentScene();
  if (root->scene() == &target) return;
  Scene* from = root->scene();
  auto& roots = from->_roots;
  for (auto it = roots.begin(); it != roots.end(); ++it) {
    if (it->get() == root) {
      // Ownership is taken out before the erase, which would otherwise destroy the whole tree.
      std::unique_ptr<GameObject> owned = std::move(*it);
      roots.erase(it);
      detail::Lifecycle::setSceneRecursive(*owned, &target);
      target._roots.push_back(std::move(owned));
      return;
    }
  }
}

// Shared end of every instantiate. A null position and rotation keep the tree's local pose, and a
// null tree gives null.
static GameObject* place(std::unique_ptr<GameObject> tree, Transform* parent,
                         const Vector3* position = nullptr, const Quaternion* rotation = nullptr) {
  if (!tree) return nullptr;
  if (parent && parent->gameObject().isDetached()) {
    Log::error("Cannot instantiate \"{}\" under \"{}\": the parent is in no scene.", tree->name(),
               parent->gameObject().name());
    // The tree is still owned here, so returning frees it.
    return nullptr;
  }
  GameObject* p = parent ? &parent->gameObject() : nullptr;
  Scene* scene = p ? p->scene() : &SceneManager::activeScene();
  return detail::Lifecycle::attach(std::move(tree), p, scene, position, rotation);
}

GameObject* instantiate(const Prefab& prefab, Transform* parent) {
  return place(prefab.build(), parent);
}

GameObject* instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return place(prefab.build(), parent, &position, &rotation);
}

GameObject* instantiate(const GameObject& original, Transform* parent) {
  // Checked first because an unset function cannot be called.
  if (!cloneFunction()) {
    Log::error("Cannot clone \"{}\": no clone function is registered.", original.name());
    return nullptr;
  }
  return place(cloneFunction()(original), parent);
}

GameObject* instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
  if (!cloneFunction()) {
    Log::error("Cannot clone \"{}\": no clone function is registered.", original.name());
    return nullptr;
  }
  return place(cloneFunction()(original), parent, &position, &rotation);
}

}  // namespace engine
