// SPDX-License-Identifier: MIT
#include "game/ui/ui_game_access.hpp"

#include "game/flow/ad_manager.hpp"
#include "game/flow/game_controller.hpp"

namespace game::ui_access {

// Forwards the menus' requests to the game controller, which is looked up afresh on every call.
// Without a controller the simple calls do nothing, or return null or false. The two advert calls
// still answer their callback, so that a waiting menu can go on.
GameSettings* gameSettings() {
  GameController* controller = GameController::Instance();
  return controller ? controller->GameSettings() : nullptr;
}

bool hasGameController() { return GameController::Instance() != nullptr; }

void haptic(engine::HapticPattern pattern) {
  if (GameController* controller = GameController::Instance()) controller->haptic(pattern);
}

void restartLevel() {
  if (GameController* controller = GameController::Instance()) controller->restartLevel();
}

void showLevelEndedInter(std::function<void()> then) {
  GameController* controller = GameController::Instance();
  ADManager* ads = controller ? controller->ADManagerObject() : nullptr;
  // Covers both a missing controller and a controller without an advert manager. The callback then
  // runs before this function returns.
  if (!ads) {
    // No advertising manager (a menu shown on its own): nothing to wait for.
    if (then) then();
    return;
  }
  ads->showInter(ADManager::ADInterLocations::LevelEnded, std::move(then));
}

void showRewarded(ADManager::ADRewardedLocations location, std::function<void(bool)> done) {
  GameController* controller = GameController::Instance();
  ADManager* ads = controller ? controller->ADManagerObject() : nullptr;
  if (!ads) {
    // Nothing shown, so nothing may be paid.
    if (done) done(false);
    return;
  }
  ads->showRewarded(location, std::move(done));
}

void nextLevel() {
  if (GameController* controller = GameController::Instance()) controller->nextLevel();
}

}  // namespace game::ui_access
