// SPDX-License-Identifier: MIT
#include "game/game_registration.hpp"

namespace game {

// Hands over to the per-folder registration functions one after another, the utility types first.
void registerGameTypes() {
  registerUtilityTypes();
  registerFlowTypes();
  registerCameraTypes();
  registerGamePathTypes();
  registerPlayerTypes();
  registerHoopsTypes();
  registerZoneTypes();
  registerUiTypes();
}

}  // namespace game
