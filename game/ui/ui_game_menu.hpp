// SPDX-License-Identifier: MIT
// The menu during a run: the in-level display (cash, progress bar, floating texts, fever
// display) and the continue button that the dance finish brings up.
#pragma once

#include "engine/core/event.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
}

namespace game {

class UICash;
class UIFeverMode;
class UIProgressBar;
class UIScoreBonusText;

class UIGameMenu : public UIBaseMenu {
  HR_COMPONENT(UIGameMenu)

 public:
  UIGameMenu() { _menuType = UIManager::MenuType::GameMenu; }

  // The in-level display; other components reach it through these.
  ::game::UICash* UICash() const { return _uiCash.get(); }
  ::game::UIProgressBar* UIProgressBar() const { return _uiProgressBar.get(); }
  ::game::UIScoreBonusText* UIScoreBonusText() const { return _uiBonusScore.get(); }
  ::game::UIFeverMode* UIFeverMode() const { return _uiFeverMode.get(); }

  void showContinueButton();
  bool ContinueButtonShown() const;

  void initializeVirtual() override;
  void destroyVirtual() override;
  void show() override;
  void hide() override;
  void reset() override;

 private:
  void onContinue();

  engine::Ref<::game::UICash> _uiCash;
  engine::Ref<::game::UIProgressBar> _uiProgressBar;
  engine::Ref<::game::UIScoreBonusText> _uiBonusScore;
  engine::Ref<::game::UIFeverMode> _uiFeverMode;
  engine::Ref<engine::Button> _continueButton;
  engine::EventToken _continueToken;
};

}  // namespace game
