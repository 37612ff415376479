// SPDX-License-Identifier: MIT
// The rotating swing: the character grabs a hook under a carriage that rides a rail, hangs
// from it while an arm spins and steers by tilting the carriage sideways within a limit.
// Its hoops are paid out as coins when it grabs and come back, as many, when it lets go.
// SwingRotator is the zone's prop: a pivot that sweeps back and forth like a pendulum.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class MeshRenderer;
class Spinner;
class Transform;
}  // namespace engine

namespace game {

class GameController;
class Player;
class PlayerTrigger;
class SwingTarget;
class UISwingZoneV2Helper;

class SwingControllerV2 : public engine::Component {
  HR_COMPONENT(SwingControllerV2)

 public:
  void activateSwing(Player* player);
  void deactivateSwing(Player* player);

  // A swing is running: grabbed and not yet let go.
  bool Swinging() const;
  int CachedHoopsCount() const { return _cachedHoopsCount; }
  const engine::Vector3& SwingTargetPoint() const { return _swingTargetPoint; }
  // The rail's end relative to the carriage, in world axes.
  engine::Vector3 RailOffset() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void initializeComponents();
  void assignHoopMaterial();
  void setSpin(bool state) const;
  void placePlayer(Player& player) const;

  engine::Ref<PlayerTrigger> _activationTrigger;
  engine::Ref<PlayerTrigger> _deactivationTrigger;
  engine::Ref<engine::Transform> _visualTargetTube;
  std::vector<engine::Ref<engine::MeshRenderer>> _hoopMaterialMeshes;
  engine::Ref<SwingTarget> _swingTarget;
  // In the zone's local axes.
  engine::Vector3 _swingTargetOffset{0, 0, 0};
  // Units per second.
  float _swingTargetMovementSpeed = 1.0f;
  // Degrees either way.
  float _clampAngle = 45.0f;
  // Degrees per second at full input.
  float _swingAngleDelta = 1.0f;
  // Degrees per second towards the wanted tilt.
  float _swingAngleRotationSpeed = 1.0f;
  bool _updateSwingPoseOffset = true;
  engine::Ref<engine::Transform> _playerFollowTarget;
  // Cash each coin is worth.
  int _uiCashAmount = 0;
  engine::Vector3 _gizmoOffset{0, 0, 0};

  int _cachedHoopsCount = 0;
  engine::Vector3 _swingTargetPoint{0, 0, 0};
  engine::Ref<Player> _player;
  engine::Ref<engine::Spinner> _playerFollowTargetRotator;
  engine::Ref<GameController> _gameController;
  engine::Ref<UISwingZoneV2Helper> _uiSwingZoneV2Helper;
  engine::Tween _giveBackCall;
  bool _hintShown = false;
  bool _hoopMaterialAssigned = false;
};

class SwingRotator : public engine::Component {
  HR_COMPONENT(SwingRotator)

 public:
  // After `duration` seconds of real time the sweep pauses if it runs, or resumes if paused.
  void slowDown(float duration);

  float Duration() const { return _duration; }
  float TotalAngle() const { return _totalAngle; }
  float Direction() const { return _direction; }
  const engine::Quaternion& From() const { return _from; }
  const engine::Quaternion& To() const { return _to; }
  bool isPlaying() const { return _rotationSequence.isPlaying(); }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool _randomize = false;
  engine::Ref<engine::Transform> _pivot;
  // Seconds for one sweep.
  float _duration = 1.0f;
  // Degrees from one end to the other.
  float _totalAngle = 0.0f;
  // 1 starts from the negative side; anything else from the positive side.
  float _direction = 1.0f;
  engine::Ease _animationEase = engine::Ease::InOutSine;
  engine::Quaternion _from{1, 0, 0, 0};
  engine::Quaternion _to{1, 0, 0, 0};
  engine::Sequence _rotationSequence;
  engine::Tween _slowDownCall;
};

}  // namespace game
