// SPDX-License-Identifier: MIT
// The menus' few calls into the game controller, in one place: its settings, its haptics,
// the level restart and the level-end advert.
#pragma once

#include <functional>

#include "engine/platform/haptics.hpp"

namespace game {

class GameSettings;

namespace ui_access {

// Null while no controller is up (a menu shown on its own in a tool or test).
GameSettings* gameSettings();
bool hasGameController();
// Through the controller, which plays it only when vibration is on.
void haptic(engine::HapticPattern pattern);
void restartLevel();
// The interstitial at "LevelEnded"; `then` runs once it has closed (at once without one).
void showLevelEndedInter(std::function<void()> then);

}  // namespace ui_access
}  // namespace game
