// SPDX-License-Identifier: MIT
// Button states and clicks.
#include "engine/ui/button.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

void Button::setInteractable(bool v) {
  _interactable = v;
  if (!v) _held = false;
  refreshVisual();
}

Graphic* Button::targetGraphic() const {
  if (Graphic* g = _target.get()) return g;
  return getComponent<Graphic>();
}

ButtonState Button::state() const {
  if (!_interactable) return ButtonState::Disabled;
  return _held ? ButtonState::Pressed : ButtonState::Normal;
}

void Button::setHeld(bool held) {
  if (_held == held) return;
  _held = held && _interactable;
  refreshVisual();
}

Event<Button&>& Button::anyClick() {
  static Event<Button&> event;
  return event;
}

void Button::click() {
  if (!isInteractable()) return;
  _onClick.raise();
  // After the button's own handlers, so a click that switches sound on is heard and one that
  // switches it off is not. Destroys are deferred, so the button is still whole here.
  anyClick().raise(*this);
}

void Button::refreshVisual() {
  ButtonState s = state();
  if (Graphic* g = targetGraphic()) {
    g->setTint(s == ButtonState::Disabled  ? _disabled
               : s == ButtonState::Pressed ? _pressed
                                           : _normal);
  }
  if (RectTransform* r = getComponent<RectTransform>()) {
    r->setExtraScale(s == ButtonState::Pressed ? _pressScale : 1.0f);
  }
}

void Button::onDisable() {
  // A button that goes away while held must not come back pressed.
  _held = false;
  refreshVisual();
}

}  // namespace engine
