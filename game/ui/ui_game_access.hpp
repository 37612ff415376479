// SPDX-License-Identifier: MIT
// The menus' few calls into the game controller, in one place: its settings, its haptics,
// the level restart and the level-end advert.
#pragma once

#include <functional>

#include "engine/platform/haptics.hpp"
#include "game/flow/ad_manager.hpp"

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
// A rewarded advert at `location`; `done` gets false when none is there to show.
void showRewarded(ADManager::ADRewardedLocations location, std::function<void(bool)> done);
void nextLevel();

}  // namespace ui_access
}  // namespace game
