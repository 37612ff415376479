// SPDX-License-Identifier: MIT
// The engine: owns the scenes, the running behaviours and the routines, and runs one frame
// per tick in a fixed order:
//   1. modules' beginFrame (input)
//   2. fixed steps: while the accumulated scaled time holds a fixed step, every
//      fixedUpdate, then modules' fixedStep (the physics step and its callbacks)
//   3. start for behaviours that have not started, then every update
//   4. routines whose wait is over
//   5. modules' update (tweens and delayed calls), then every postAnimationUpdate (IK on
//      the bones the animator posed in update)
//   6. every lateUpdate, then modules' lateUpdate (cameras)
//   7. modules' render
//   8. end of frame: due destroys, then a requested scene load, then modules' endFrame
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine_scheduler.hpp"
#include "engine/core/scene_manager.hpp"

namespace engine {

namespace detail {
struct SceneState;
}

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void beginFrame() {}
  virtual void fixedStep(float /*fixedDeltaTime*/) {}
  virtual void update(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
  virtual void lateUpdate() {}
  virtual void render() {}
  // Straight after every module's render, before the frame's destroys and scene load.
  virtual void afterRender() {}
  virtual void endFrame() {}
  // An object in a scene changed its layer, or moved to another parent (its colliders may
  // now belong to another body).
  virtual void objectLayerChanged(GameObject& /*object*/) {}
  virtual void objectReparented(GameObject& /*object*/) {}
};

struct EngineStats {
  size_t behaviours = 0;
  size_t routines = 0;
  int fixedStepsLastFrame = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The one live engine; asserts that there is one.
  static Engine& current();
  static Engine* tryCurrent();

  void tick(double unscaledDeltaSeconds);

  // Modules run in the order they were added and are destroyed after the scenes.
  template <class T, class... Args>
  T& addModule(Args&&... args) {
    auto m = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *m;
    _modules.push_back(std::move(m));
    return ref;
  }
  const std::vector<std::unique_ptr<EngineModule>>& modules() const { return _modules; }
  template <class T>
  T* module() const {
    for (const auto& m : _modules) {
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    }
    return nullptr;
  }

  detail::RoutineScheduler& routines() { return _routines; }
  detail::SceneState& sceneState() { return *_sceneState; }
  EngineStats stats() const;

  void requestQuit() { _quitRequested = true; }
  bool quitRequested() const { return _quitRequested; }

 private:
  friend class detail::Lifecycle;
  friend class SceneManager;
  friend void destroy(GameObject*, float);
  friend void destroy(Component*, float);

  void runPendingStarts();
  void compactBehaviours();
  void processDestroys();
  void registerBehaviour(Component& c);
  void unregisterBehaviour(Component& c);
  template <class Fn>
  void forEachBehaviour(Fn&& fn);

  std::unique_ptr<detail::SceneState> _sceneState;
  std::vector<std::unique_ptr<EngineModule>> _modules;
  // Running behaviours sorted by (order, sequence). A component switched off leaves a hole
  // that keeps its key, so that switching it on again puts it back in the same place and a
  // walk never loses its position; holes go between walks.
  struct BehaviourSlot {
    Component* component;
    int order;
    uint64_t sequence;
  };
  std::vector<BehaviourSlot> _behaviours;
  uint64_t _behaviourEdits = 0;  // changes that move slots (inserts, compaction)
  std::vector<Ref<Component>> _pendingStart;
  bool _behaviourHoles = false;
  detail::RoutineScheduler _routines;
  double _fixedAccumulator = 0;
  int _fixedStepsLastFrame = 0;
  bool _quitRequested = false;

  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
  };
  std::vector<PendingDestroy> _destroys;
  std::vector<PendingDestroy> _dueDestroys;  // processDestroys' list, kept for its storage
};

}  // namespace engine
