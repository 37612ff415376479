// SPDX-License-Identifier: MIT
// A clickable element: a press and a release on it (the same finger, nothing on top of it)
// raises onClick. Its target graphic is tinted by state and it shrinks a little while held.
#pragma once

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class ButtonState { Normal, Pressed, Disabled };

class Button final : public Component {
 public:
  std::string typeName() const override { return "Button"; }

  Event<>& onClick() { return _onClick; }
  // Every button's click, raised after its own onClick: what the whole interface does on a
  // click (the click sound) is hooked here once instead of on each button.
  static Event<Button&>& anyClick();

  bool interactable() const { return _interactable; }
  void setInteractable(bool v);
  // Interactable, and active and enabled.
  bool isInteractable() const { return _interactable && isActiveAndEnabled(); }

  // The graphic tinted by state; the first Graphic on the object when none is set.
  Graphic* targetGraphic() const;
  void setTargetGraphic(Graphic* g) { _target = g; }

  const Color& normalColor() const { return _normal; }
  void setNormalColor(const Color& c) { _normal = c; }
  const Color& pressedColor() const { return _pressed; }
  void setPressedColor(const Color& c) { _pressed = c; }
  const Color& disabledColor() const { return _disabled; }
  void setDisabledColor(const Color& c) { _disabled = c; }
  // The button's scale while held (1 turns it off).
  float pressScale() const { return _pressScale; }
  void setPressScale(float s) { _pressScale = s; }

  ButtonState state() const;
  // For the event system: a finger holds the button and is (or is not) over it now.
  void setHeld(bool held);
  // Raises onClick when interactable; the event system calls it.
  void click();
  // Applies the state's tint and scale to the target.
  void refreshVisual();

 protected:
  void onEnable() override { refreshVisual(); }
  void onDisable() override;

 private:
  friend void registerUiTypes();  // registers the bindable click

  // A scene file may bind listeners to the click ("onClick"), before the code's own.
  SceneEvent<> _onClick;
  bool _interactable = true;
  bool _held = false;
  Ref<Graphic> _target;
  Color _normal{1, 1, 1, 1};
  Color _pressed{0.78f, 0.78f, 0.78f, 1};
  Color _disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float _pressScale = 0.95f;
};

}  // namespace engine
