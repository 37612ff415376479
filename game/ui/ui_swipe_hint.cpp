// SPDX-License-Identifier: MIT
#include "game/ui/ui_swipe_hint.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace game {

// Slides a marker between two fixed offsets with an endless tween sequence that is built once on
// awake and afterwards only restarted or paused. Showing activates the object and plays from the
// left edge; hiding and resetting park the marker there and pause, and destruction kills the
// sequence.
void UISwipeHint::reflect(engine::TypeBuilder<UISwipeHint>& t) {
  t.field("_textHintLabel", &UISwipeHint::_textHintLabel)
      .field("_blinkDuration", &UISwipeHint::_blinkDuration)
      .field("_maxBlinkOffset", &UISwipeHint::_maxBlinkOffset)
      .field("_blinkTransform", &UISwipeHint::_blinkTransform)
      .operation("show", &UISwipeHint::show)
      .operation("hide", &UISwipeHint::hide)
      .operation("reset", &UISwipeHint::reset);
}

void UISwipeHint::awake() { buildSequence(); }

void UISwipeHint::onDestroy() { _blinkSequence.kill(); }

void UISwipeHint::putMarkerBack() {
  if (engine::RectTransform* marker = _blinkTransform.get())
    marker->setAnchoredPosition({-_maxBlinkOffset, 0.0f});
}

void UISwipeHint::buildSequence() {
  putMarkerBack();
  engine::RectTransform* marker = _blinkTransform.get();
  if (!marker) return;
  engine::Ref<engine::RectTransform> ref(marker);
  // From and to are fixed, so each repetition starts again from the left edge whatever
  // pause or show came in between.
  engine::Tween slide = engine::Tweens::valueTo(*marker, -_maxBlinkOffset, _maxBlinkOffset,
                                                _blinkDuration, [ref](float x) {
                                                  // The setter holds a Ref, not the raw pointer, so a
                                                  // step that runs after the marker is destroyed does
                                                  // nothing.
                                                  if (ref) ref->setAnchoredPositionX(x);
                                                });
  // One loop is a slide plus a rest of the same length: with the defaults, 1 s from -100 to 100,
  // then 1 s still at the right edge before the jump back.
  _blinkSequence = engine::Tweens::sequence()
                       .append(slide)
                       .appendInterval(_blinkDuration)
                       .setLoops(-1, engine::LoopType::Restart)
                       .setTarget(this);
}

void UISwipeHint::show() {
  gameObject().setActive(true);
  putMarkerBack();
  // From the start: the marker was just put back on the left.
  _blinkSequence.restart();
}

void UISwipeHint::hide() {
  gameObject().setActive(false);
  putMarkerBack();
  _blinkSequence.pause();
}

// Unlike hide(), this leaves the object's active state alone.
void UISwipeHint::reset() {
  putMarkerBack();
  _blinkSequence.pause();
}

}  // namespace game
