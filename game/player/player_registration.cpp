// SPDX-License-Identifier: MIT
// The character's types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/player/player_model.hpp"

namespace game {

void registerPlayerTypes() {
  engine::registerComponent<PlayerFeverMode>();
  engine::registerComponent<PlayerModel>();
}

}  // namespace game
