// SPDX-License-Identifier: MIT
#include "game/level/level_registration.hpp"

#include "engine/data/type_registry.hpp"
#include "game/level/checkpoint.hpp"
#include "game/level/environment_settings.hpp"
#include "game/level/local_game_controller.hpp"
#include "game/level/random_environment_spawner.hpp"
#include "game/level/restart_trigger_zone.hpp"

namespace game {

// Makes the level folder usable from scene data: one loader through which environment settings are
// fetched by path, and four component classes, each registered by its own call.
void registerLevelTypes() {
  EnvironmentSettings::registerLoader();
  engine::registerComponent<LocalGameController>();
  engine::registerComponent<Checkpoint>();
  engine::registerComponent<RandomEnvironmentSpawner>();
  engine::registerComponent<RestartTriggerZone>();
}

}  // namespace game
