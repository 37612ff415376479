// SPDX-License-Identifier: MIT
// Forwarding from the character's input facade. A missing reference is a scene error; the
// calls then do nothing rather than crash the run.
#include "game/path/player_input_controller.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

// Passes the character's input calls on to two references: the keyboard input takes activation,
// follow speed and follow target, and the spline follower takes the path and the placement on it.
// No state is copied here, so IsActive and SplineTime ask their source on each call. The
// references are checked separately, so calls to one still work when the other is missing.
void PlayerInputController::reflect(engine::TypeBuilder<PlayerInputController>& t) {
  t.field("_splineInput", &PlayerInputController::_splineInput)
      .field("_splineFollower", &PlayerInputController::_splineFollower)
      .operation("activate", &PlayerInputController::activate)
      .operation("deactivate", &PlayerInputController::deactivate)
      .operation("setFollowSpeed", &PlayerInputController::setFollowSpeed)
      .operation("setFollowTarget", &PlayerInputController::setFollowTarget)
      .operation("placeOnSpline", &PlayerInputController::placeOnSpline);
}

bool PlayerInputController::IsActive() const {
  PlayerKeyboardInput* input = _splineInput.get();
  return input && input->IsActive();
}

// A result of 0 also stands for a missing follower, so it does not prove that the character is at
// the start.
float PlayerInputController::SplineTime() const {
  SplineFollower* follower = _splineFollower.get();
  return follower ? follower->SplineTime() : 0.0f;
}

void PlayerInputController::activate() {
  if (PlayerKeyboardInput* input = _splineInput.get()) input->activate(true);
}

void PlayerInputController::deactivate() {
  if (PlayerKeyboardInput* input = _splineInput.get()) input->activate(false);
}

void PlayerInputController::setFollowSpeed(float speed) {
  if (PlayerKeyboardInput* input = _splineInput.get()) input->setFollowSpeed(speed);
}

void PlayerInputController::setFollowTarget(engine::Transform* target) {
  if (PlayerKeyboardInput* input = _splineInput.get()) input->setFollowTarget(target);
}

// A null path is passed on unchecked, which is why ChangePathTrigger::changePath refuses one
// before it calls this.
void PlayerInputController::setPath(engine::BezierPath* path, bool canFollow) {
  if (SplineFollower* follower = _splineFollower.get()) follower->setPath(path, canFollow);
}

void PlayerInputController::placeOnSpline() {
  if (SplineFollower* follower = _splineFollower.get()) follower->placeOnSpline();
}

}  // namespace game
