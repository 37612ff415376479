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
#include "game/player/player_model.hpp"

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
  _player = getComponentInParent<Player>(true);
  if (!_hoopsController) {
    Player* player = _player ? _player.get() : engine::findObjectOfType<Player>();
    if (player) _hoopsController = engine::Ref<HoopsController>(player->HoopsController());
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
  bindSolver(_ikFabric.get());
  // On a character the solver comes with the model, which is put on before the first frame.
  if ((!_ikFabric && !_player) || !target || _points.empty())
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

void PlayerIKController::bindSolver(engine::FabrikSolver* solver) {
  engine::FabrikSolver* old = _ikFabric.get();
  if (old && old != solver) {
    old->setTarget(nullptr);
    old->setEnabled(false);
  }
  _ikFabric = engine::Ref<engine::FabrikSolver>(solver);
  if (!solver) return;
  solver->setTarget(_target.get());
  solver->setPole(_pole.get());
  const HoopsController* hoops = _hoopsController.get();
  solver->setEnabled(hoops && hoops->HoopsCount() > 0);
}

void PlayerIKController::followModel() {
  const Player* player = _player.get();
  PlayerModel* model = player ? player->PlayerModel() : nullptr;
  if (!model) return;
  if (model != _followedModel.get()) {
    _followedModel = engine::Ref<PlayerModel>(model);
    engine::FabrikSolver* solver = model->getComponentInChildren<engine::FabrikSolver>(true);
    if (!solver && model->RightHand()) {
      // Every skin gets the reaching arm without carrying a solver in its file: the hand,
      // its forearm and upper arm.
      solver = &model->RightHand()->gameObject().addComponent<engine::FabrikSolver>();
    }
    bindSolver(solver);
    if (engine::Transform* target = _target.get(); target && solver && !solver->enabled()) {
      target->setPositionAndRotation(solver->transform().position(),
                                     solver->transform().rotation());
    }
  }
  // The markers are laid out around the body: they turn with the model as it turns (to face
  // the camera at the start, with the steering while running).
  engine::Transform* holder = _pointsHolder.get();
  if (holder && !holder->isChildOf(model->transform())) {
    holder->setPositionAndRotation(model->transform().position(), model->transform().rotation());
  }
}

void PlayerIKController::update() {
  followModel();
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
