// SPDX-License-Identifier: MIT
#include "game/ui/ui_game_menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_access.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_score_bonus_text.hpp"

namespace game {

void UIGameMenu::reflect(engine::TypeBuilder<UIGameMenu>& t) {
  t.base<UIBaseMenu>()
      .field("_uiCash", &UIGameMenu::_uiCash)
      .field("_uiProgressBar", &UIGameMenu::_uiProgressBar)
      .field("_uiBonusScore", &UIGameMenu::_uiBonusScore)
      .field("_uiFeverMode", &UIGameMenu::_uiFeverMode)
      .field("_continueButton", &UIGameMenu::_continueButton)
      .operation("showContinueButton", &UIGameMenu::showContinueButton);
}

void UIGameMenu::initializeVirtual() {
  if (_continueButton) {
    _continueToken = _continueButton->onClick().add(*this, &UIGameMenu::onContinue);
    _continueButton->gameObject().setActive(false);
  }
  // Only the hint brings the fever display up.
  if (_uiFeverMode) _uiFeverMode->hide();
}

void UIGameMenu::destroyVirtual() {
  if (_continueButton && _continueToken) _continueButton->onClick().remove(_continueToken);
  _continueToken = {};
}

void UIGameMenu::onContinue() {
  // Taken once: a second press while the advert shows opened the end-of-level menu twice,
  // and its gift meter filled twice for one level.
  if (_continueButton) _continueButton->gameObject().setActive(false);
  engine::Ref<UIManager> manager = _uiManager;
  // The end-of-level menu comes only from the advert's end.
  ui_access::showLevelEndedInter([manager] {
    if (manager) manager->showMenu(UIManager::MenuType::EndLevelMenu, true);
  });
}

void UIGameMenu::showContinueButton() {
  if (_continueButton) _continueButton->gameObject().setActive(true);
}

bool UIGameMenu::ContinueButtonShown() const {
  return _continueButton && _continueButton->gameObject().activeSelf();
}

void UIGameMenu::show() {
  UIBaseMenu::show();
  if (_uiCash) _uiCash->show();
  if (_uiProgressBar) _uiProgressBar->show();
  if (_uiBonusScore) _uiBonusScore->show();
}

void UIGameMenu::hide() {
  UIBaseMenu::hide();
  if (_uiCash) _uiCash->hide();
  if (_uiProgressBar) _uiProgressBar->hide();
  if (_uiBonusScore) _uiBonusScore->hide();
  if (_uiFeverMode) _uiFeverMode->hide();
  if (_continueButton) _continueButton->gameObject().setActive(false);
}

// Floating texts in flight finish on their own.
void UIGameMenu::reset() {
  if (_uiCash) _uiCash->reset();
  if (_uiProgressBar) _uiProgressBar->reset();
  if (_uiFeverMode) _uiFeverMode->reset();
}

}  // namespace game
