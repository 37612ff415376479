// SPDX-License-Identifier: MIT
// The game's global time scale: normal from every scene load, and on request a drop to a
// slow value eased back to normal in real time (so the easing does not slow itself down).
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace game {

class SlowMotionManager : public engine::Component {
  HR_COMPONENT(SlowMotionManager)

 public:
  // From the start value set on the component, back to 1 over `duration` real seconds.
  void slowMotion(float duration);
  // A call during a slow motion drops it again to the new start value.
  void slowMotion(float duration, float startValue);

  float StartSlowMotionValue() const { return _startSlowMotionValue; }
  bool IsSlowingDown() const { return _slowMotionTween.isActive(); }

 protected:
  void awake() override;

 private:
  float _startSlowMotionValue = 0.5f;
  engine::Ease _slowMotionEase = engine::Ease::Linear;
  engine::Tween _slowMotionTween;
};

}  // namespace game
