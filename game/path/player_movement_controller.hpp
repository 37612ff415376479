// SPDX-License-Identifier: MIT
// The character's body and walker in one place, and the ease of the walker's speed towards
// its running speed, or towards a slower one for a short real-time slow-down.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"

namespace game {

class PlayerMovementController final : public engine::Component {
  HR_COMPONENT(PlayerMovementController)

 public:
  // What the character switches directly (kinematic, gravity, walker on and off).
  engine::Rigidbody* Rigidbody() const { return _rigidbody.get(); }
  engine::WalkerController* WalkerController() const { return _walkerController.get(); }
  // The walker's current movement speed, world units per second; 0 without a walker.
  float WalkerSpeed() const;

  // Hands the body to physics; starts a slow-down when set to do so at activation.
  void activate();
  // Holds the body still where it is (kinematic).
  void deactivate();
  // Aims at the minimum speed for the slow-down duration of real time; a second call
  // restarts the full duration.
  void slowDown();

  bool isSlowedDown() const { return _slowDownSpeed; }
  float targetSpeed() const { return _targetSpeed; }
  float minSpeed() const { return _minSpeed; }
  float maxSpeed() const { return _maxSpeed; }
  float movementDelta() const { return _movementDelta; }
  float slowDownDuration() const { return _slowDownDuration; }
  bool slowDownAtActivate() const { return _slowDownAtActivate; }
  void setRigidbody(engine::Rigidbody* body) { _rigidbody = body; }
  void setWalkerController(engine::WalkerController* walker) { _walkerController = walker; }
  void setSpeeds(float minSpeed, float maxSpeed, float movementDelta) {
    _minSpeed = minSpeed;
    _maxSpeed = maxSpeed;
    _movementDelta = movementDelta;
  }
  void setSlowDown(float durationSeconds, bool atActivate) {
    _slowDownDuration = durationSeconds;
    _slowDownAtActivate = atActivate;
  }

 protected:
  void update() override;
  void onDestroy() override;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::WalkerController> _walkerController;
  float _minSpeed = 0.0f;
  float _maxSpeed = 1.0f;
  float _movementDelta = 1.0f;
  float _slowDownDuration = 1.0f;
  bool _slowDownAtActivate = false;

  float _targetSpeed = 0.0f;
  bool _slowDownSpeed = false;
  engine::Tween _slowDownTween;
};

}  // namespace game
