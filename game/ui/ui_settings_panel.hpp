// SPDX-License-Identifier: MIT
// The main menu's settings: a button that opens an inner panel with the sound and
// vibration switches, rate-us, and the privacy dialog or the two document links.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "game/ui/ui_element.hpp"
#include "game/ui/ui_settings_checker.hpp"

namespace engine {
class Button;
class Transform;
}  // namespace engine

namespace game {

class GameSettings;

class UISettingsPanel : public engine::Component, public IUIElement {
  HR_COMPONENT(UISettingsPanel)

 public:
  void show() override;
  void hide() override;
  void reset() override;
  void hideSettingsPanel();

  bool isPanelOpen() const;
  // The settings the switches read and write: the game controller's, looked up at each use
  // (the controller may go first). A tool that shows the panel without a controller gives
  // its own here; they must outlive the panel.
  void setGameSettings(GameSettings* settings) { _ownSettings = settings; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void showSettingsPanel();
  void OnSoundChekerStateChanged(UISettingsChecker::SettingsCheckerState state);
  void OnVibrationCheckerStateChanged(UISettingsChecker::SettingsCheckerState state);
  void openRateUs();
  void openPrivacySettings();
  void openPrivacyPolicy();
  void openTermsOfUse();
  GameSettings* settings() const;

  engine::Ref<engine::Button> _openButton;
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::Transform> _panel;
  engine::Ref<UISettingsChecker> _soundChecker;
  engine::Ref<UISettingsChecker> _vibrationChecker;
  engine::Ref<engine::Button> _rateUsButton;
  engine::Ref<engine::Button> _privacySettingsButton;
  engine::Ref<engine::Button> _privacyPolicyButton;
  engine::Ref<engine::Button> _termsOfUseButton;
  GameSettings* _ownSettings = nullptr;

  // Dropped together when the panel is disabled, so no subscription outlives it.
  std::vector<engine::ScopedConnection> _connections;
};

}  // namespace game
