// SPDX-License-Identifier: MIT
// One animated on/off switch of the settings panel: a knob that slides between two anchored
// positions, with optional labels and state colours.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class UISettingsChecker : public engine::Component {
  HR_COMPONENT(UISettingsChecker)

 public:
  enum class SettingsCheckerState { On = 0, Off = 1 };

  // Raised on every change request, even one that leaves the state as it was.
  engine::Event<SettingsCheckerState>& StateChangedEvent() { return _stateChangedEvent; }
  SettingsCheckerState CheckerState() const { return _checkerState; }

  // "immediatelly": no animation, the knob, colours and label jump to the state.
  void changeState(bool value, bool immediatelly);
  bool stateAsBool() const { return _checkerState == SettingsCheckerState::On; }

  engine::Vector2 LeftAnchorPosition() const { return _leftAnchorPosition; }
  engine::Vector2 RightAnchorPosition() const { return _rightAnchorPosition; }
  float AnimationDuration() const { return _animationDuration; }
  bool UseTexts() const { return _useTexts; }
  bool UseColors() const { return _useColors; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void initializeComponents();
  void switchState();
  void changeState(SettingsCheckerState state, bool immediatelly);

  engine::Ref<engine::Button> _checkButton;
  engine::Ref<engine::Image> _handle;
  float _horizontalAnchorOffset = 0.0f;
  bool _useTexts = true;
  engine::Ref<engine::Text> _textOn;
  engine::Ref<engine::Text> _textOff;
  bool _useColors = true;
  engine::Color _colorOn{0, 1, 0, 1};
  engine::Color _colorOff{0.5f, 0.5f, 0.5f, 1};
  float _animationDuration = 0.25f;
  engine::Event<SettingsCheckerState> _stateChangedEvent;
  SettingsCheckerState _checkerState = SettingsCheckerState::On;
  engine::Vector2 _leftAnchorPosition{0, 0};
  engine::Vector2 _rightAnchorPosition{0, 0};
  engine::Ref<engine::Image> _checkerBackgroundImage;

  engine::EventToken _clickToken;
};

}  // namespace game
