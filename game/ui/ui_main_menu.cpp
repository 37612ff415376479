// SPDX-License-Identifier: MIT
#include "game/ui/ui_main_menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/ui_loading_menu.hpp"
#include "game/ui/ui_settings_panel.hpp"
#include "game/ui/ui_swipe_hint.hpp"

namespace game {

// Shows and hides the main menu together with its swipe hint, settings panel and shop button, and
// passes the shop button's press to the menu manager. initializeVirtual subscribes to the button
// and keeps the token that destroyVirtual needs to take the same handler off again. Each child
// reference is tested before use, so a scene may leave it unset.
void UILoadingMenu::reflect(engine::TypeBuilder<UILoadingMenu>& t) { t.base<UIBaseMenu>(); }

void UIMainMenu::reflect(engine::TypeBuilder<UIMainMenu>& t) {
  t.base<UIBaseMenu>()
      .field("_uiSwipeHint", &UIMainMenu::_uiSwipeHint)
      .field("_uiSettingsPanel", &UIMainMenu::_uiSettingsPanel)
      .field("_showShopMenuButton", &UIMainMenu::_showShopMenuButton);
}

void UIMainMenu::initializeVirtual() {
  if (_showShopMenuButton)
    _shopToken = _showShopMenuButton->onClick().add(*this, &UIMainMenu::showShopMenu);
}

void UIMainMenu::destroyVirtual() {
  if (_showShopMenuButton && _shopToken) _showShopMenuButton->onClick().remove(_shopToken);
  _shopToken = {};
}

void UIMainMenu::showShopMenu() {
  // The true hides this menu before the shop opens; with no shop registered, showMenu returns
  // before it hides anything.
  if (UIManager* manager = uiManager()) manager->showMenu(UIManager::MenuType::ShopMenu, true);
}

void UIMainMenu::show() {
  UIBaseMenu::show();
  if (_uiSwipeHint) _uiSwipeHint->show();
  if (_uiSettingsPanel) _uiSettingsPanel->show();
  // A shop button that opens nothing would look broken: it shows only once a shop menu is
  // registered.
  if (_showShopMenuButton) _showShopMenuButton->gameObject().setActive(hasShop());
}

// Asked at each show, so a shop that is registered or destroyed later changes the button only at
// the next show.
bool UIMainMenu::hasShop() const {
  UIManager* manager = uiManager();
  return manager && manager->menu(UIManager::MenuType::ShopMenu);
}

void UIMainMenu::hide() {
  UIBaseMenu::hide();
  if (_uiSwipeHint) _uiSwipeHint->hide();
  if (_uiSettingsPanel) _uiSettingsPanel->hide();
  if (_showShopMenuButton) _showShopMenuButton->gameObject().setActive(false);
}

void UIMainMenu::reset() {
  if (_uiSwipeHint) _uiSwipeHint->reset();
  if (_uiSettingsPanel) _uiSettingsPanel->hideSettingsPanel();
}

}  // namespace game
