// SPDX-License-Identifier: MIT
#include "game/ui/ui_end_level_meters.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_end_level_rewards.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

namespace {

// Drives two percent meters that live in the key-value store and move on by one step per
// updateSilhouette call. Each call reads the stored percent, lets stepMeter work out the start,
// the end and the value to keep, animates the image and label, and writes the new value back
// without waiting for the animation. A full gift meter arms the open button, and a rewarded advert
// then decides whether coins are paid. A full silhouette meter moves the stored index on, so the
// next call shows another sprite. Without a store, reads give 0 and writes are dropped.
int storedInt(const char* key) {
  engine::KeyValueStore* store = engine::KeyValueStore::current();
  return store ? store->getInt(key) : 0;
}

void storeInt(const char* key, int value) {
  if (engine::KeyValueStore* store = engine::KeyValueStore::current()) store->setInt(key, value);
}

std::string percent(int value) { return std::to_string(value) + "%"; }

// Takes a null component so that callers can pass optional scene references straight from get().
void setActive(engine::Component* c, bool active) {
  if (c) c->gameObject().setActive(active);
}

}  // namespace

// [SECTION] UIEndLevelGift

void UIEndLevelGift::reflect(engine::TypeBuilder<UIEndLevelGift>& t) {
  t.field("_fillPercentDelta", &UIEndLevelGift::_fillPercentDelta)
      .field("_fillAnimationDuration", &UIEndLevelGift::_fillAnimationDuration)
      .field("_backgroundVisual", &UIEndLevelGift::_backgroundVisual)
      .field("_backgroundBorder", &UIEndLevelGift::_backgroundBorder)
      .field("_foregroundVisual", &UIEndLevelGift::_foregroundVisual)
      .field("_openGiftButton", &UIEndLevelGift::_openGiftButton)
      .field("_filledPercentLabel", &UIEndLevelGift::_filledPercentLabel)
      .field("_rvIcon", &UIEndLevelGift::_rvIcon)
      .field("_spawnCount", &UIEndLevelGift::_spawnCount)
      .field("_spawnedCashAmount", &UIEndLevelGift::_spawnedCashAmount)
      .field("_canOpenGift", &UIEndLevelGift::_canOpenGift);
}

void UIEndLevelGift::awake() {
  if (_openGiftButton)
    _openToken = _openGiftButton->onClick().add(*this, &UIEndLevelGift::onOpenGiftButtonClicked);
  // The icon stays dark until updateSilhouette finds the meter full.
  if (_rvIcon) _rvIcon->setActive(false);
}

void UIEndLevelGift::onDestroy() {
  if (_openGiftButton && _openToken) _openGiftButton->onClick().remove(_openToken);
  _openToken = {};
  // Both tweens write to the image and label over time, so they must not outlive this component.
  _fillTween.kill();
  _countTween.kill();
}

void UIEndLevelGift::setCashTarget(UICash* cash) { _cashTarget = engine::Ref<UICash>(cash); }

void UIEndLevelGift::show() {
  // Undoes what an opened gift left behind: after a paid advert the button is still disabled and
  // the visuals are still hidden.
  if (_openGiftButton) _openGiftButton->setInteractable(true);
  setVisualsShown(true);
  gameObject().setActive(true);
}

void UIEndLevelGift::hide() { gameObject().setActive(false); }

void UIEndLevelGift::setVisualsShown(bool shown) {
  setActive(_filledPercentLabel.get(), shown);
  setActive(_backgroundVisual.get(), shown);
  setActive(_backgroundBorder.get(), shown);
  setActive(_foregroundVisual.get(), shown);
}

void UIEndLevelGift::updateSilhouette() {
  // Withdraws an offer left from the level before; it is made again below if this step fills the
  // meter.
  _canOpenGift = false;
  if (_rvIcon) _rvIcon->setActive(false);
  // A tween from an earlier call would go on writing its old values over the ones set below.
  _fillTween.kill();
  _countTween.kill();
  // With the default step of 25, a stored 50 fills from 50 to 75 and keeps 75. A stored 75 fills
  // to 100, counts as full and keeps 0, so from an empty store every fourth call offers a gift.
  const end_level::MeterStep step = end_level::stepMeter(storedInt(kFilledKey), _fillPercentDelta);
  if (_foregroundVisual) {
    // The image takes its fill as a fraction from 0 to 1, while the meter counts in percent: 75
    // becomes 0.75.
    _foregroundVisual->setFillAmount(static_cast<float>(step.from) / 100.0f);
    _fillTween = engine::UiTweens::fillTo(*_foregroundVisual, static_cast<float>(step.to) / 100.0f,
                                          _fillAnimationDuration);
  }
  if (_filledPercentLabel) _filledPercentLabel->setText(percent(step.from));
  // Written at once: a gift shown and not opened is gone on the next level.
  storeInt(kFilledKey, step.stored);
  if (step.full) {
    if (_rvIcon) _rvIcon->setActive(true);
    // Replaces the percent written above. The counter is not started in this case, because it
    // would write numbers over the invitation.
    if (_filledPercentLabel) _filledPercentLabel->setText("Tap to Open GIFT");
    _canOpenGift = true;
  } else if (_filledPercentLabel) {
    _countTween = engine::UiTweens::counterTo(*_filledPercentLabel, step.from, step.to,
                                              _fillAnimationDuration, "%", false);
  }
}

void UIEndLevelGift::onOpenGiftButtonClicked() {
  // show leaves the button clickable at any percent, so this flag is what holds back a tap on a
  // meter that is not full.
  if (!_canOpenGift) return;
  // Until the advert answers: a second tap must not ask for a second one.
  _canOpenGift = false;
  if (_openGiftButton) _openGiftButton->setInteractable(false);
  setVisualsShown(false);
  if (_rvIcon) _rvIcon->setActive(false);
  // The advert may answer after this component is gone, so the callback holds a Ref and tests it
  // before use. The state above is changed first because the answer can also come before
  // showRewarded returns.
  engine::Ref<UIEndLevelGift> self(this);
  ui_access::showRewarded(ADManager::ADRewardedLocations::LevelEndedGiftButton,
                          [self](bool success) {
                            if (self) self->onRewardedVideo(success);
                          });
}

void UIEndLevelGift::onRewardedVideo(bool success) {
  // Puts back the state from before the tap, so the same gift can be tried again. The stored
  // percent was reset when the meter filled and is not touched here.
  if (!success) {
    _canOpenGift = true;
    if (_openGiftButton) _openGiftButton->setInteractable(true);
    setVisualsShown(true);
    if (_rvIcon) _rvIcon->setActive(true);
    return;
  }
  // After success _canOpenGift stays false and the visuals stay hidden, so the gift pays once; the
  // next show brings the visuals back. With no cash target, nothing is paid.
  if (UICash* cash = _cashTarget.get()) {
    engine::RectTransform* rect = getComponent<engine::RectTransform>();
    cash->spawnCashScreen(rect ? rect->screenPosition() : engine::Vector2{}, _spawnCount,
                          _spawnedCashAmount);
  }
}

// [SECTION] UIPlayerSilhouettes

void UIPlayerSilhouettes::reflect(engine::TypeBuilder<UIPlayerSilhouettes>& t) {
  t.field("_fillPercentDelta", &UIPlayerSilhouettes::_fillPercentDelta)
      .field("_fillAnimationDuration", &UIPlayerSilhouettes::_fillAnimationDuration)
      .field("_backgroundSilhouette", &UIPlayerSilhouettes::_backgroundSilhouette)
      .field("_foregroundSilhouette", &UIPlayerSilhouettes::_foregroundSilhouette)
      .field("_silhouetteSprites", &UIPlayerSilhouettes::_silhouetteSprites)
      .field("_filledPercentLabel", &UIPlayerSilhouettes::_filledPercentLabel)
      .field("_randomModel", &UIPlayerSilhouettes::_randomModel)
      .operation("updateSilhouette", &UIPlayerSilhouettes::updateSilhouette);
}

void UIPlayerSilhouettes::show() { gameObject().setActive(true); }
void UIPlayerSilhouettes::hide() { gameObject().setActive(false); }

int UIPlayerSilhouettes::silhouetteIndex() const {
  // A new number is drawn on each call, so a caller that needs the same model twice must keep the
  // result.
  if (_randomModel) return engine::Random::range(0, 100);
  // The raw stored value, not wrapped to the number of sprites: with 4 sprites it can be 4, which
  // updateSilhouette reads as 0.
  return storedInt(kIndexKey);
}

void UIPlayerSilhouettes::updateSilhouette() {
  const int count = static_cast<int>(_silhouetteSprites.size());
  // A damaged negative index still names a silhouette.
  int k = 0;
  // In C++ the remainder of a negative number is not positive, hence the second step. With 4
  // sprites, -1 gives -1, then 3, then 3; an index of 4 wraps to 0. The test on count also keeps
  // the division from dividing by zero.
  if (count > 0) k = ((storedInt(kIndexKey) % count) + count) % count;
  if (count > 0 && _silhouetteSprites[static_cast<size_t>(k)]) {
    // Both images get the same sprite and size, so that the filling one lies exactly over the
    // background.
    for (engine::Image* image : {_backgroundSilhouette.get(), _foregroundSilhouette.get()}) {
      if (!image) continue;
      image->setSprite(_silhouetteSprites[static_cast<size_t>(k)].shared());
      // Has to follow setSprite, since the native size is taken from the sprite now on the image.
      image->setNativeSize();
    }
  }
  _fillTween.kill();
  _countTween.kill();
  const end_level::MeterStep step = end_level::stepMeter(storedInt(kFilledKey), _fillPercentDelta);
  if (_foregroundSilhouette) {
    _foregroundSilhouette->setFillAmount(static_cast<float>(step.from) / 100.0f);
    _fillTween = engine::UiTweens::fillTo(
        *_foregroundSilhouette, static_cast<float>(step.to) / 100.0f, _fillAnimationDuration);
  }
  if (_filledPercentLabel) {
    _filledPercentLabel->setText(percent(step.from));
    // Unlike the gift's label, this one counts up on a full meter too, ending at 100%.
    _countTween = engine::UiTweens::counterTo(*_filledPercentLabel, step.from, step.to,
                                              _fillAnimationDuration, "%", false);
  }
  storeInt(kFilledKey, step.stored);
  // The silhouette that has just filled stays on screen; the new index takes effect on the next
  // call. Storing k + 1 instead of raising the old value also replaces a damaged index with a
  // small one.
  if (step.full) storeInt(kIndexKey, k + 1);
}

}  // namespace game
