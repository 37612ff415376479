// SPDX-License-Identifier: MIT
// The main menu's swipe hint: a marker that slides from left to right, pauses, and slides
// again, for as long as the level waits for its first touch.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class UISwipeHint : public engine::Component, public IUIElement {
  HR_COMPONENT(UISwipeHint)

 public:
  void show() override;
  void hide() override;
  void reset() override;

  float BlinkDuration() const { return _blinkDuration; }
  float MaxBlinkOffset() const { return _maxBlinkOffset; }
  engine::RectTransform* BlinkTransform() const { return _blinkTransform.get(); }
  bool isPlaying() const { return _blinkSequence.isPlaying(); }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void buildSequence();
  void putMarkerBack();

  engine::Ref<engine::Text> _textHintLabel;
  float _blinkDuration = 1.0f;
  float _maxBlinkOffset = 100.0f;
  engine::Ref<engine::RectTransform> _blinkTransform;
  engine::Sequence _blinkSequence;
};

}  // namespace game
