// SPDX-License-Identifier: MIT
#include "game/ui/ui_game_access.hpp"

#include "engine/core/log.hpp"

#if __has_include("game/flow/game_controller.hpp")
#include "game/flow/ad_manager.hpp"
#include "game/flow/game_controller.hpp"
#define HR_HAS_GAME_CONTROLLER 1
#else
#define HR_HAS_GAME_CONTROLLER 0
#endif

namespace game::ui_access {

#if HR_HAS_GAME_CONTROLLER
GameSettings* gameSettings() { return nullptr; }
bool hasGameController() { return false; }
void haptic(engine::HapticPattern) {}
void restartLevel() {}
void showLevelEndedInter(std::function<void()> then) { then(); }
#else
GameSettings* gameSettings() { return nullptr; }
bool hasGameController() { return false; }
void haptic(engine::HapticPattern) {}
void restartLevel() { engine::Log::warn("restartLevel: no game controller"); }
void showLevelEndedInter(std::function<void()> then) {
  if (then) then();
}
#endif

}  // namespace game::ui_access
