// SPDX-License-Identifier: MIT
// The level number and how far the character is along the level: a filled line with a
// marker riding on it, popping in when the run starts and shrinking away at the finish.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

class UIProgressBar : public engine::Component, public IUIElement {
  HR_COMPONENT(UIProgressBar)

 public:
  // The input values meaning no progress and full progress; the character's distance to
  // the finish goes from its start value (minimum) to 0 (maximum).
  void setMinimum(float value) { _minimum = value; }
  void setMaximum(float value) { _maximum = value; }
  void setProgressImmediately(float value);

  // Progress from 0 to 1.
  float FillAmount() const { return _fillAmount; }
  float Minimum() const { return _minimum; }
  float Maximum() const { return _maximum; }
  bool isShowing() const { return _showTween.isActive(); }
  bool isHiding() const { return _hideTween.isActive(); }

  void show() override;
  void hide() override;
  void reset() override;

 protected:
  void awake() override;

 private:
  void stopTweens();
  void placeCursor(float progress);

  engine::Ref<engine::Transform> _holder;
  engine::Vector3 _holderLocalScale{1, 1, 1};
  engine::Ref<engine::Text> _levelText;
  engine::Ref<engine::Image> progressLine;
  engine::Color fillColor{1, 1, 1, 1};
  engine::Ref<engine::Image> _cursorImage;
  float _cursorMinAnchor = 0.0f;
  float _cursorMaxAnchor = 1.0f;
  float _minimum = 0.0f;
  float _maximum = 1.0f;
  float _fillAmount = 0.0f;
  engine::Tween _showTween;
  engine::Tween _hideTween;
};

}  // namespace game
