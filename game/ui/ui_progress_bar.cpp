// SPDX-License-Identifier: MIT
#include "game/ui/ui_progress_bar.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_settings.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

// Turns an input value into a fill from 0 to 1, moves a marker along with it, and scales the
// display in and out. setProgressImmediately reads _minimum and _maximum, so both are set before
// it; changing them alone redraws nothing. show, hide and reset each begin by killing both tweens,
// so one scale animation runs at a time and the last call wins. With a holder set, hide keeps the
// object active until its tween completes.
void UIProgressBar::reflect(engine::TypeBuilder<UIProgressBar>& t) {
  t.field("_holder", &UIProgressBar::_holder)
      .field("_holderLocalScale", &UIProgressBar::_holderLocalScale)
      .field("_levelText", &UIProgressBar::_levelText)
      .field("progressLine", &UIProgressBar::progressLine)
      .color("fillColor", &UIProgressBar::fillColor)
      .field("_cursorImage", &UIProgressBar::_cursorImage)
      .field("_cursorMinAnchor", &UIProgressBar::_cursorMinAnchor)
      .field("_cursorMaxAnchor", &UIProgressBar::_cursorMaxAnchor)
      .field("_minimum", &UIProgressBar::_minimum)
      .field("_maximum", &UIProgressBar::_maximum)
      .field("_fillAmount", &UIProgressBar::_fillAmount)
      .operation("setMinimum", &UIProgressBar::setMinimum)
      .operation("setMaximum", &UIProgressBar::setMaximum)
      .operation("setProgressImmediately", &UIProgressBar::setProgressImmediately)
      .operation("show", &UIProgressBar::show)
      .operation("hide", &UIProgressBar::hide)
      .operation("reset", &UIProgressBar::reset);
}

void UIProgressBar::awake() { reset(); }

// Linear between the two anchors: with ends -200 and 200, a p of 0.75 puts the marker at -200 +
// 400 * 0.75 = 100.
void UIProgressBar::placeCursor(float p) {
  if (engine::Image* cursor = _cursorImage.get()) {
    if (auto* rect = cursor->gameObject().getComponent<engine::RectTransform>())
      rect->setAnchoredPosition({_cursorMinAnchor + (_cursorMaxAnchor - _cursorMinAnchor) * p, 0});
  }
}

void UIProgressBar::setProgressImmediately(float value) {
  engine::Image* line = progressLine.get();
  // Without a line the value is not stored either, so FillAmount and the marker stay as they were.
  if (!line) return;
  // inverseLerp clamps, and reads 0 when the two ends are equal (a character that starts on
  // the finish) instead of dividing by zero.
  float p = engine::inverseLerp(_minimum, _maximum, value);
  // The ends may run downwards: with minimum 80 and maximum 0, a value of 20 gives (20 - 80) / (0
  // - 80) = 0.75.
  _fillAmount = p;
  line->setFillAmount(p);
  placeCursor(p);
}

void UIProgressBar::stopTweens() {
  _showTween.kill();
  // A hide left running would reach its completion and switch off a bar that show has just brought
  // back.
  _hideTween.kill();
}

void UIProgressBar::show() {
  stopTweens();
  gameObject().setActive(true);
  if (engine::Text* level = _levelText.get()) {
    GameSettings* settings = ui_access::gameSettings();
    // The level shown is one past those passed: 4 passed reads "5", and missing settings read "1".
    level->setText(fmt::format("{0}", (settings ? settings->TotalLevelsPassed() : 0) + 1));
  }
  engine::Transform* holder = _holder.get();
  if (!holder) return;
  holder->setLocalScale({0, 0, 0});
  _showTween =
      engine::Tweens::scaleTo(*holder, _holderLocalScale, 0.5f).setEase(engine::Ease::OutBack);
}

void UIProgressBar::hide() {
  stopTweens();
  engine::Transform* holder = _holder.get();
  if (!holder) {
    gameObject().setActive(false);
    return;
  }
  // The bar or its holder may be destroyed during the half second of the tween, so the callback
  // holds references it can test.
  engine::Ref<UIProgressBar> self(this);
  engine::Ref<engine::Transform> holderRef(holder);
  _hideTween = engine::Tweens::scaleTo(*holder, 0.0f, 0.5f)
                   .setEase(engine::Ease::InBack)
                   .onComplete([self, holderRef] {
                     if (!self) return;
                     // Full size is restored as the object goes off, so the holder does not stay
                     // at scale zero.
                     if (holderRef) holderRef->setLocalScale(self->_holderLocalScale);
                     self->gameObject().setActive(false);
                   });
}

void UIProgressBar::reset() {
  stopTweens();
  _fillAmount = 0;
  if (engine::Image* line = progressLine.get()) {
    line->setColor(fillColor);
    line->setFillAmount(0);
  }
  // The marker rides the fill: a rewound bar with the marker left at the far end would
  // show the last run's finish for the new run's first frame.
  placeCursor(0);
  // A tween killed midway leaves a partial scale behind; this undoes it without changing whether
  // the object is active.
  if (engine::Transform* holder = _holder.get()) holder->setLocalScale(_holderLocalScale);
}

}  // namespace game
