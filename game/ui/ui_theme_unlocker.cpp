// SPDX-License-Identifier: MIT
#include "game/ui/ui_theme_unlocker.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_game_access.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

// Runs a two-step reward screen. show() hides the other menus and offers the continue button,
// which swaps itself for the panel and the cash display; the panel's button then spawns the coins
// and starts a delayed call that hides the object and moves on to the next level. That pending
// call also blocks a second press, so the reward is spawned once per run.
void UIThemeUnlocker::reflect(engine::TypeBuilder<UIThemeUnlocker>& t) {
  t.field("_unlockThemePanel", &UIThemeUnlocker::_unlockThemePanel)
      .field("_uiCash", &UIThemeUnlocker::_uiCash)
      .field("_continueButton", &UIThemeUnlocker::_continueButton)
      .field("_unlockThemeButton", &UIThemeUnlocker::_unlockThemeButton)
      .operation("show", &UIThemeUnlocker::show);
}

void UIThemeUnlocker::awake() {
  if (_continueButton)
    _continueToken =
        _continueButton->onClick().add(*this, &UIThemeUnlocker::onContinueButtonClicked);
  if (_unlockThemeButton)
    _unlockToken =
        _unlockThemeButton->onClick().add(*this, &UIThemeUnlocker::onThemeUnlockButtonClicked);
}

void UIThemeUnlocker::onDestroy() {
  // A token is set only if its button existed in awake(), and the button may have gone since, so
  // both are tested.
  if (_continueButton && _continueToken) _continueButton->onClick().remove(_continueToken);
  if (_unlockThemeButton && _unlockToken) _unlockThemeButton->onClick().remove(_unlockToken);
  _continueToken = {};
  _unlockToken = {};
  // The delayed call captures this, so it must not outlive the component.
  _nextLevelCall.kill();
}

void UIThemeUnlocker::show() {
  GameController* controller = GameController::Instance();
  if (UIManager* ui = controller ? controller->UIManagerObject() : nullptr) ui->hideAllMenu(false);
  gameObject().setActive(true);
  // Back to the first step: an earlier run leaves the panel open and the continue button hidden.
  if (_unlockThemePanel) _unlockThemePanel->gameObject().setActive(false);
  if (_continueButton) _continueButton->gameObject().setActive(true);
}

void UIThemeUnlocker::onContinueButtonClicked() {
  if (_continueButton) _continueButton->gameObject().setActive(false);
  if (_unlockThemePanel) _unlockThemePanel->gameObject().setActive(true);
  if (_unlockThemeButton) _unlockThemeButton->gameObject().setActive(true);
  if (_uiCash) _uiCash->show();
}

void UIThemeUnlocker::onThemeUnlockButtonClicked() {
  if (!_unlockThemeButton || _nextLevelCall.isActive()) return;
  _unlockThemeButton->gameObject().setActive(false);
  if (_uiCash) {
    engine::RectTransform* rect = _unlockThemeButton->getComponent<engine::RectTransform>();
    // 25 coins worth 2 each make 50 cash; without a rect transform the position passed is a
    // default Vector2.
    _uiCash->spawnCashScreen(rect ? rect->screenPosition() : engine::Vector2{}, kCoins,
                             kCashPerCoin);
  }
  game_sounds::play(game_sounds::Claim);
  _nextLevelCall = engine::Tweens::delayedCall(
      *this, kNextLevelDelay,
      [this] {
        gameObject().setActive(false);
        ui_access::nextLevel();
      },
      true);
}

}  // namespace game
