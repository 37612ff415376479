// SPDX-License-Identifier: MIT
// The character's entry point to its steering: forwards to its input source and to its
// path follower, which the scene sets to the same follower.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/spline_follower.hpp"

namespace game {

class PlayerInputController : public engine::Component {
  HR_COMPONENT(PlayerInputController)

 public:
  PlayerKeyboardInput* SplineInput() const { return _splineInput.get(); }
  SplineFollower* splineFollower() const { return _splineFollower.get(); }
  // False without an input source.
  bool IsActive() const;
  // 0 without a follower.
  float SplineTime() const;

  void activate();
  void deactivate();
  void setFollowSpeed(float speed);
  void setFollowTarget(engine::Transform* target);
  void setPath(engine::BezierPath* path, bool canFollow);
  void placeOnSpline();

  void setSplineInput(PlayerKeyboardInput* input) { _splineInput = input; }
  void setSplineFollower(SplineFollower* follower) { _splineFollower = follower; }

 private:
  engine::Ref<PlayerKeyboardInput> _splineInput;
  engine::Ref<SplineFollower> _splineFollower;
};

}  // namespace game
