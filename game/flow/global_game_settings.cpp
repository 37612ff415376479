// SPDX-License-Identifier: MIT
#include "game/flow/global_game_settings.hpp"

namespace game {

void GlobalGameSettings::reflect(engine::TypeBuilder<GlobalGameSettings>&) {}

}  // namespace game
