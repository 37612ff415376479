// SPDX-License-Identifier: MIT
#include "game/player/player_fever_mode.hpp"

#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

void PlayerFeverMode::reflect(engine::TypeBuilder<PlayerFeverMode>& t) {
  t.field("_canActivateFeverMode", &PlayerFeverMode::_canActivateFeverMode)
      .field("_feverHoop", &PlayerFeverMode::_feverHoop)
      .field("_feverModeSpeed", &PlayerFeverMode::_feverModeSpeed)
      .field("_feverModeHoopsCount", &PlayerFeverMode::_feverModeHoopsCount)
      .field("_feverModeDuration", &PlayerFeverMode::_feverModeDuration);
}

}  // namespace game
