// SPDX-License-Identifier: MIT
#include "game/ui/ui_fever_mode.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/player/player_fever_mode.hpp"

namespace game {

// Shows how close the player is to fever mode and then how much of it is left. updateHoopsCount
// opens the display when the remaining hoops reach the hint limit and then keeps the number
// current; activateFever swaps the hint for a draining meter and hides the display at the end.
// manualInitialization has to come first, since without the fever settings hoop updates are
// ignored.
void UIFeverMode::reflect(engine::TypeBuilder<UIFeverMode>& t) {
  t.field("_filledImage", &UIFeverMode::_filledImage)
      .field("_hoopsToShowHint", &UIFeverMode::_hoopsToShowHint)
      .field("_hintString", &UIFeverMode::_hintString)
      .field("_hintLabel", &UIFeverMode::_hintLabel)
      .operation("updateHoopsCount", &UIFeverMode::updateHoopsCount)
      .operation("activateFever", &UIFeverMode::activateFever)
      .operation("show", &UIFeverMode::show)
      .operation("hide", &UIFeverMode::hide)
      .operation("reset", &UIFeverMode::reset);
}

void UIFeverMode::awake() {
  if (engine::Image* meter = _filledImage.get()) meter->setFillAmount(1);
  if (engine::Text* hint = _hintLabel.get()) {
    // Grows the hint to 1.25 in half a second and back again, without end, until it is paused or
    // killed.
    _hintTween = engine::Tweens::scaleTo(hint->gameObject().transform(), 1.25f, 0.5f)
                     .setLoops(-1, engine::LoopType::Yoyo);
  }
}

void UIFeverMode::onDestroy() {
  _hintTween.kill();
  _feverTween.kill();
}

void UIFeverMode::manualInitialization(PlayerFeverMode* feverMode) { _playerFeverMode = feverMode; }

void UIFeverMode::updateHoopsCount(int hoopsCount) {
  PlayerFeverMode* fever = _playerFeverMode.get();
  if (!fever) return;
  int remaining = fever->FeverModeHoopsCount() - hoopsCount;
  // Opens the display at one exact count. If fever needs 10 hoops and the limit is 3, the 7th hoop
  // opens it, the 8th and 9th change just the number, and the 10th leaves the text alone.
  if (remaining == _hoopsToShowHint) {
    // Comes before show because a drain still running would hide the display again when it
    // completes.
    reset();
    show();
    if (engine::Text* hint = _hintLabel.get()) hint->gameObject().setActive(true);
    // Created in awake, which the show above may have just run.
    _hintTween.play();
  }
  if (remaining >= 1 && remaining <= _hoopsToShowHint) {
    if (engine::Text* hint = _hintLabel.get())
      hint->setText(fmt::format("{0} {1}", remaining, _hintString));
  }
}

void UIFeverMode::activateFever(float duration) {
  if (engine::Text* hint = _hintLabel.get()) hint->gameObject().setActive(false);
  // An earlier drain must not reach its end and hide the display in the middle of the new fever.
  _feverTween.kill();
  engine::Ref<UIFeverMode> self(this);
  auto done = [self] {
    if (self) self->hide();
  };
  engine::Image* meter = _filledImage.get();
  // Without a meter the display still goes when fever time is up.
  _feverTween = meter ? engine::UiTweens::fillTo(*meter, 0.0f, duration)
                            .setEase(engine::Ease::Linear)
                            .onComplete(done)
                      : engine::Tweens::delayedCall(*this, duration, done);
}

void UIFeverMode::reset() {
  // The pulse is paused, not killed, because awake creates it once and updateHoopsCount plays it
  // again. The drain is built anew for each fever, so it can be killed.
  _hintTween.pause();
  _feverTween.kill();
  if (engine::Image* meter = _filledImage.get()) meter->setFillAmount(1);
}

void UIFeverMode::show() { gameObject().setActive(true); }

void UIFeverMode::hide() { gameObject().setActive(false); }

}  // namespace game
