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
  // setTimeScale moves the physics step with the scale, so physics slows in proportion.
  _slowMotionTween = engine::Tweens::valueTo(startValue, 1.0f, duration,
                                             [](float v) { engine::Time::setTimeScale(v); })
                         .setEase(_slowMotionEase)
                         .setIgnoreTimeScale(true)
                         .setTarget(this);
}

}  // namespace game
