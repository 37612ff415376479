// SPDX-License-Identifier: MIT
#include "game/ui/ui_game_menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

void UIGameMenu::reflect(engine::TypeBuilder<UIGameMenu>& t) {
  t.base<UIBaseMenu>()
      .field("_continueButton", &UIGameMenu::_continueButton)
      .operation("showContinueButton", &UIGameMenu::showContinueButton);
}

void UIGameMenu::initializeVirtual() {
  if (!_continueButton) return;
  _continueToken = _continueButton->onClick().add([this] { onContinue(); });
  _continueButton->gameObject().setActive(false);
}

void UIGameMenu::destroyVirtual() {
  if (_continueButton && _continueToken) _continueButton->onClick().remove(_continueToken);
  _continueToken = {};
}

void UIGameMenu::onContinue() {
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

void UIGameMenu::show() { UIBaseMenu::show(); }

void UIGameMenu::hide() {
  UIBaseMenu::hide();
  if (_continueButton) _continueButton->gameObject().setActive(false);
}

void UIGameMenu::reset() {}

}  // namespace game
