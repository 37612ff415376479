// SPDX-License-Identifier: MIT
// Drag reading and steering of the character's input source.
#include "game/path/player_keyboard_input.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/render/camera.hpp"
#include "game/path/pointer_position.hpp"

namespace game {

// Turns pointer drag into movement input for the walker. update stores each frame's clamped and
// weighted drag; GetHorizontalMovementInput adds it to the follower's sideways offset and returns
// the x part of the direction to the offset point, while GetVerticalMovementInput returns the y
// part. A follow target takes precedence over the follower in both, and without a target or
// follower the drag steers directly. lateUpdate brings the offset back within its limit. The
// active flag gates the drag reading and both getters.
void PlayerKeyboardInput::reflect(engine::TypeBuilder<PlayerKeyboardInput>& t) {
  t.base<WalkerCharacterInput>()
      .field("_minInputStrength", &PlayerKeyboardInput::_minInputStrength)
      .field("_maxInputStrength", &PlayerKeyboardInput::_maxInputStrength)
      .field("_maxMouseDeltaStrength", &PlayerKeyboardInput::_maxMouseDeltaStrength)
      .field("_autoForwardMovement", &PlayerKeyboardInput::_autoForwardMovement)
      .field("_clampXPosition", &PlayerKeyboardInput::_clampXPosition)
      .field("_defaultMovementDelta", &PlayerKeyboardInput::_defaultMovementDelta)
      .field("_balanceAngleDelta", &PlayerKeyboardInput::_balanceAngleDelta)
      .field("_balanceMovementDelta", &PlayerKeyboardInput::_balanceMovementDelta)
      .field("_feverModeAngleDelta", &PlayerKeyboardInput::_feverModeAngleDelta)
      .field("_feverModeMovementDelta", &PlayerKeyboardInput::_feverModeMovementDelta)
      .field("_pathFollower", &PlayerKeyboardInput::_pathFollower)
      .operation("activateBalance", &PlayerKeyboardInput::activateBalance)
      .operation("activateFeverMode", &PlayerKeyboardInput::activateFeverMode)
      .operation("activateShortcut", &PlayerKeyboardInput::activateShortcut)
      .operation("activateAutoForwardMovement", &PlayerKeyboardInput::activateAutoForwardMovement)
      .operation("activateOnlyForwardMovement", &PlayerKeyboardInput::activateOnlyForwardMovement)
      .operation("setFollowSpeed", &PlayerKeyboardInput::setFollowSpeed)
      .operation("setFollowTarget", &PlayerKeyboardInput::setFollowTarget);
}

PlayerKeyboardInput::Tuning PlayerKeyboardInput::tuning() const {
  // Filled by position, so the order here must match the members of Tuning; all are floats, and a
  // swap would compile unnoticed.
  return {_minInputStrength,     _maxInputStrength,     _maxMouseDeltaStrength,
          _clampXPosition,       _defaultMovementDelta, _balanceAngleDelta,
          _balanceMovementDelta, _feverModeAngleDelta,  _feverModeMovementDelta};
}

void PlayerKeyboardInput::setTuning(const Tuning& t) {
  _minInputStrength = t.minInputStrength;
  _maxInputStrength = t.maxInputStrength;
  _maxMouseDeltaStrength = t.maxMouseDeltaStrength;
  _clampXPosition = t.clampXPosition;
  _defaultMovementDelta = t.defaultMovementDelta;
  _balanceAngleDelta = t.balanceAngleDelta;
  _balanceMovementDelta = t.balanceMovementDelta;
  _feverModeAngleDelta = t.feverModeAngleDelta;
  _feverModeMovementDelta = t.feverModeMovementDelta;
}

void PlayerKeyboardInput::virtualAwake() { initializeComponents(); }

void PlayerKeyboardInput::initializeComponents() { _mainCamera = engine::Camera::main(); }

void PlayerKeyboardInput::setPlayerModel(engine::Transform* model,
                                         engine::RotationSmoothing* smoothing) {
  _playerModel = model;
  _modelSmoothing = smoothing;
}

void PlayerKeyboardInput::activate(bool state) {
  _isActive = state;
  if (SplineFollower* follower = _pathFollower.get()) {
    if (state) follower->placeOnSpline();
    follower->setCanFollow(state);
  }
}

void PlayerKeyboardInput::activateBalance(bool state) {
  _balanceActivated = state;
  // directHorizontalInput rolls the same model while balance is on, so the smoothing is held off
  // and does not work against the roll.
  if (engine::RotationSmoothing* smoothing = _modelSmoothing.get()) smoothing->setEnabled(!state);
}

void PlayerKeyboardInput::activateFeverMode(bool state) {
  _feverModeActivated = state;
  if (engine::RotationSmoothing* smoothing = _modelSmoothing.get()) smoothing->setEnabled(!state);
}

void PlayerKeyboardInput::activateOnlyForwardMovement(bool state) {
  _drag.release();
  // update returns early while this mode is on and would leave the last drag value standing, so it
  // is cleared here, on switching both on and off.
  _horizontalMovement = 0.0f;
  _onlyForwardMovementActivated = state;
}

void PlayerKeyboardInput::setFollowSpeed(float speed) {
  if (SplineFollower* follower = _pathFollower.get()) follower->setSpeed(speed);
}

void PlayerKeyboardInput::update() {
  if (!_isActive || _onlyForwardMovementActivated || _targetToFollow) return;

  float dx = 0.0f;
  if (_drag.read(_mainCamera.get(), dx)) {
    _forwardMovement = 1.0f;
    const float limit = _maxMouseDeltaStrength;
    // Clamping caps a sudden jump: with a limit of 0.02, a dx of 0.05 counts as 0.02 and one of
    // -0.05 as -0.02. The limit must not be negative, since std::clamp needs its lower bound at or
    // below the upper.
    const float delta = std::clamp(dx, -limit, limit);
    _horizontalMovement = delta * dragGain(delta, limit, _minInputStrength, _maxInputStrength);
    return;
  }
  _forwardMovement = 0.0f;
  // Zero stops the offset from changing further; what it has gathered so far stays in the
  // follower, so letting go does not recentre the character.
  _horizontalMovement = 0.0f;
}

void PlayerKeyboardInput::clampOffset(SplineFollower& follower) const {
  follower.setOffset(std::clamp(follower.SplineOffset(), -_clampXPosition, _clampXPosition));
}

void PlayerKeyboardInput::lateUpdate() {
  if (SplineFollower* follower = _pathFollower.get()) {
    const float offset = follower->SplineOffset();
    // Catches an offset set elsewhere or a limit narrowed by setTuning, also while the input is
    // inactive; an offset within range is not written.
    if (offset < -_clampXPosition || offset > _clampXPosition) clampOffset(*follower);
  }
}

float PlayerKeyboardInput::GetHorizontalMovementInput() {
  if (!_isActive || _onlyForwardMovementActivated) return 0.0f;
  if (engine::Transform* target = _targetToFollow.get()) {
    return inMovementAxes(engine::normalizeSafe(target->position() - transform().position())).x;
  }
  SplineFollower* follower = _pathFollower.get();
  // At time 1 the path is done and the drag steers directly. Before that, the call itself changes
  // the offset: at 0.9, with a movement of 0.3 and a limit of 1, it becomes 1.0, not 1.2.
  if (follower && follower->SplineTime() < 1.0f) {
    // Added at every physics step: a frame with two steps moves the offset twice.
    follower->setOffset(std::clamp(_horizontalMovement + follower->SplineOffset(), -_clampXPosition,
                                   _clampXPosition));
    return inMovementAxes(follower->SplineDirectionWithOffset()).x;
  }
  return directHorizontalInput();
}

float PlayerKeyboardInput::directHorizontalInput() {
  const float m = _horizontalMovement;
  float angleDelta = 0.0f;
  float movementDelta = _defaultMovementDelta;
  // Balance wins when fever mode is on too. Ordinary steering returns from the last branch, before
  // the model is touched.
  if (_balanceActivated) {
    angleDelta = _balanceAngleDelta;
    movementDelta = _balanceMovementDelta;
  } else if (_feverModeActivated) {
    angleDelta = _feverModeAngleDelta;
    movementDelta = _feverModeMovementDelta;
  } else {
    return m * movementDelta;
  }
  if (engine::Transform* model = _playerModel.get()) {
    // The roll runs against the sign of the drag and scales with frame time: a movement of 0.5, an
    // angle delta of 90 and a 0.02 s frame give -0.9 about the model's own forward axis.
    model->rotate(engine::Vec3::forward, -(m * angleDelta * engine::Time::deltaTime()),
                  engine::Space::Self);
  }
  return m * movementDelta;
}

float PlayerKeyboardInput::GetVerticalMovementInput() {
  if (!_isActive) return 0.0f;
  engine::Transform* target = _targetToFollow.get();
  SplineFollower* follower = _pathFollower.get();
  // Does not test the spline time, so forward input still comes from the follower after the path's
  // end, when the horizontal getter has gone over to direct steering.
  if (follower && !target) return inMovementAxes(follower->SplineDirectionWithOffset()).y;
  if (target) {
    return inMovementAxes(engine::normalizeSafe(target->position() - transform().position())).y;
  }
  return _autoForwardMovement ? 1.0f : _forwardMovement;
}

}  // namespace game
