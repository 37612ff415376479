// SPDX-License-Identifier: MIT
// The dance finish's hint: a hand that travels back and forth between two dancers on the
// screen, pausing on each, to show how to collect them.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Animator;
class Camera;
class Transform;
}  // namespace engine

namespace game {

class UIFinishZoneHelper : public engine::Component {
  HR_COMPONENT(UIFinishZoneHelper)

 public:
  // The hand moves between the screen points the two world points have now; later camera
  // moves do not carry it along.
  void show(const engine::Vector3& p1, const engine::Vector3& p2);
  void hide();
  // The hand goes, the hint's text stays.
  void hideHand();

  // The two screen points of the last show (pixels, origin lower-left).
  engine::Vector2 FirstPoint() const { return _screenPoints[0]; }
  engine::Vector2 SecondPoint() const { return _screenPoints[1]; }
  bool isAnimating() const { return _animatedHandSequence.isActive(); }

  // The camera the points are taken through; the main camera when unset.
  void setCamera(engine::Camera* camera) { _camera = camera; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void setAnimate(bool value);
  engine::Tween moveHandTo(engine::Vector2 screenPoint);

  engine::Ref<engine::Transform> _hintTransform;
  engine::Ref<engine::Animator> _animatedHintHand;
  float _animatedHandMovementDelay = 1.0f;
  float _animatedHandMovementDuration = 1.0f;
  engine::Sequence _animatedHandSequence;

  engine::Ref<engine::Camera> _camera;
  engine::Vector2 _screenPoints[2]{{0, 0}, {0, 0}};
};

}  // namespace game
