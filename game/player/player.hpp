// SPDX-License-Identifier: MIT
// The running character's root: wires its input, movement, hoops, animation, fever and
// cameras together, and is the one entry point through which pickups, obstacles, restart
// zones and the special zones change its mode. PlayerTrigger hands the Player that enters
// it to the zone operations a level binds; PlayerFinishZoneTarget marks the level's end.
#pragma once

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;
class TurnTowardVelocity;
class WalkerController;
}  // namespace engine

namespace game {

class CameraManager;
class GameController;
class Hoop;
class HoopsController;
class PlayerAdditionalAnimatorController;
class PlayerAnimationController;
class PlayerFeverMode;
class PlayerFinishZoneTarget;
class PlayerInputController;
class PlayerKeyboardInput;
class PlayerModel;
class PlayerMovementController;
class PlayerVcams;
class TurnTowardsDirection;
class UIProgressBar;

// What the last hit or fall looked like (the type name is spelled so by the game's design).
struct PlayerCollisiongData {
  enum class AnimationType { Default = 0, Hit = 1, Fall = 2 };
  engine::Vector3 CollisionPoint{0, 0, 0};
  bool FallBackAnimation = false;
  bool FallFlatAnimation = false;
  AnimationType HitFallType = AnimationType::Default;

  // The all-zero record: no collision pending.
  bool isEmpty() const {
    return CollisionPoint == engine::Vector3(0, 0, 0) && !FallBackAnimation && !FallFlatAnimation &&
           HitFallType == AnimationType::Default;
  }
};

class Player : public engine::Component {
  HR_COMPONENT(Player)

 public:
  // The character's mode as the event log names it; the switches below keep it.
  enum class Mode {
    Waiting,
    Running,
    Hit,
    Fallen,
    Fever,
    Balance,
    Shortcut,
    ChainSwing,
    RotatingSwing,
    DanceFinish,
    PlatformFinish
  };
  static std::string_view modeName(Mode mode);

  bool IsMainPlayer = false;

  game::PlayerModel* PlayerModel() const { return _playerModel.get(); }
  // The number of the skin worn ("Game/Player/Models/model_{0}"); -1 before the first.
  int SkinIndex() const { return _skinIndex; }
  game::PlayerFeverMode* PlayerFeverMode() const { return _playerFeverMode.get(); }
  bool InAction() const { return _inAction; }
  bool InFeverMode() const;
  PlayerAnimationController* AnimationController() const { return _animationController.get(); }
  PlayerAdditionalAnimatorController* AdditionalAnimatorController() const;
  PlayerInputController* InputController() const { return _inputController.get(); }
  PlayerKeyboardInput* PlayerInput() const;
  game::HoopsController* HoopsController() const { return _hoopsController.get(); }
  engine::WalkerController* WalkerController() const;
  const PlayerCollisiongData& PreviousCollisionData() const { return _previousCollisionData; }
  void setPreviousCollisionData(const PlayerCollisiongData& data) { _previousCollisionData = data; }
  Mode CurrentMode() const { return _mode; }
  // How far along the level the character is, 0 at its start to 1 at the finish target
  // (what the progress bar shows); 0 without a finish target.
  float Progress() const { return _progress; }
  bool RestartPending() const { return _restartRoutine.isRunning(); }

  void activate();
  void deactivate(float showRestartMenuDelay);
  void changePlayerModel(int index);
  void pickupHoop(Hoop* hoop);
  void obstacleCollision(const engine::Vector3& contactPoint, bool fallbackAnimation);
  void restartTriggerZone(bool fallFlatAnimation);
  void activateFeverMode(bool activate);
  void activateBalance(bool activateBalance);
  void activateShortcut(bool activateShortcut);
  void activateSwingingV1(bool activateSwinging);
  void activateSwingingV2(bool activateSwinging);
  void enterFinishZone(engine::Transform* targetPlace);
  void activateFinishZoneV1();
  void activateFinishZoneV2();
  void updateFitFatModel(game::PlayerModel* model);

 protected:
  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void stopOnFinishStage();
  void initializeComponents();
  void findFinishZoneTarget();
  engine::Rigidbody* body() const;
  engine::Transform* visualHolder() const;
  // The visual holder back on the character, and its position smoothing on or off.
  void resetVisualHolder(bool smoothing);
  void setModelRotationSmoothing(bool state) const;
  // The worn body's animator drives the movement and action layers from now on, and the
  // steering turns it; the action layer's input stays as it was (`keepInput`) or starts off.
  void driveModel(game::PlayerModel& model, bool keepInput);
  void setWalker(bool state) const;
  void setTurnTowardsDirection(bool state) const;
  void groundSnap(bool logHit);
  void hideFeverDisplay() const;
  void playWind(bool play) const;
  float distanceToFinish() const;
  void setMode(Mode mode);
  engine::Routine restartRoutine(float delay);
  engine::Routine hitReaction(float seconds);

  bool _takeStoreModel = true;
  uint32_t _layerMask = 0;
  engine::Ref<game::HoopsController> _hoopsController;
  engine::Ref<PlayerInputController> _inputController;
  engine::Ref<PlayerMovementController> _movementController;
  engine::Ref<PlayerAnimationController> _animationController;
  engine::Ref<TurnTowardsDirection> _turnTowardsDirection;
  engine::Ref<engine::TurnTowardVelocity> _turnTowardsController;
  float _zoomDelta = 1.0f;
  float _zoomDuration = 1.0f;
  engine::Ref<PlayerVcams> _vcams;
  engine::Ref<engine::ParticleSystem> _windyPs;
  bool _inAction = true;
  PlayerCollisiongData _previousCollisionData;
  engine::Ref<game::PlayerModel> _playerModel;
  int _skinIndex = -1;
  engine::Ref<game::PlayerFeverMode> _playerFeverMode;
  engine::RoutineHandle _restartRoutine;
  engine::Ref<CameraManager> _cameraManager;
  engine::Ref<GameController> _gameController;
  engine::Ref<UIProgressBar> _progressBar;
  engine::Ref<PlayerFinishZoneTarget> _finishZoneTarget;

  Mode _mode = Mode::Waiting;
  float _startDistance = 0.0f;
  float _progress = 0.0f;
  engine::RoutineHandle _hitRoutine;
  engine::Tween _swingEndCall;
  // The body's place before its latest physics step: hanging on the chain, the body moves
  // on steps only, and the visual holder is drawn between the last two.
  engine::Vector3 _stepFromPosition{0, 0, 0};
  engine::Tween _finishTurn;
};

class PlayerTrigger : public engine::Component {
  HR_COMPONENT(PlayerTrigger)

 public:
  engine::SceneEvent<Player*>& OnTriggerEnter() { return _onTriggerEnter; }

 protected:
  void awake() override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  uint32_t _layerMask = 0;
  bool _deactivateOnTrigger = false;
  engine::SceneEvent<Player*> _onTriggerEnter;
  engine::Ref<engine::Collider> _collider;
};

class PlayerFinishZoneTarget : public engine::Component {
  HR_COMPONENT(PlayerFinishZoneTarget)
};

}  // namespace game
