// SPDX-License-Identifier: MIT
#include "game/ui/ui_settings_panel.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/browser.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/platform_config.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/game_settings.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

namespace {

// Consent values 1 and 2 mean the player already chose (non-personalised or personalised
// adverts): the SDK's own dialog lets them change it. Anything else shows the documents.
bool hasConsentChoice(int status) { return status == 1 || status == 2; }

void setActive(const engine::Ref<engine::Button>& button, bool value) {
  if (button) button->gameObject().setActive(value);
}

}  // namespace

void UISettingsPanel::reflect(engine::TypeBuilder<UISettingsPanel>& t) {
  t.field("_openButton", &UISettingsPanel::_openButton)
      .field("_closeButton", &UISettingsPanel::_closeButton)
      .field("_panel", &UISettingsPanel::_panel)
      .field("_soundChecker", &UISettingsPanel::_soundChecker)
      .field("_vibrationChecker", &UISettingsPanel::_vibrationChecker)
      .field("_rateUsButton", &UISettingsPanel::_rateUsButton)
      .field("_privacySettingsButton", &UISettingsPanel::_privacySettingsButton)
      .field("_privacyPolicyButton", &UISettingsPanel::_privacyPolicyButton)
      .field("_termsOfUseButton", &UISettingsPanel::_termsOfUseButton)
      .operation("show", &UISettingsPanel::show)
      .operation("hide", &UISettingsPanel::hide)
      .operation("reset", &UISettingsPanel::reset)
      .operation("hideSettingsPanel", &UISettingsPanel::hideSettingsPanel);
}

// Subscribes on each enable, and onDisable() clears the same list. If the connections stayed over
// a disable, the next enable would add a second set and one click would run its handler twice.
void UISettingsPanel::onEnable() {
  auto onClick = [this](const engine::Ref<engine::Button>& button, auto fn) {
    if (button) _connections.push_back(button->onClick().connect([this, fn] { (this->*fn)(); }));
  };
  onClick(_openButton, &UISettingsPanel::showSettingsPanel);
  onClick(_closeButton, &UISettingsPanel::hideSettingsPanel);
  onClick(_rateUsButton, &UISettingsPanel::openRateUs);
  onClick(_privacySettingsButton, &UISettingsPanel::openPrivacySettings);
  onClick(_privacyPolicyButton, &UISettingsPanel::openPrivacyPolicy);
  onClick(_termsOfUseButton, &UISettingsPanel::openTermsOfUse);
  if (_soundChecker)
    _connections.push_back(_soundChecker->StateChangedEvent().connect(
        [this](UISettingsChecker::SettingsCheckerState s) { OnSoundChekerStateChanged(s); }));
  if (_vibrationChecker)
    _connections.push_back(_vibrationChecker->StateChangedEvent().connect(
        [this](UISettingsChecker::SettingsCheckerState s) { OnVibrationCheckerStateChanged(s); }));
}

void UISettingsPanel::onDisable() { _connections.clear(); }

// Settings given through setGameSettings() win over the controller's. The result may be null, so
// callers test it at each use.
GameSettings* UISettingsPanel::settings() const {
  return _ownSettings ? _ownSettings : ui_access::gameSettings();
}

// Reads the inner panel's own flag. hide() deactivates this component's object and leaves that
// flag alone, so the answer can stay true after hide(); reset() is what closes the inner panel.
bool UISettingsPanel::isPanelOpen() const { return _panel && _panel->gameObject().activeSelf(); }

void UISettingsPanel::showSettingsPanel() {
  // Activated before the switches are set: they work out their knob positions in awake(), and a
  // state applied before that would place the knob at (0, 0).
  if (_panel) _panel->gameObject().setActive(true);
  if (GameSettings* s = settings()) {
    // The switches jump, so the panel opens on the saved values. Each call still raises
    // StateChangedEvent, so the handlers below run and write back the value just read.
    if (_soundChecker) _soundChecker->changeState(s->Sound(), true);
    if (_vibrationChecker) _vibrationChecker->changeState(s->Vibration(), true);
  }
  const bool choice = hasConsentChoice(engine::PublisherSdk::current().consentStatus());
  // The two document links and the privacy dialog button exclude each other: status 1 shows the
  // dialog button alone, status 0 shows both links.
  setActive(_privacyPolicyButton, !choice);
  setActive(_termsOfUseButton, !choice);
  setActive(_privacySettingsButton, choice);
}

void UISettingsPanel::hideSettingsPanel() {
  if (_panel) _panel->gameObject().setActive(false);
}

void UISettingsPanel::OnSoundChekerStateChanged(UISettingsChecker::SettingsCheckerState state) {
  if (GameSettings* s = settings())
    s->setSound(state == UISettingsChecker::SettingsCheckerState::On);
}

void UISettingsPanel::OnVibrationCheckerStateChanged(
    UISettingsChecker::SettingsCheckerState state) {
  const bool on = state == UISettingsChecker::SettingsCheckerState::On;
  GameSettings* s = settings();
  // Stored before the haptic part, because the branch without a controller tests Vibration() and
  // has to see the new value.
  if (s) s->setVibration(on);
  // Switching on is felt at once; switching off ends here without a haptic.
  if (!on) return;
  if (ui_access::hasGameController()) {
    ui_access::haptic(engine::HapticPattern::HeavyImpact);
  } else if (s && s->Vibration()) {
    // No controller (the panel shown on its own): play it the way the controller would.
    engine::Haptics::current().play(engine::HapticPattern::HeavyImpact);
  }
}

void UISettingsPanel::openRateUs() { engine::PublisherSdk::current().rateUsButton(); }

void UISettingsPanel::openPrivacySettings() { engine::PublisherSdk::current().privacySettings(); }

void UISettingsPanel::openPrivacyPolicy() {
  engine::Browser::current().open(engine::PlatformConfig::current().privacyPolicyUrl);
}

void UISettingsPanel::openTermsOfUse() {
  engine::Browser::current().open(engine::PlatformConfig::current().termsOfUseUrl);
}

void UISettingsPanel::show() { gameObject().setActive(true); }

void UISettingsPanel::hide() { gameObject().setActive(false); }

// Closes the inner panel and leaves the component's own object active or inactive as it was.
void UISettingsPanel::reset() { hideSettingsPanel(); }

}  // namespace game
