// SPDX-License-Identifier: MIT
// Speed easing and the timed slow-down of the character's walker.
#include "game/path/player_movement_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

// Eases the walker's speed towards a target every frame and switches the body between physics and
// kinematic. slowDown raises a flag that makes update aim at the minimum speed, and a delayed call
// lowers it again; neither sets the walker's speed directly, so both changes of pace are gradual.
// deactivate only holds the body: it does not cancel a running slow-down.
void PlayerMovementController::reflect(engine::TypeBuilder<PlayerMovementController>& t) {
  t.field("_rigidbody", &PlayerMovementController::_rigidbody)
      .field("_walkerController", &PlayerMovementController::_walkerController)
      .field("_minSpeed", &PlayerMovementController::_minSpeed)
      .field("_maxSpeed", &PlayerMovementController::_maxSpeed)
      .field("_movementDelta", &PlayerMovementController::_movementDelta)
      .field("_slowDownDuration", &PlayerMovementController::_slowDownDuration)
      .field("_slowDownAtActivate", &PlayerMovementController::_slowDownAtActivate)
      .operation("activate", &PlayerMovementController::activate)
      .operation("deactivate", &PlayerMovementController::deactivate)
      .operation("slowDown", &PlayerMovementController::slowDown);
}

float PlayerMovementController::WalkerSpeed() const {
  const engine::WalkerController* walker = _walkerController.get();
  return walker ? walker->movementSpeed() : 0.0f;
}

void PlayerMovementController::activate() {
  if (engine::Rigidbody* body = _rigidbody.get()) {
    body->setIsKinematic(false);
  } else {
    engine::Log::error("PlayerMovementController on \"{0}\": no rigid body to activate",
                       gameObject().name());
  }
  // Reached even when the body is missing, since the slow-down does not need it.
  if (_slowDownAtActivate) slowDown();
}

void PlayerMovementController::deactivate() {
  if (engine::Rigidbody* body = _rigidbody.get()) {
    body->setIsKinematic(true);
  } else {
    engine::Log::error("PlayerMovementController on \"{0}\": no rigid body to deactivate",
                       gameObject().name());
  }
}

void PlayerMovementController::slowDown() {
  // Killed without completing, so the old call never switches the new slow-down off.
  _slowDownTween.kill(false);
  _slowDownSpeed = true;
  // Real time: a slow-down begun during slow motion still ends on the clock.
  _slowDownTween = engine::Tweens::delayedCall(
      *this, _slowDownDuration, [this] { _slowDownSpeed = false; }, /*ignoreTimeScale=*/true);
}

void PlayerMovementController::update() {
  // Chosen before the walker test, so targetSpeed() is up to date even without a walker.
  _targetSpeed = _slowDownSpeed ? _minSpeed : _maxSpeed;
  engine::WalkerController* walker = _walkerController.get();
  if (!walker) return;
  // _movementDelta is the largest speed change per second: from 5 towards 2, with a delta of 10
  // and 0.02 s frames, the speed drops by 0.2 a frame and arrives after 15 frames.
  walker->setMovementSpeed(engine::moveTowards(walker->movementSpeed(), _targetSpeed,
                                               _movementDelta * engine::Time::deltaTime()));
}

// The pending call holds a raw this, so it must not outlive the component.
void PlayerMovementController::onDestroy() { _slowDownTween.kill(false); }

}  // namespace game
