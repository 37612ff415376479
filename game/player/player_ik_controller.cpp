// SPDX-License-Identifier: MIT
#include "game/player/player_ik_controller.hpp"

#include <algorithm>

#include "engine/anim/fabrik_solver.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/math/math.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {
// How often the marker is chosen again, in seconds of game time.
constexpr double kSelectInterval = 0.2;
}  // namespace

void PlayerIKTargetPoint::reflect(engine::TypeBuilder<PlayerIKTargetPoint>&) {}

void PlayerIKController::reflect(engine::TypeBuilder<PlayerIKController>& t) {
  t.field("_ikFabric", &PlayerIKController::_ikFabric)
      .field("_pole", &PlayerIKController::_pole)
      .field("_pointsHolder", &PlayerIKController::_pointsHolder)
      .field("_target", &PlayerIKController::_target)
      .field("_targetSpeed", &PlayerIKController::_targetSpeed)
      .field("_targetRotationSpeed", &PlayerIKController::_targetRotationSpeed)
      // Found from the level's Player when the scene leaves it unset.
      .field("_hoopsController", &PlayerIKController::_hoopsController);
}

int PlayerIKController::markerIndexFor(int hoopsCount, int markerCount) {
  int index = 0;
  if (hoopsCount >= 8)
    index = 3;
  else if (hoopsCount >= 6)
    index = 2;
  else if (hoopsCount >= 4)
    index = 1;
  return std::clamp(index, 0, std::max(markerCount - 1, 0));
}

void PlayerIKController::setHoopsController(HoopsController* hoops) {
  _hoopsController = engine::Ref<HoopsController>(hoops);
}

void PlayerIKController::awake() {
  if (!_hoopsController) {
    if (Player* player = engine::findObjectOfType<Player>())
      _hoopsController = engine::Ref<HoopsController>(player->HoopsController());
  }
  _points.clear();
  if (engine::Transform* holder = _pointsHolder.get()) {
    for (PlayerIKTargetPoint* point :
         holder->gameObject().getComponentsInChildren<PlayerIKTargetPoint>(true))
      _points.emplace_back(point);
  }
  if (!_points.empty()) _targetIKPoint = _points.front();

  engine::Transform* target = _target.get();
  if (target && _targetIKPoint) target->setRotation(_targetIKPoint->transform().rotation());
  if (engine::FabrikSolver* solver = _ikFabric.get()) {
    solver->setTarget(target);
    solver->setPole(_pole.get());
  }
  if (!_ikFabric || !target || _points.empty())
    engine::Log::warn(
        "PlayerIKController on '{}': needs a solver, a target and at least one marker",
        gameObject().name());
}

void PlayerIKController::start() { startRoutine(selectTargetPointRoutine()); }

engine::Routine PlayerIKController::selectTargetPointRoutine() {
  for (;;) {
    selectTargetPoint();
    co_await engine::seconds(kSelectInterval);
  }
}

void PlayerIKController::selectTargetPoint() {
  engine::FabrikSolver* solver = _ikFabric.get();
  if (!solver) return;
  const HoopsController* hoops = _hoopsController.get();
  const int count = hoops ? hoops->HoopsCount() : 0;
  solver->setEnabled(count > 0);
  if (_points.empty()) return;
  _targetIKPoint =
      _points[static_cast<size_t>(markerIndexFor(count, static_cast<int>(_points.size())))];
}

void PlayerIKController::update() {
  engine::FabrikSolver* solver = _ikFabric.get();
  engine::Transform* target = _target.get();
  if (!solver || !target) return;
  if (solver->enabled()) {
    const PlayerIKTargetPoint* point = _targetIKPoint.get();
    if (!point) return;
    const float dt = engine::Time::deltaTime();
    target->setPosition(
        engine::moveTowards(target->position(), point->transform().position(), _targetSpeed * dt));
    target->setRotation(engine::rotateTowards(target->rotation(), point->transform().rotation(),
                                              _targetRotationSpeed * dt));
  } else {
    // Waiting at the hand, the target makes the arm start from its animated pose when the
    // solver comes back on.
    const engine::Transform& hand = solver->transform();
    target->setPositionAndRotation(hand.position(), hand.rotation());
  }
}

}  // namespace game
