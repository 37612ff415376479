// SPDX-License-Identifier: MIT
// The swing chain zone: the character's hoops fly up into the links of a chain that hangs
// from an anchor on a rail; with enough of them the character grabs the free end, the
// anchor slides along the rail and the physics world swings the character across, and at
// the rail's end the chain bursts and the hoops come back from the sky. With too few, red
// flags go up and a wall stays in the way.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"

namespace engine {
class Rigidbody;
class Text;
class Transform;
}  // namespace engine

namespace game {

class GameController;
class Hoop;
class Obstacle;
class Player;
class PlayerTrigger;
class SwingJoint;
class SwingTarget;

class SwingController : public engine::Component {
  HR_COMPONENT(SwingController)

 public:
  const std::vector<engine::Ref<SwingJoint>>& SwingJoints() const { return _swingJoints; }
  SwingJoint* AnchorJoint() const { return _swingJoint.get(); }
  int CachedHoopsCount() const { return _cachedHoopsCount; }
  int HoopsToPass() const { return _hoopsToPassCollector; }
  // Links that have their hoop so far.
  int FilledCount() const { return _filled; }
  bool IsFilling() const { return _fillRoutine.isRunning(); }
  const engine::Vector3& SwingTargetPoint() const { return _swingTargetPoint; }
  const engine::Vector3& SwingTargetPoint2() const { return _swingTargetPoint2; }
  float SwingTargetMovementSpeed() const { return _swingTargetMovementSpeed; }

  void buildVisualChain(Player* player);
  void activateSwingWithPlayer(Player* player);
  void activateSwing();
  void deactivateSwing(Player* player);
  void breakChainWithObstacle();

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void lateUpdate() override;

 private:
  void initializeComponents();
  void buildChain();
  SwingJoint* spawnSwingJoint(engine::Rigidbody* connectTo, const engine::Vector3& position,
                              const engine::Quaternion& rotation);
  void breakVisualChain();
  engine::Routine showSwingJointsRoutine();
  void landHoop(SwingJoint* link, Hoop* hoop);
  void setCounter(int filled);
  void setCounterColor(const engine::Color& color);
  static void flipFlags(engine::Transform* flags, float duration);
  engine::Vector3 railUp() const;
  // Where on the character its hinge holds it: the top of its body, in its own axes.
  static float hangingHeight(const Player& player);

  engine::Ref<Obstacle> _obstacle;
  engine::Ref<PlayerTrigger> _activationTrigger;
  engine::Ref<PlayerTrigger> _deactivationTrigger;  // the landing; the zone never reads it
  engine::Ref<engine::Transform> _visualTargetTube;
  engine::Ref<SwingTarget> _swingTarget;
  engine::Vector3 _swingTargetOffset{0, 0, 0};
  float _swingTargetMovementSpeed = 1.0f;
  float _swingTargetMovementAcceleration = 1.0f;
  float _swingTargetMovementAccelerationOffset = 3.0f;
  engine::PrefabRef _swingJointPrefab;
  engine::Ref<engine::Transform> _jointsDirectionTarget;
  bool _makeChainLooksLike = false;
  int _jointSpawnCount = 1;
  float _jointSpawnOffset = 1.0f;
  float _hoopJumpOffset = 0.0f;  // kept for the designer; no flight uses it
  float _hoopJumpDuration = 1.0f;
  float _hoopsDetachDelay = 1.0f;
  float _jointSpawnDuration = 1.0f;
  engine::Ease _hoopsDetachEase = engine::Ease::Linear;
  engine::Vector3 _playerHingeJointOffset{0, 0, 0};
  int _hoopsToPassCollector = 5;
  engine::Ref<engine::Text> _collectorLabel;
  engine::Color _validCollectorColor{0, 1, 0, 1};
  engine::Color _invalidCollectorColor{1, 0, 0, 1};
  engine::Ref<engine::Transform> _greenFlags;
  engine::Ref<engine::Transform> _greenFlags2;
  engine::Ref<engine::Transform> _redFlags;
  float _flagAnimationDuration = 1.0f;

  int _cachedHoopsCount = 0;
  engine::Vector3 _swingTargetPoint{0, 0, 0};
  engine::Vector3 _swingTargetPoint2{0, 0, 0};
  engine::Ref<SwingJoint> _swingJoint;
  engine::Ref<Player> _player;
  std::vector<engine::Ref<SwingJoint>> _swingJoints;
  engine::Ref<GameController> _gameController;

  // The anchor before its latest step and where it is drawn between steps.
  engine::Vector3 _anchorFrom{0, 0, 0};
  engine::Vector3 _anchorDrawn{0, 0, 0};
  int _filled = 0;
  bool _entered = false;
  engine::RoutineHandle _fillRoutine;
};

}  // namespace game
