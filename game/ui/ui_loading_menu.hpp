// SPDX-License-Identifier: MIT
// The menu on screen while the managers come up: its title and artwork are the scene's.
#pragma once

#include "game/ui/ui_base_menu.hpp"

namespace game {

class UILoadingMenu : public UIBaseMenu {
  HR_COMPONENT(UILoadingMenu)

 public:
  UILoadingMenu() { _menuType = UIManager::MenuType::LoadingMenu; }
};

}  // namespace game
