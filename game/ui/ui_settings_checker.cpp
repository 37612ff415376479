// SPDX-License-Identifier: MIT
#include "game/ui/ui_settings_checker.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

// Runs a two-state switch whose knob, colours and labels follow one state. Initialization works
// out the two knob positions and subscribes to the button; after that a click, or a caller using a
// bool, ends in the same state change, which either jumps to the new look or tweens to it. The
// state is stored and announced straight away, so listeners can hear of it while the knob is still
// sliding. A new change first kills the tweens of the last one.
void UISettingsChecker::reflect(engine::TypeBuilder<UISettingsChecker>& t) {
  t.field("_checkButton", &UISettingsChecker::_checkButton)
      .field("_handle", &UISettingsChecker::_handle)
      .field("_horizontalAnchorOffset", &UISettingsChecker::_horizontalAnchorOffset)
      .field("_useTexts", &UISettingsChecker::_useTexts)
      .field("_textOn", &UISettingsChecker::_textOn)
      .field("_textOff", &UISettingsChecker::_textOff)
      .field("_useColors", &UISettingsChecker::_useColors)
      .color("_colorOn", &UISettingsChecker::_colorOn)
      .color("_colorOff", &UISettingsChecker::_colorOff)
      .field("_animationDuration", &UISettingsChecker::_animationDuration);
}

void UISettingsChecker::awake() { initializeComponents(); }

void UISettingsChecker::initializeComponents() {
  // The background is the Image on this same object. Without one the colour option goes off
  // altogether, so the knob is not tinted either.
  _checkerBackgroundImage = getComponent<engine::Image>();
  if (!_checkerBackgroundImage) _useColors = false;
  if (!_textOn || !_textOff) _useTexts = false;
  // The two ends differ in x alone; y is kept from the knob's layout. With an offset of 30 and a
  // knob at y 4 they are (-30, 4) and (30, 4).
  float y = 0.0f;
  if (_handle) {
    if (engine::RectTransform* knob = _handle->rectTransform()) y = knob->anchoredPosition().y;
  }
  _leftAnchorPosition = {-_horizontalAnchorOffset, y};
  _rightAnchorPosition = {_horizontalAnchorOffset, y};
  if (_checkButton)
    _clickToken = _checkButton->onClick().add(*this, &UISettingsChecker::switchState);
}

void UISettingsChecker::onDestroy() {
  if (_checkButton && _clickToken) _checkButton->onClick().remove(_clickToken);
  _clickToken = {};
  engine::Tweens::killTweensOf(this);
}

// Flips the stored state, which is already the target of a running animation: a click while the
// knob slides to Off sends it back to On.
void UISettingsChecker::switchState() {
  changeState(_checkerState == SettingsCheckerState::Off ? SettingsCheckerState::On
                                                         : SettingsCheckerState::Off,
              false);
}

void UISettingsChecker::changeState(bool value, bool immediatelly) {
  changeState(value ? SettingsCheckerState::On : SettingsCheckerState::Off, immediatelly);
}

void UISettingsChecker::changeState(SettingsCheckerState state, bool immediatelly) {
  const bool on = state == SettingsCheckerState::On;
  const engine::Color color = on ? _colorOn : _colorOff;
  engine::Ref<engine::Text> label = on ? _textOn : _textOff;
  const engine::Vector2 position = on ? _rightAnchorPosition : _leftAnchorPosition;
  engine::Image* knob = _handle.get();
  engine::RectTransform* knobRect = knob ? knob->rectTransform() : nullptr;

  // A click during a running animation takes over from where the knob is now.
  engine::Tweens::killTweensOf(this);

  if (_useTexts) {
    if (_textOn) _textOn->gameObject().setActive(false);
    if (_textOff) _textOff->gameObject().setActive(false);
  }

  if (immediatelly) {
    if (_useTexts && label) label->gameObject().setActive(true);
    if (_useColors) {
      if (knob) knob->setColor(color);
      if (_checkerBackgroundImage) _checkerBackgroundImage->setColor(color);
    }
    if (knobRect) knobRect->setAnchoredPosition(position);
  } else {
    if (_useColors) {
      for (engine::Image* image : {knob, _checkerBackgroundImage.get()}) {
        if (!image) continue;
        // The tween outlives this call, so its functions hold a Ref and test it at each use
        // instead of keeping the raw pointer.
        engine::Ref<engine::Image> ref(image);
        engine::Tweens::colorTo(
            *this, [ref] { return ref ? ref->color() : engine::Color{}; },
            [ref](const engine::Vector4& c) {
              if (ref) ref->setColor(c);
            },
            color, _animationDuration);
      }
    }
    bool useTexts = _useTexts;
    // The label of the new state appears when the knob arrives. With no knob there is no slide to
    // wait for, and it is shown at once even if the colours are still changing.
    auto showLabel = [label, useTexts] {
      if (useTexts && label) label->gameObject().setActive(true);
    };
    if (knobRect) {
      engine::Ref<engine::RectTransform> ref(knobRect);
      engine::Tweens::vector2To(
          *this, [ref] { return ref ? ref->anchoredPosition() : engine::Vector2{}; },
          [ref](const engine::Vector2& p) {
            if (ref) ref->setAnchoredPosition(p);
          },
          position, _animationDuration)
          .onComplete(showLabel);
    } else {
      showLabel();
    }
  }

  // Set before the event, so a listener that asks CheckerState() gets the new value.
  _checkerState = state;
  _stateChangedEvent.raise(state);
}

}  // namespace game
