// SPDX-License-Identifier: MIT
// The menu during a run. It holds the in-level display and the continue button that the
// dance finish brings up.
#pragma once

#include "engine/core/event.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
}

namespace game {

class UIGameMenu : public UIBaseMenu {
  HR_COMPONENT(UIGameMenu)

 public:
  UIGameMenu() { _menuType = UIManager::MenuType::GameMenu; }

  void showContinueButton();
  bool ContinueButtonShown() const;

  void initializeVirtual() override;
  void destroyVirtual() override;
  void show() override;
  void hide() override;
  void reset() override;

 private:
  void onContinue();

  engine::Ref<engine::Button> _continueButton;
  engine::EventToken _continueToken;
};

}  // namespace game
