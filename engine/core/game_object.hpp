// SPDX-License-Identifier: MIT
// An object in a scene: a name, a layer, an active flag, one Transform and an ordered list
// of components. An object owns its children; a scene owns its roots.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Scene;
class Transform;
class Prefab;
class GameObject;

namespace detail {
// A list whose storage comes from the object pool: an object's lists of components and
// children come and go with it while a level plays.
template <class T>
using PooledList = std::vector<T, PoolAllocator<T>>;
}  // namespace detail
using ComponentList = detail::PooledList<std::unique_ptr<Component>>;
// An object's children, or a scene's roots.
using ObjectList = detail::PooledList<std::unique_ptr<GameObject>>;

class GameObject final : public Object {
 public:
  // A new object at the root of the active scene, or under `parent`; it is active and
  // its components get awake() as they are added.
  static GameObject* create(std::string name = "GameObject", Transform* parent = nullptr);
  // A new object in no scene: components added to it wait for awake() until the tree is
  // attached (Scene::adopt, attachTo). Loaders build whole trees this way.
  static std::unique_ptr<GameObject> createDetached(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }
  int layer() const { return _layer; }
  void setLayer(int layer);
  const std::string& tag() const { return _tag; }
  void setTag(std::string tag) { _tag = std::move(tag); }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void setActive(bool value);

  Transform& transform() const { return *_transform; }
  // The scene the object is in; null while detached.
  Scene* scene() const { return _scene; }
  bool isDetached() const { return _scene == nullptr; }
  // Destroy has been asked for; the object goes at the end of the frame.
  bool isPendingDestroy() const { return _destroyPending; }
  // Its tree is being destroyed right now (its callbacks are running).
  bool isBeingDestroyed() const { return _teardown != detail::Teardown::None; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c));
    return ref;
  }
  Component& addComponent(std::unique_ptr<Component> component);

  template <class T>
  T* getComponent() const {
    for (const auto& c : _components) {
      if (c->isAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components) {
      if (c->isAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      }
    }
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && !isDetached()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& child : _children) {
      if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  // The same, appended to `out` (a list kept from frame to frame costs no allocation).
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    collectInChildren<T>(out, includeInactive);
  }
  // The same walk as getComponentsInChildren without making the list: `fn(T&)` is called
  // in that order until it returns true. Whether it did.
  template <class T, class Fn>
  bool anyComponentInChildren(Fn&& fn, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy && !isDetached()) return false;
    for (const auto& c : _components) {
      if (!c->isAlive()) continue;
      if (auto* t = dynamic_cast<T*>(c.get()); t && fn(*t)) return true;
    }
    for (const auto& child : _children) {
      if (child->anyComponentInChildren<T>(fn, includeInactive)) return true;
    }
    return false;
  }
  // This object first, then up through the parents.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const;

  const ComponentList& components() const { return _components; }
  size_t childCount() const { return _children.size(); }
  GameObject* child(size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
  }
  GameObject* parent() const { return _parent; }
  // Room for this many components (the Transform counts) or children, for builders that
  // know how many come.
  void reserveComponents(size_t count) { _components.reserve(count); }
  void reserveChildren(size_t count) { _children.reserve(count); }

 private:
  friend class Transform;
  friend class Scene;
  friend class detail::Lifecycle;

  explicit GameObject(std::string name);

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !isDetached()) return;
    for (const auto& c : _components) {
      if (c->isAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      }
    }
    for (const auto& child : _children) child->collectInChildren<T>(out, includeInactive);
  }

  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _destroyPending = false;
  detail::Teardown _teardown = detail::Teardown::None;
  Scene* _scene = nullptr;
  GameObject* _parent = nullptr;
  Transform* _transform = nullptr;
  ComponentList _components;
  ObjectList _children;
};

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->_parent) {
    if (!includeInactive && !o->_activeInHierarchy && !o->isDetached()) continue;
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return _gameObject->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return _gameObject->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent(bool includeInactive) const {
  return _gameObject->getComponentInParent<T>(includeInactive);
}

// Destroys at the end of the frame (or `delaySeconds` of game time later). Children go
// with their parent. Every Ref to the object and its components reads null afterwards.
void destroy(GameObject* object, float delaySeconds = 0.0f);
void destroy(Component* component, float delaySeconds = 0.0f);
// At once, for tools and tests. From inside an awake, onEnable, onDisable or onDestroy it
// waits until the lifecycle walk that called it has finished.
void destroyImmediate(GameObject* object);
void destroyImmediate(Component* component);
// Moves a root object (or the root of the given object) to the scene that survives loads.
void dontDestroyOnLoad(GameObject* object);

// A copy of a template under `parent` (or at the root of the active scene) keeping the
// template's local pose.
GameObject* instantiate(const Prefab& prefab, Transform* parent = nullptr);
// A copy at a world position and rotation.
GameObject* instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// A clone of a live object; references inside the cloned tree point at the clones.
GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace engine

#include "engine/core/transform.hpp"
