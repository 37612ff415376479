// SPDX-License-Identifier: MIT
// The menu over a level that waits for its first touch: the swipe hint, the settings
// panel and the shop button.
#pragma once

#include "engine/core/event.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
}

namespace game {

class UISettingsPanel;
class UISwipeHint;

class UIMainMenu : public UIBaseMenu {
  HR_COMPONENT(UIMainMenu)

 public:
  UIMainMenu() { _menuType = UIManager::MenuType::MainMenu; }

  ::game::UISwipeHint* UISwipeHint() const { return _uiSwipeHint.get(); }
  ::game::UISettingsPanel* UISettingsPanel() const { return _uiSettingsPanel.get(); }

  void initializeVirtual() override;
  void destroyVirtual() override;
  void show() override;
  void hide() override;
  void reset() override;

 private:
  void showShopMenu();
  // Whether the menu manager has a shop for the shop button to open.
  bool hasShop() const;

  engine::Ref<::game::UISwipeHint> _uiSwipeHint;
  engine::Ref<::game::UISettingsPanel> _uiSettingsPanel;
  engine::Ref<engine::Button> _showShopMenuButton;
  engine::EventToken _shopToken;
};

}  // namespace game
