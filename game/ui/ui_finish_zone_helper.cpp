// SPDX-License-Identifier: MIT
#include "game/ui/ui_finish_zone_helper.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_conversions.hpp"

namespace game {

// Shows a hand moving back and forth between two places in the world as a looping hint. show turns
// the two world points into screen points, puts the hand on the first and builds a sequence that
// rests, moves, rests and moves back. The sequence calls into this object, so showing again,
// either way of hiding and destruction all kill it first.
void UIFinishZoneHelper::reflect(engine::TypeBuilder<UIFinishZoneHelper>& t) {
  t.field("_hintTransform", &UIFinishZoneHelper::_hintTransform)
      .field("_animatedHintHand", &UIFinishZoneHelper::_animatedHintHand)
      .field("_animatedHandMovementDelay", &UIFinishZoneHelper::_animatedHandMovementDelay)
      .field("_animatedHandMovementDuration", &UIFinishZoneHelper::_animatedHandMovementDuration)
      .operation("hide", &UIFinishZoneHelper::hide)
      .operation("hideHand", &UIFinishZoneHelper::hideHand);
}

// The hint starts hidden and waits for a call to show.
void UIFinishZoneHelper::awake() { hide(); }

void UIFinishZoneHelper::onDestroy() { _animatedHandSequence.kill(); }

void UIFinishZoneHelper::setAnimate(bool value) {
  // A hand drawn without its own animation has no parameter to switch.
  engine::Animator* hand = _animatedHintHand.get();
  if (hand && hand->hasParameter("Animate")) hand->setBool("Animate", value);
}

engine::Tween UIFinishZoneHelper::moveHandTo(engine::Vector2 screenPoint) {
  engine::RectTransform* rect =
      _animatedHintHand ? _animatedHintHand->getComponent<engine::RectTransform>() : nullptr;
  // With no hand to move, a plain wait of the same length takes the move's place, so the sequence
  // keeps its timing.
  if (!rect) return engine::Tweens::delayedCall(*this, _animatedHandMovementDuration, [] {});
  // The tween calls both functions below over time, so they hold a Ref and test it in case the
  // hand has been destroyed.
  engine::Ref<engine::RectTransform> ref(rect);
  return engine::Tweens::vector2To(
      *rect, [ref] { return ref ? ref->screenPosition() : engine::Vector2(0, 0); },
      [ref](const engine::Vector2& p) {
        if (ref) ref->setScreenPosition(p);
      },
      screenPoint, _animatedHandMovementDuration);
}

void UIFinishZoneHelper::show(const engine::Vector3& p1, const engine::Vector3& p2) {
  // Ends the loop of an earlier show; two loops running together would pull the hand towards
  // different points.
  _animatedHandSequence.kill();
  if (_hintTransform) _hintTransform->gameObject().setActive(true);
  if (_animatedHintHand) _animatedHintHand->gameObject().setActive(true);

  // A camera set through setCamera takes precedence over the main one.
  engine::Camera* camera = _camera ? _camera.get() : engine::Camera::main();
  if (!camera) {
    engine::Log::warn("UIFinishZoneHelper: no camera to place the hand with");
    // The hint and the hand are already visible at this point; what is skipped is the placing and
    // the movement.
    return;
  }
  engine::worldToScreenPoint(*camera, p1, _screenPoints[0]);
  engine::worldToScreenPoint(*camera, p2, _screenPoints[1]);
  engine::RectTransform* rect =
      _animatedHintHand ? _animatedHintHand->getComponent<engine::RectTransform>() : nullptr;
  // The sequence opens with a rest, so the hand must already be on the first point when it begins.
  if (rect) rect->setScreenPosition(_screenPoints[0]);

  // Animate is on while the hand rests and off while it travels. With the default second for each
  // rest and move, one round lasts 4 seconds. The last move ends on the first point, so restarting
  // the loop causes no jump.
  _animatedHandSequence = engine::Tweens::sequence()
                              .appendCallback([this] { setAnimate(true); })
                              .appendInterval(_animatedHandMovementDelay)
                              .appendCallback([this] { setAnimate(false); })
                              .append(moveHandTo(_screenPoints[1]))
                              .appendCallback([this] { setAnimate(true); })
                              .appendInterval(_animatedHandMovementDelay)
                              .appendCallback([this] { setAnimate(false); })
                              .append(moveHandTo(_screenPoints[0]))
                              .setLoops(-1, engine::LoopType::Restart)
                              .setTarget(this);
}

void UIFinishZoneHelper::hideHand() {
  _animatedHandSequence.kill();
  if (_animatedHintHand) _animatedHintHand->gameObject().setActive(false);
}

void UIFinishZoneHelper::hide() {
  _animatedHandSequence.kill();
  if (_hintTransform) _hintTransform->gameObject().setActive(false);
  if (_animatedHintHand) _animatedHintHand->gameObject().setActive(false);
}

}  // namespace game
