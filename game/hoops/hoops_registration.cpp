// SPDX-License-Identifier: MIT
// The hoop, obstacle and diamond types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"
#include "game/hoops/diamond.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/hoops/moving_obstacles.hpp"
#include "game/hoops/obstacle.hpp"
#include "game/hoops/pickable_hoops_trigger.hpp"

namespace game {

// Hands the engine's type registry the ten component classes of this folder, one templated call
// per class, so that scene data can refer to them. It takes no input, tests nothing and keeps no
// state of its own.
void registerHoopsTypes() {
  engine::registerComponent<Hoop>();
  engine::registerComponent<HoopRotator>();
  engine::registerComponent<HoopsRotationPoint>();
  engine::registerComponent<HoopsController>();
  engine::registerComponent<PickableHoopsTrigger>();
  engine::registerComponent<Obstacle>();
  engine::registerComponent<BlockObstacle>();
  engine::registerComponent<BlockMover>();
  engine::registerComponent<PendulumLoop>();
  engine::registerComponent<Diamond>();
}

}  // namespace game
