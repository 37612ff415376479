// SPDX-License-Identifier: MIT
#include "game/ui/ui_end_level_menu.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_end_level_meters.hpp"
#include "game/ui/ui_end_level_rewards.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

// Runs the screen shown after a level, from the emoji to the jump to the next level. Showing the
// menu re-arms the claim, steps the gift meter and writes both rewards on their labels. A click on
// either button hides the pair; the plain one pays directly, while the bonus one waits for a
// rewarded advert and brings both back if that fails. Both paths end in claim, which reads the
// reward back from the label, pays it and schedules the next level. The flag _claimed ties them
// together, so one show leads to one payment.
void UIEndLevelMenu::reflect(engine::TypeBuilder<UIEndLevelMenu>& t) {
  t.base<UIBaseMenu>()
      .field("_nextLevelDelay", &UIEndLevelMenu::_nextLevelDelay)
      .field("_uiCash", &UIEndLevelMenu::_uiCash)
      .field("_uiEndLevelGift", &UIEndLevelMenu::_uiEndLevelGift)
      .field("_textLabel", &UIEndLevelMenu::_textLabel)
      .field("_diamondsToSpawnMax", &UIEndLevelMenu::_diamondsToSpawnMax)
      .field("_claimButton", &UIEndLevelMenu::_claimButton)
      .field("_claimButtonDiamondsCount", &UIEndLevelMenu::_claimButtonDiamondsCount)
      .field("_claimButtonLabel", &UIEndLevelMenu::_claimButtonLabel)
      .field("_claimBonusButton", &UIEndLevelMenu::_claimBonusButton)
      .field("_claimBonusButtonLabel", &UIEndLevelMenu::_claimBonusButtonLabel)
      .field("_hoopsToSuperCool", &UIEndLevelMenu::_hoopsToSuperCool)
      .field("_emojiHolder", &UIEndLevelMenu::_emojiHolder)
      .field("_goodEmojiArray", &UIEndLevelMenu::_goodEmojiArray)
      .field("_badEmojiArray", &UIEndLevelMenu::_badEmojiArray)
      .operation("selectEmoji", &UIEndLevelMenu::selectEmoji);
}

void UIEndLevelMenu::initializeVirtual() {
  // The gift holds no cash display of its own. Handing it this one lets its coins fly to the same
  // counter as the claim's.
  if (_uiEndLevelGift) _uiEndLevelGift->setCashTarget(_uiCash.get());
  if (_claimButton)
    _claimToken = _claimButton->onClick().add(*this, &UIEndLevelMenu::onClaimButtonClicked);
  if (_claimBonusButton)
    _bonusToken =
        _claimBonusButton->onClick().add(*this, &UIEndLevelMenu::onClaimBonusButtonClicked);
}

void UIEndLevelMenu::destroyVirtual() {
  if (_claimButton && _claimToken) _claimButton->onClick().remove(_claimToken);
  if (_claimBonusButton && _bonusToken) _claimBonusButton->onClick().remove(_bonusToken);
  // Cleared tokens make a second destroy skip the removal above.
  _claimToken = {};
  _bonusToken = {};
  // A claim may still be waiting out its delay. Killing the call keeps it from loading a level
  // after the menu is gone.
  _nextLevelCall.kill();
}

void UIEndLevelMenu::selectEmoji(int hoopsCount) {
  // The limit itself does not count as good: with the default of 3, 3 hoops read "NICE WORK" and 4
  // read "SUPER COOL".
  const bool good = hoopsCount > _hoopsToSuperCool;
  if (_textLabel) _textLabel->setText(good ? "SUPER COOL" : "NICE WORK");
  std::vector<engine::Ref<engine::Image>>& pool = good ? _goodEmojiArray : _badEmojiArray;
  engine::Image* chosen = nullptr;
  if (!pool.empty()) chosen = pool[engine::Random::range(0, static_cast<int>(pool.size()))].get();
  // Both lists are walked, so an emoji left on by an earlier call goes off even when it belongs to
  // the other list. If the chosen list is empty, chosen is null and all the emojis go off.
  for (auto* list : {&_goodEmojiArray, &_badEmojiArray}) {
    for (engine::Ref<engine::Image>& image : *list) {
      if (image) image->gameObject().setActive(image.get() == chosen);
    }
  }
}

void UIEndLevelMenu::show() {
  UIBaseMenu::show();
  _claimed = false;
  if (_uiCash) _uiCash->show();
  if (_uiEndLevelGift) {
    _uiEndLevelGift->show();
    // Each call moves the stored percent on by one step, so it belongs here, once per show, and
    // not in a refresh that may run more often.
    _uiEndLevelGift->updateSilhouette();
  }
  // These texts are more than display: claim parses them to find the amount to pay, so they must
  // stay bare numbers. With the default count of 15 the labels read "15" and "45".
  if (_claimButtonLabel) _claimButtonLabel->setText(std::to_string(_claimButtonDiamondsCount));
  if (_claimBonusButtonLabel)
    _claimBonusButtonLabel->setText(std::to_string(kBonusFactor * _claimButtonDiamondsCount));
  setClaimButtonsShown(true);
}

void UIEndLevelMenu::hide() {
  UIBaseMenu::hide();
  if (_uiCash) _uiCash->hide();
  if (_uiEndLevelGift) _uiEndLevelGift->hide();
  if (_claimButton) _claimButton->gameObject().setActive(false);
}

void UIEndLevelMenu::reset() {
  if (_uiCash) _uiCash->reset();
}

void UIEndLevelMenu::setClaimButtonsShown(bool shown) {
  for (engine::Button* button : {_claimButton.get(), _claimBonusButton.get()}) {
    if (!button) continue;
    button->setInteractable(shown);
    button->gameObject().setActive(shown);
  }
}

void UIEndLevelMenu::onClaimButtonClicked() {
  // The button is needed as well as its click, because claim takes the coins' starting point from
  // it.
  if (_claimed || !_claimButton) return;
  setClaimButtonsShown(false);
  claim(*_claimButton, _claimButtonLabel.get());
}

void UIEndLevelMenu::onClaimBonusButtonClicked() {
  if (_claimed) return;
  // The buttons go before the advert is asked for. With no advert manager the answer false comes
  // back inside the call below, and onRewardedVideo then shows them again; the other order would
  // leave them hidden.
  setClaimButtonsShown(false);
  engine::Ref<UIEndLevelMenu> self(this);
  ui_access::showRewarded(ADManager::ADRewardedLocations::LevelEndedClaimButton,
                          [self](bool success) {
                            if (self) self->onRewardedVideo(success);
                          });
}

void UIEndLevelMenu::onRewardedVideo(bool success) {
  // _claimed is still false at this point, so after a failed advert the player can take the plain
  // reward or try the bonus again.
  if (!success || !_claimBonusButton) {
    setClaimButtonsShown(true);
    return;
  }
  claim(*_claimBonusButton, _claimBonusButtonLabel.get());
}

void UIEndLevelMenu::claim(engine::Button& from, const engine::Text* label) {
  // Set before anything is paid, so that a further click finds the claim already taken.
  _claimed = true;
  // The reward is what the player was shown; an unreadable label pays the plain reward.
  int reward = _claimButtonDiamondsCount;
  if (label) {
    const std::string& s = label->text();
    int parsed = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // Both tests are needed. "45x" parses as 45 without an error but stops short of the end, and a
    // number too large for an int reports an error; either way the plain count stays.
    if (ec == std::errc{} && end == s.data() + s.size()) reward = parsed;
  }
  // The two parts add up to the reward. A bonus of 45 with the default cap of 1 flies 1 coin and
  // adds 44 at once; a cap of 10 gives 10 and 35.
  const end_level::ClaimSplit split = end_level::splitClaim(reward, _diamondsToSpawnMax);
  if (_uiCash) {
    engine::RectTransform* rect = from.getComponent<engine::RectTransform>();
    const engine::Vector2 origin = rect ? rect->screenPosition() : engine::Vector2{};
    if (split.coins > 0) _uiCash->spawnCashScreen(origin, split.coins, 1);
    if (split.atOnce > 0) _uiCash->addCash(split.atOnce);
  }
  game_sounds::play(game_sounds::Claim);
  _nextLevelCall = engine::Tweens::delayedCall(
      *this, _nextLevelDelay, [] { ui_access::nextLevel(); }, true);
}

}  // namespace game
