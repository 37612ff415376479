// SPDX-License-Identifier: MIT
#include "game/flow/global_game_settings.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

// Lists no fields, so scene data has nothing to set here.
void GlobalGameSettings::reflect(engine::TypeBuilder<GlobalGameSettings>&) {}

}  // namespace game
