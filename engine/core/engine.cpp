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

void Engine::registerBehaviour(Component& c) {
  c._slot = static_cast<int>(_behaviours.size());
  _behaviours.push_back(&c);
  if (!c._started) _pendingStart.emplace_back(&c);
}

void Engine::unregisterBehaviour(Component& c) {
  if (c._slot < 0) return;
  _behaviours[static_cast<size_t>(c._slot)] = nullptr;
  c._slot = -1;
  _behaviourHoles = true;
}

void Engine::compactBehaviours() {
  if (!_behaviourHoles) return;
  _behaviourHoles = false;
  size_t w = 0;
  for (size_t r = 0; r < _behaviours.size(); ++r) {
    if (Component* c = _behaviours[r]) {
      c->_slot = static_cast<int>(w);
      _behaviours[w++] = c;
    }
  }
  _behaviours.resize(w);
}

template <class Fn>
void Engine::forEachBehaviour(Fn&& fn) {
  // Behaviours enabled during the walk wait for the next one; disabled ones leave a hole.
  size_t n = _behaviours.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _behaviours[i];
    if (c && c->_started) fn(*c);
  }
  compactBehaviours();
}

void Engine::runPendingStarts() {
  while (!_pendingStart.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(_pendingStart);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (c && !c->_started && c->_enabledNotified) detail::Lifecycle::callStart(*c);
    }
  }
}

void Engine::processDestroys() {
  // Destroys asked for by onDestroy callbacks run in the same pass.
  for (int guard = 0; guard < 64 && !_destroys.empty(); ++guard) {
    double now = Time::time();
    std::vector<PendingDestroy> due, later;
    for (auto& d : _destroys) (d.due <= now ? due : later).push_back(std::move(d));
    _destroys = std::move(later);
    if (due.empty()) break;
    for (auto& d : due) {
      if (GameObject* o = d.object.get()) detail::Lifecycle::destroyNow(*o);
      if (Component* c = d.component.get()) detail::Lifecycle::destroyNow(*c);
    }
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

  runPendingStarts();
  forEachBehaviour([](Component& c) { detail::Lifecycle::callUpdate(c); });
  _routines.resumeDue();
  for (auto& m : _modules) m->update(Time::deltaTime(), Time::unscaledDeltaTime());
  forEachBehaviour([](Component& c) { detail::Lifecycle::callLateUpdate(c); });
  for (auto& m : _modules) m->lateUpdate();
  for (auto& m : _modules) m->render();

  processDestroys();
  SceneManager::processPendingLoad();
  _routines.collect();
  for (auto& m : _modules) m->endFrame();
}

EngineStats Engine::stats() const {
  return {_behaviours.size(), _routines.count(), _fixedStepsLastFrame};
}

}  // namespace engine
