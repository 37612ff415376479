// SPDX-License-Identifier: MIT
// Shown after the dance finish in the first levels in place of the continue button: the
// player continues to a panel whose button pays 50 cash and moves on to the next level.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Button;
class Transform;
}  // namespace engine

namespace game {

class UICash;

class UIThemeUnlocker : public engine::Component {
  HR_COMPONENT(UIThemeUnlocker)

 public:
  static constexpr int kCoins = 25;
  static constexpr int kCashPerCoin = 2;
  static constexpr float kNextLevelDelay = 2.0f;

  void show();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void onContinueButtonClicked();
  void onThemeUnlockButtonClicked();

  engine::Ref<engine::Transform> _unlockThemePanel;
  engine::Ref<UICash> _uiCash;
  engine::Ref<engine::Button> _continueButton;
  engine::Ref<engine::Button> _unlockThemeButton;

  engine::EventToken _continueToken;
  engine::EventToken _unlockToken;
  engine::Tween _nextLevelCall;
};

}  // namespace game
