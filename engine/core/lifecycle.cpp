// SPDX-License-Identifier: MIT
#include "engine/core/lifecycle.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/kept_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine::detail {

namespace {
// Lifecycle walks on the stack; the engine runs on one thread.
int g_busyDepth = 0;
bool g_runningDeferred = false;
struct DeferredDestroy {
  Ref<GameObject> object;
  Ref<Component> component;
};
std::vector<DeferredDestroy> g_deferred;
std::vector<DeferredDestroy> g_deferredBatch;  // runDeferred's, kept (it does not nest)

// The walks' lists of handles (nested when an awake makes an object or an onDestroy
// destroys one).
using WalkList = KeptList<Ref<GameObject>>;
}  // namespace

// Held by every walk that calls out. Destroys asked for meanwhile run when the outermost
// walk ends, so that no walk ever sees its tree or a component list shrink under it.
class Lifecycle::BusyScope {
 public:
  BusyScope() { ++g_busyDepth; }
  ~BusyScope() {
    if (--g_busyDepth == 0) runDeferred();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

bool Lifecycle::busy() { return g_busyDepth > 0; }

void Lifecycle::runDeferred() {
  if (g_runningDeferred) return;  // the loop below picks up what the destroys add
  g_runningDeferred = true;
  while (!g_deferred.empty()) {
    g_deferredBatch.swap(g_deferred);
    for (auto& d : g_deferredBatch) {
      if (GameObject* o = d.object.get()) destroyTree(*o);
      if (Component* c = d.component.get()) destroyComponent(*c);
    }
    g_deferredBatch.clear();
  }
  g_runningDeferred = false;
}

GameObject* Lifecycle::attach(std::unique_ptr<GameObject> tree, GameObject* parent, Scene* scene,
                              const Vector3* position, const Quaternion* rotation) {
  GameObject* raw = tree.get();
  raw->_parent = parent;
  setSceneRecursive(*raw, scene);
  // Made under a dying parent (from one of its callbacks): it goes with the parent and
  // never wakes.
  if (parent && parent->_teardown != Teardown::None) setTeardown(*raw, parent->_teardown);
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
  bool now = o._activeSelf && parentActive && o._teardown == Teardown::None;
  if (now == o._activeInHierarchy) return;
  o._activeInHierarchy = now;
  changed.emplace_back(&o);
  for (auto& c : o._children) markActive(*c, changed);
}

void Lifecycle::refreshActive(GameObject& o) {
  BusyScope busy;
  // Flags first, for the whole subtree, so that a parent's awake already sees its children
  // as active (a lookup in children at creation finds them); then the calls, parents first.
  WalkList list;
  std::vector<Ref<GameObject>>& changed = *list;
  markActive(o, changed);
  for (auto& ref : changed) {
    GameObject* x = ref.get();
    if (!x) continue;
    // Index loop: awake() may add components (none can go while the lifecycle is busy). A
    // callback may also have changed this object's state meanwhile; syncComponent reads
    // the live state.
    for (size_t i = 0; i < x->_components.size(); ++i) syncComponent(*x->_components[i]);
  }
}

void Lifecycle::syncComponent(Component& c) {
  if (!c.isAlive() || c._inert) return;
  BusyScope busy;
  GameObject& o = *c._gameObject;
  if (o._activeInHierarchy && !c._awoken) {
    c._awoken = true;
    c.awake();
  }
  bool want = o._activeInHierarchy && c._enabled && !c._destroyPending &&
              o._teardown == Teardown::None && c.isAlive();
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

void Lifecycle::collectTree(GameObject& o, std::vector<Ref<GameObject>>& out) {
  out.emplace_back(&o);
  for (auto& c : o._children) collectTree(*c, out);
}

void Lifecycle::setTeardown(GameObject& o, Teardown stage) {
  o._teardown = stage;
  for (auto& c : o._children) setTeardown(*c, stage);
}

void Lifecycle::rescueLeavers(GameObject& root, const std::vector<Ref<GameObject>>& tree) {
  // An object that moved out of the dying tree in its (or a parent's) onDisable lives on
  // where it went: the "let the trail finish" idiom. It gets its onEnable again there.
  auto inTree = [&](const GameObject* x) {
    for (; x; x = x->_parent) {
      if (x == &root) return true;
    }
    return false;
  };
  std::vector<Ref<GameObject>> leavers;
  for (const auto& ref : tree) {
    GameObject* x = ref.get();
    if (!x || x->_teardown != Teardown::Disabling || inTree(x)) continue;
    // Only the top of each moved subtree (nothing moves under a dying parent); its
    // children come along.
    if (!x->_parent || x->_parent->_teardown == Teardown::None) leavers.emplace_back(x);
  }
  for (auto& ref : leavers) {
    if (GameObject* x = ref.get()) {
      setTeardown(*x, Teardown::None);
      std::vector<Ref<GameObject>> moved;
      collectTree(*x, moved);
      for (auto& m : moved) m->_destroyPending = false;
    }
  }
  for (auto& ref : leavers) {
    if (GameObject* x = ref.get()) refreshActive(*x);
  }
}

void Lifecycle::markDead(GameObject& o) {
  Engine* engine = Engine::tryCurrent();
  for (auto& c : o._components) {
    // Nothing may keep running what is about to be freed, whatever a callback did.
    if (c->_enabledNotified && engine) {
      engine->unregisterBehaviour(*c);
      engine->routines().stopAll(c.get());
    }
    c->_enabledNotified = false;
    c->markDestroyed();
  }
  o.markDestroyed();
  for (auto& c : o._children) markDead(*c);
}

std::unique_ptr<GameObject> Lifecycle::takeFromOwner(GameObject& o) {
  auto take = [&](ObjectList& list) -> std::unique_ptr<GameObject> {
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
  if (!o.isAlive() || o._teardown != Teardown::None) return;
  if (busy()) {
    markPendingDestroy(o);
    g_deferred.push_back({Ref<GameObject>(&o), {}});
    return;
  }
  destroyTree(o);
}

void Lifecycle::destroyTree(GameObject& o) {
  if (!o.isAlive() || o._teardown != Teardown::None) return;
  BusyScope busy;
  WalkList list;
  std::vector<Ref<GameObject>>& tree = *list;
  collectTree(o, tree);
  setTeardown(o, Teardown::Disabling);

  for (auto& ref : tree) {
    GameObject* x = ref.get();
    if (!x || x->_teardown != Teardown::Disabling || !x->_activeInHierarchy) continue;
    x->_activeInHierarchy = false;
    for (size_t i = 0; i < x->_components.size(); ++i) syncComponent(*x->_components[i]);
  }
  rescueLeavers(o, tree);

  // What is left is the tree as it stands now; objects made under it meanwhile are in it.
  tree.clear();
  collectTree(o, tree);
  setTeardown(o, Teardown::Destroying);
  for (auto& ref : tree) {
    GameObject* x = ref.get();
    if (!x) continue;
    for (size_t i = 0; i < x->_components.size(); ++i) {
      Component& c = *x->_components[i];
      if (c._awoken && c.isAlive()) {
        c._awoken = false;
        c.onDestroy();
      }
    }
  }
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
  if (busy()) {
    c._destroyPending = true;
    g_deferred.push_back({{}, Ref<Component>(&c)});
    return;
  }
  destroyComponent(c);
}

void Lifecycle::destroyComponent(Component& c) {
  if (!c.isAlive()) return;
  BusyScope busy;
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
void Lifecycle::callPostAnimationUpdate(Component& c) { c.postAnimationUpdate(); }
void Lifecycle::callLateUpdate(Component& c) { c.lateUpdate(); }
void Lifecycle::triggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
void Lifecycle::triggerStay(Component& c, Collider& other) { c.onTriggerStay(other); }
void Lifecycle::triggerExit(Component& c, Collider& other) { c.onTriggerExit(other); }
void Lifecycle::collisionEnter(Component& c, Collision& col) { c.onCollisionEnter(col); }
void Lifecycle::collisionExit(Component& c, Collision& col) { c.onCollisionExit(col); }

}  // namespace engine::detail
