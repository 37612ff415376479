// SPDX-License-Identifier: MIT
// The character's input source: turns the primary pointer's horizontal drag into the
// follower's sideways offset, and hands the walker the vector to the guide point. Despite
// the name it reads the pointer (first touch or left mouse button), never the keyboard.
#pragma once

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "game/path/pointer_position.hpp"
#include "game/path/spline_follower.hpp"
#include "game/path/walker_character_input.hpp"

namespace engine {
class Camera;
class RotationSmoothing;
}  // namespace engine

namespace game {

class PlayerKeyboardInput : public WalkerCharacterInput {
  HR_COMPONENT(PlayerKeyboardInput)

 public:
  float GetHorizontalMovementInput() override;
  float GetVerticalMovementInput() override;
  bool IsJumpKeyPressed() override { return false; }

  // Switching on snaps the character onto the path at its current offset first.
  void activate(bool state) override;
  // The model's rotation smoothing runs exactly while balance is off.
  void activateBalance(bool state);
  void activateFeverMode(bool state);
  void activateShortcut(bool state) { _shortcutActivated = state; }
  void activateAutoForwardMovement(bool state) { _autoForwardMovement = state; }
  void activateOnlyForwardMovement(bool state);
  void setFollowSpeed(float speed);
  void setFollowTarget(engine::Transform* target) { _targetToFollow = target; }

  bool BalanceActivated() const { return _balanceActivated; }
  bool ShortcutActivated() const { return _shortcutActivated; }
  bool FeverModeActivated() const { return _feverModeActivated; }
  bool OnlyForwardMovementActivated() const { return _onlyForwardMovementActivated; }

  // The character's visible model, rolled in balance and fever modes, and the component
  // that smooths its turning. The character hands them over when it sets itself up; until
  // then the roll and the smoothing switch are skipped.
  void setPlayerModel(engine::Transform* model, engine::RotationSmoothing* smoothing);

  SplineFollower* pathFollower() const { return _pathFollower.get(); }
  void setPathFollower(SplineFollower* follower) { _pathFollower = follower; }
  engine::Transform* targetToFollow() const { return _targetToFollow.get(); }
  // Last frame's weighted drag and whether the pointer is held (0 or 1).
  float horizontalMovement() const { return _horizontalMovement; }
  float forwardMovement() const { return _forwardMovement; }
  bool mousePressed() const { return _drag.held(); }

  struct Tuning {
    float minInputStrength = 1.0f;
    float maxInputStrength = 1.0f;
    float maxMouseDeltaStrength = 1.0f;
    float clampXPosition = 1.0f;
    float defaultMovementDelta = 1.0f;
    float balanceAngleDelta = 1.0f;
    float balanceMovementDelta = 1.0f;
    float feverModeAngleDelta = 1.0f;
    float feverModeMovementDelta = 1.0f;
  };
  Tuning tuning() const;
  void setTuning(const Tuning& tuning);

 protected:
  void virtualAwake() override;
  void update() override;
  void lateUpdate() override;

 private:
  void initializeComponents();
  // Direct steering once the path is behind (or absent): the drag, with the model rolled in
  // balance or fever mode.
  float directHorizontalInput();
  void clampOffset(SplineFollower& follower) const;

  float _minInputStrength = 1.0f;
  float _maxInputStrength = 1.0f;
  float _maxMouseDeltaStrength = 1.0f;
  bool _autoForwardMovement = true;
  float _clampXPosition = 1.0f;
  float _defaultMovementDelta = 1.0f;
  float _balanceAngleDelta = 1.0f;
  float _balanceMovementDelta = 1.0f;
  float _feverModeAngleDelta = 1.0f;
  float _feverModeMovementDelta = 1.0f;
  engine::Ref<SplineFollower> _pathFollower;

  bool _balanceActivated = false;
  bool _shortcutActivated = false;
  bool _feverModeActivated = false;
  bool _onlyForwardMovementActivated = false;
  PointerDrag _drag;
  float _forwardMovement = 0.0f;
  float _horizontalMovement = 0.0f;
  engine::Ref<engine::Transform> _targetToFollow;
  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<engine::Transform> _playerModel;
  engine::Ref<engine::RotationSmoothing> _modelSmoothing;
};

}  // namespace game
