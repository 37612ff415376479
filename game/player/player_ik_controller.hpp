// SPDX-License-Identifier: MIT
// One arm reaches by inverse kinematics for a marker around the body, further along the row
// of markers the higher the hoop stack; with no hoops the arm is left to its animation.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class FabrikSolver;
class Transform;
}  // namespace engine

namespace game {

class HoopsController;
class Player;
class PlayerModel;

// A place the hand can reach; where it sits under the markers' holder gives its order.
class PlayerIKTargetPoint : public engine::Component {
  HR_COMPONENT(PlayerIKTargetPoint)
};

class PlayerIKController : public engine::Component {
  HR_COMPONENT(PlayerIKController)

 public:
  // Which of `markerCount` markers a stack of `hoopsCount` hoops reaches for.
  static int markerIndexFor(int hoopsCount, int markerCount);

  PlayerIKTargetPoint* TargetIKPoint() const { return _targetIKPoint.get(); }
  engine::FabrikSolver* Solver() const { return _ikFabric.get(); }
  const std::vector<engine::Ref<PlayerIKTargetPoint>>& Points() const { return _points; }

  void selectTargetPoint();
  // Another stack to follow (the level's Player's is found at creation when none is set).
  void setHoopsController(HoopsController* hoops);

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  engine::Routine selectTargetPointRoutine();
  // On a character, the arm is the worn model's: a new skin or body brings its own bones.
  void followModel();
  void bindSolver(engine::FabrikSolver* solver);

  engine::Ref<engine::FabrikSolver> _ikFabric;
  engine::Ref<engine::Transform> _pole;
  engine::Ref<engine::Transform> _pointsHolder;
  engine::Ref<engine::Transform> _target;
  float _targetSpeed = 1.0f;
  float _targetRotationSpeed = 1.0f;
  engine::Ref<PlayerIKTargetPoint> _targetIKPoint;
  std::vector<engine::Ref<PlayerIKTargetPoint>> _points;
  engine::Ref<HoopsController> _hoopsController;

  engine::Ref<Player> _player;
  engine::Ref<PlayerModel> _followedModel;
};

}  // namespace game
