// SPDX-License-Identifier: MIT
#include "engine/core/engine.hpp"

#include <algorithm>

#include "engine/core/assert.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/scene_state.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() {
  ENGINE_ASSERT(g_current == nullptr, "only one Engine may exist at a time");
  g_current = this;
  Time::reset();
  _sceneState = std::make_unique<detail::SceneState>();
}

Engine::~Engine() {
  // Scenes go first, with their callbacks, while the modules they talk to still exist.
  for (Scene* s : SceneManager::allScenes()) {
    while (s->rootCount() > 0) {
      GameObject* r = s->getRootGameObjects().front();
      detail::Lifecycle::destroyNow(*r);
    }
  }
  _routines.collect();
  _sceneState.reset();
  _modules.clear();
  g_current = nullptr;
}

Engine& Engine::current() {
  ENGINE_ASSERT(g_current != nullptr, "no Engine exists");
  return *g_current;
}

Engine* Engine::tryCurrent() { return g_current; }

namespace {
struct SlotKey {
  int order;
  uint64_t sequence;
};
template <class Slot>
bool before(const Slot& s, const SlotKey& k) {
  return s.order != k.order ? s.order < k.order : s.sequence < k.sequence;
}
template <class Slot>
bool after(const SlotKey& k, const Slot& s) {
  return k.order != s.order ? k.order < s.order : k.sequence < s.sequence;
}
}  // namespace

void Engine::registerBehaviour(Component& c) {
  if (!c._registered) {
    c._registered = true;
    c._updateOrder = c.executionOrder();
    SlotKey key{c._updateOrder, c._sequence};
    auto it = std::lower_bound(_behaviours.begin(), _behaviours.end(), key, before<BehaviourSlot>);
    if (it != _behaviours.end() && it->order == key.order && it->sequence == key.sequence) {
      it->component = &c;  // its own hole, left when it was switched off
    } else {
      _behaviours.insert(it, BehaviourSlot{&c, key.order, key.sequence});
      ++_behaviourEdits;
    }
  }
  if (!c._started) _pendingStart.emplace_back(&c);
}

void Engine::unregisterBehaviour(Component& c) {
  if (!c._registered) return;
  c._registered = false;
  SlotKey key{c._updateOrder, c._sequence};
  auto it = std::lower_bound(_behaviours.begin(), _behaviours.end(), key, before<BehaviourSlot>);
  if (it != _behaviours.end() && it->component == &c) {
    it->component = nullptr;
    _behaviourHoles = true;
  }
}

void Engine::compactBehaviours() {
  if (!_behaviourHoles) return;
  _behaviourHoles = false;
  std::erase_if(_behaviours, [](const BehaviourSlot& s) { return s.component == nullptr; });
  ++_behaviourEdits;
}

template <class Fn>
void Engine::forEachBehaviour(Fn&& fn) {
  // Each behaviour that is running when the walk reaches it runs once: one switched off
  // and on again by an earlier one keeps its turn, one switched on ahead of the walk gets
  // it this frame, one behind the walk waits for the next. After a change that moved
  // slots the walk finds its place again by key.
  size_t i = 0;
  uint64_t edits = _behaviourEdits;
  while (i < _behaviours.size()) {
    BehaviourSlot slot = _behaviours[i];
    if (slot.component && slot.component->_started) {
      fn(*slot.component);
      if (edits != _behaviourEdits) {
        edits = _behaviourEdits;
        SlotKey key{slot.order, slot.sequence};
        i = static_cast<size_t>(
            std::upper_bound(_behaviours.begin(), _behaviours.end(), key, after<BehaviourSlot>) -
            _behaviours.begin());
        continue;
      }
    }
    ++i;
  }
  compactBehaviours();
}

void Engine::runPendingStarts() {
  // The batch walked and the list that gathers starts meanwhile trade storage, both kept
  // from frame to frame (a start may register more).
  static std::vector<Ref<Component>> kept;
  std::vector<Ref<Component>> batch;
  batch.swap(kept);
  while (!_pendingStart.empty()) {
    batch.swap(_pendingStart);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (c && !c->_started && c->_enabledNotified) detail::Lifecycle::callStart(*c);
    }
    batch.clear();
  }
  batch.swap(kept);
}

void Engine::processDestroys() {
  // Destroys asked for by onDestroy callbacks run in the same pass.
  for (int guard = 0; guard < 64 && !_destroys.empty(); ++guard) {
    double now = Time::time();
    // The due ones move to a kept list and the rest close up in place: a frame in which
    // destroys only wait allocates nothing. The list is taken out while it is walked, since
    // an onDestroy may ask for more destroys.
    std::vector<PendingDestroy> due;
    due.swap(_dueDestroys);
    due.clear();
    auto kept = _destroys.begin();
    for (auto& d : _destroys) {
      if (d.due <= now) {
        due.push_back(std::move(d));
      } else {
        if (&*kept != &d) *kept = std::move(d);
        ++kept;
      }
    }
    _destroys.erase(kept, _destroys.end());
    const bool any = !due.empty();
    for (auto& d : due) {
      if (GameObject* o = d.object.get()) detail::Lifecycle::destroyNow(*o);
      if (Component* c = d.component.get()) detail::Lifecycle::destroyNow(*c);
    }
    due.clear();
    _dueDestroys.swap(due);
    if (!any) break;
  }
  compactBehaviours();
}

void Engine::tick(double unscaledDeltaSeconds) {
  Time::beginFrame(unscaledDeltaSeconds);
  for (auto& m : _modules) m->beginFrame();

  _fixedAccumulator += Time::deltaTime();
  _fixedStepsLastFrame = 0;
  float fixedDt = Time::fixedDeltaTime();
  // A tiny tolerance keeps 0.02 s frames from skipping a step to rounding.
  while (fixedDt > 0 && _fixedAccumulator + 1e-7 >= fixedDt) {
    _fixedAccumulator -= fixedDt;
    ++_fixedStepsLastFrame;
    runPendingStarts();
    Time::setInFixedTimeStep(true);
    forEachBehaviour([](Component& c) { detail::Lifecycle::callFixedUpdate(c); });
    for (auto& m : _modules) m->fixedStep(fixedDt);
    Time::setInFixedTimeStep(false);
    fixedDt = Time::fixedDeltaTime();
  }
  Time::setFixedStepFraction(fixedDt > 0 ? static_cast<float>(_fixedAccumulator / fixedDt) : 0.0f);

  runPendingStarts();
  forEachBehaviour([](Component& c) { detail::Lifecycle::callUpdate(c); });
  _routines.resumeDue();
  for (auto& m : _modules) m->update(Time::deltaTime(), Time::unscaledDeltaTime());
  forEachBehaviour([](Component& c) { detail::Lifecycle::callPostAnimationUpdate(c); });
  forEachBehaviour([](Component& c) { detail::Lifecycle::callLateUpdate(c); });
  for (auto& m : _modules) m->lateUpdate();
  for (auto& m : _modules) m->render();
  for (auto& m : _modules) m->afterRender();

  processDestroys();
  SceneManager::processPendingLoad();
  _routines.collect();
  for (auto& m : _modules) m->endFrame();
}

EngineStats Engine::stats() const {
  size_t running = static_cast<size_t>(std::count_if(
      _behaviours.begin(), _behaviours.end(), [](const BehaviourSlot& s) { return s.component; }));
  return {running, _routines.count(), _fixedStepsLastFrame};
}

}  // namespace engine
