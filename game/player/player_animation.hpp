// SPDX-License-Identifier: MIT
// The character's animation: the holder that ties the visual and model holders to the
// animator controllers, the controller that feeds the character's mode, hoop count,
// hit-and-fall trigger and turn-around flourish to the skin's animator, and the copy of an
// animator's parameters that a body swap carries over.
#pragma once

#include <map>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace game {

class Player;
class PlayerAdditionalAnimatorController;
class PlayerModel;
class WalkerAnimatorController;

class PlayerAnimationController : public engine::Component {
  HR_COMPONENT(PlayerAnimationController)

 public:
  engine::Transform* VisualHolder() const { return _visualHolder.get(); }
  engine::Transform* ModelHolder() const { return _modelHolder.get(); }
  game::PlayerModel* PlayerModel() const { return _playerModel.get(); }
  WalkerAnimatorController* MovementAnimator() const { return _movementAnimationController.get(); }
  PlayerAdditionalAnimatorController* AdditionalAnimator() const {
    return _playerAdditionalAnimatorController.get();
  }

  void initializePlayerModel(game::PlayerModel* model);

 private:
  engine::Ref<engine::Transform> _visualHolder;
  engine::Ref<engine::Transform> _modelHolder;
  engine::Ref<WalkerAnimatorController> _movementAnimationController;
  engine::Ref<PlayerAdditionalAnimatorController> _playerAdditionalAnimatorController;
  engine::Ref<game::PlayerModel> _playerModel;
};

class PlayerAdditionalAnimatorController : public engine::Component {
  HR_COMPONENT(PlayerAdditionalAnimatorController)

 public:
  static constexpr const char* _feverModeAnimatorParametr = "FeverMode";
  static constexpr const char* _balancingAnimatorParametr = "Balancing";
  static constexpr const char* _swingingV1AnimatorParametr = "SwingingV1";
  static constexpr const char* _swingingV2AnimatorParametr = "SwingingV2";
  static constexpr const char* _finishZoneV1AnimatorParametr = "EnterFinishZoneV1";
  static constexpr const char* _finishZoneV2AnimatorParametr = "EnterFinishZoneV2";

  void manualInitialization(engine::Animator* animator, Player* player);
  void activateInput(bool state);
  void pickupHoop();
  void obstacleCollision();
  void activateBalance(bool state);
  void activateSwingingV1(bool state);
  void activateSwingingV2(bool state);
  void activateFeverMode(bool state);
  // Stops the turn-around for good; `state` is not read.
  void enterFinishZone(bool state);
  void activateFinishZoneV1(bool state);
  void activateFinishZoneV2(bool state);

  // The hanging point of the current swing pose, in the character's local space.
  const engine::Vector3& SwingPoseOffset() const { return _swingPoseOffset; }
  void setSwingPoseOffset(const engine::Vector3& offset) { _swingPoseOffset = offset; }

  engine::Animator* Animator() const { return _animator.get(); }
  // The input is on (activateInput(true) last): turn-arounds are counted down.
  bool InputActive() const { return _calculateTurnAroudDelay; }
  bool CanTurnAround() const { return _canTurnAround; }
  bool TurnAroundPrepared() const { return _tryToTurnAround; }
  bool TurnAroundStopped() const { return _stopTurnAroundAnimation; }

 protected:
  void update() override;

 private:
  void turnAround();
  void resetTurnAroundWait();
  void setBool(const char* name, bool state);

  float _turnAroundDelay = 1.0f;
  float _turnAroundMinWaitTimer = 0.0f;
  float _turnAroundMaxWaitTimer = 1.0f;
  engine::Vector3 _swingPoseOffset{0, 0, 0};
  bool _calculateTurnAroudDelay = false;
  bool _canTurnAround = false;
  bool _tryToTurnAround = false;
  float _tryToTurnAroundDelay = 0.0f;
  float _elapsedSinceLastTurnAround = 0.0f;
  bool _stopTurnAroundAnimation = false;
  engine::Ref<Player> _player;
  engine::Ref<engine::Animator> _animator;
};

// An animator's bool, int and float parameters by name; triggers are not kept.
class AnimatorSavedParameters {
 public:
  explicit AnimatorSavedParameters(const engine::Animator& animator);
  // Both animators must play the same controller (the same names and kinds).
  void Apply(engine::Animator& animator) const;

  const std::map<std::string, int>& IntParameters() const { return _intParameters; }
  const std::map<std::string, bool>& BoolParameters() const { return _boolParameters; }
  const std::map<std::string, float>& FloatParameters() const { return _floatParameters; }

 private:
  std::map<std::string, int> _intParameters;
  std::map<std::string, bool> _boolParameters;
  std::map<std::string, float> _floatParameters;
};

// The state behaviours of the character's animator, by the names its controller files use.
void registerPlayerAnimationSelectors();

}  // namespace game
