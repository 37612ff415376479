// SPDX-License-Identifier: MIT
// The screen after a finished level: a title and emoji chosen by the hoops brought to the
// finish, a plain claim of a fixed reward, a bonus claim worth three times as much after a
// rewarded advert, and the gift meter. A claim moves on to the next level.
#pragma once

#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class UICash;
class UIEndLevelGift;

class UIEndLevelMenu : public UIBaseMenu {
  HR_COMPONENT(UIEndLevelMenu)

 public:
  static constexpr int kBonusFactor = 3;

  UIEndLevelMenu() { _menuType = UIManager::MenuType::EndLevelMenu; }

  ::game::UICash* UICash() const { return _uiCash.get(); }
  ::game::UIEndLevelGift* UIEndLevelGift() const { return _uiEndLevelGift.get(); }

  void selectEmoji(int hoopsCount);

  void initializeVirtual() override;
  void destroyVirtual() override;
  void show() override;
  void hide() override;
  void reset() override;

 private:
  void onClaimButtonClicked();
  void onClaimBonusButtonClicked();
  void onRewardedVideo(bool success);
  void setClaimButtonsShown(bool shown);
  // Pays what `label` shows, flying coins from `from`, then loads the next level.
  void claim(engine::Button& from, const engine::Text* label);

  float _nextLevelDelay = 2.0f;
  engine::Ref<::game::UICash> _uiCash;
  engine::Ref<::game::UIEndLevelGift> _uiEndLevelGift;
  engine::Ref<engine::Text> _textLabel;
  int _diamondsToSpawnMax = 1;
  engine::Ref<engine::Button> _claimButton;
  int _claimButtonDiamondsCount = 15;
  engine::Ref<engine::Text> _claimButtonLabel;
  engine::Ref<engine::Button> _claimBonusButton;
  engine::Ref<engine::Text> _claimBonusButtonLabel;
  int _hoopsToSuperCool = 3;
  engine::Ref<engine::Image> _emojiHolder;
  // The emoji faces are drawn as images under the holder; the chosen one is switched on.
  std::vector<engine::Ref<engine::Image>> _goodEmojiArray;
  std::vector<engine::Ref<engine::Image>> _badEmojiArray;

  engine::EventToken _claimToken;
  engine::EventToken _bonusToken;
  // One claim per level: a second tap during the delay must not pay again.
  bool _claimed = false;
  engine::Tween _nextLevelCall;
};

}  // namespace game
