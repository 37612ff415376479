// SPDX-License-Identifier: MIT
// The menu after a failed run: one button that plays the level again.
#pragma once

#include "engine/core/event.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
}

namespace game {

class UIRestartLevelMenu : public UIBaseMenu {
  HR_COMPONENT(UIRestartLevelMenu)

 public:
  UIRestartLevelMenu() { _menuType = UIManager::MenuType::RestartMenu; }

  void initializeVirtual() override;
  void destroyVirtual() override;

 private:
  void restartLevel();

  engine::Ref<engine::Button> _restartLevelButton;
  engine::EventToken _restartToken;
};

}  // namespace game
