// SPDX-License-Identifier: MIT
#include "game/utility/slow_motion_manager.hpp"

#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

void SlowMotionManager::reflect(engine::TypeBuilder<SlowMotionManager>& t) {
  t.field("_startSlowMotionValue", &SlowMotionManager::_startSlowMotionValue)
      .field("_slowMotionEase", &SlowMotionManager::_slowMotionEase)
      .operation("slowMotion",
                 static_cast<void (SlowMotionManager::*)(float)>(&SlowMotionManager::slowMotion));
}

void SlowMotionManager::awake() { engine::Time::setTimeScale(1.0f); }

void SlowMotionManager::slowMotion(float duration) { slowMotion(duration, _startSlowMotionValue); }

void SlowMotionManager::slowMotion(float duration, float startValue) {
  _slowMotionTween.kill(false);
  // setTimeScale moves the physics step with the scale, so physics slows in proportion. The
  // ease back belongs to nobody: it touches only the global time scale, and a scene change
  // that takes this manager away during a slow motion must not leave the game slowed.
  _slowMotionTween = engine::Tweens::valueTo(engine::Tweens::noTarget, startValue, 1.0f, duration,
                                             [](float v) { engine::Time::setTimeScale(v); })
                         .setEase(_slowMotionEase)
                         .setIgnoreTimeScale(true);
}

}  // namespace game
