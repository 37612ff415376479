// SPDX-License-Identifier: MIT
// The utility types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"

namespace game {

void registerUtilityTypes() {
  // Utils is static and has no component; slow motion and props register here.
}

}  // namespace game
