// SPDX-License-Identifier: MIT
// The shop's parts: one skin of the panel (locked or unlocked, selected or not, its state
// kept in the store) and the button that unlocks a random locked skin at a price that rises
// with every skin already unlocked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "game/utility/utils.hpp"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game {

class UICash;

namespace shop {

// Skins are numbered 0 to kSkinCount - 1; skin 0 is always unlocked.
inline constexpr int kSkinCount = 6;
// "ModelSkin_{0}" for a skin.
std::string skinKey(int index);
inline constexpr const char* kSelectedKey = "ModelSkinSelected";
// The skins the store holds as unlocked (skin 0 only once the panel has written its key).
int unlockedCount();

// The skin a random unlock takes, among the `locked` ones, drawn with `rng(min, maxExclusive)`:
// the first of a shuffle. None when nothing is locked.
template <class Rng>
std::optional<int> drawLocked(const std::vector<int>& locked, Rng& rng);

}  // namespace shop

class UIShopPanelSkinItem : public engine::Component {
  HR_COMPONENT(UIShopPanelSkinItem)

 public:
  bool Unlocked() const { return _unlocked; }
  bool Selected() const { return _selected; }
  int Index() const { return _itemIndex; }
  const engine::PrefabRef& ModelVisualPrefab() const { return _modelVisualPrefab; }
  engine::Event<UIShopPanelSkinItem*>& SelectedEvent() { return _selectedEvent; }

  // A locked item ignores this. Selecting stores the choice and raises SelectedEvent, even
  // for the item already selected; deselecting raises nothing.
  void changeSelectedState(bool selected);
  // Stores the lock state ("ModelSkin_{0}") and shows its icon.
  void changeLockedUnlockedState(bool unlocked);

 protected:
  void awake() override;
  // Each time the shop opens, the store says again which item is selected.
  void onEnable() override;
  void onDestroy() override;

 private:
  void onClick();
  void setBorder(bool selected);

  engine::Ref<engine::Button> _panelButton;
  engine::AssetRef<engine::Sprite> _selectedBorderSprite;
  engine::AssetRef<engine::Sprite> _notSelectedBorderSprite;
  engine::Ref<engine::Image> _lockedIconHolder;
  engine::Ref<engine::Image> _unlockedIconHolder;
  engine::PrefabRef _modelVisualPrefab;
  engine::Event<UIShopPanelSkinItem*> _selectedEvent;
  bool _selected = false;
  bool _unlocked = false;
  int _itemIndex = 0;

  engine::EventToken _clickToken;
};

class UIShopUnlockButton : public engine::Component {
  HR_COMPONENT(UIShopUnlockButton)

 public:
  bool CanUnlockItem() const;
  int CashToUnlock() const { return _cashToUnlock; }
  engine::Event<>& ButtonClickEvent() { return _buttonClickEvent; }
  engine::Button* button() const { return _button.get(); }

  // The price for the skins unlocked so far, and whether the cash on display reaches it;
  // with every skin unlocked the button goes away.
  void updateButtonState();
  // After an unlock: takes the price (takeCash) and moves on to the next one.
  void unlockItem(bool takeCash);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  engine::Ref<UICash> _uiCash;
  engine::Ref<engine::Button> _button;
  engine::AssetRef<engine::Sprite> _unlockButtonSpriteOn;
  engine::AssetRef<engine::Sprite> _unlockButtonSpriteOff;
  engine::Ref<engine::Text> _cashAmountText;
  std::vector<int> _unlockCashAmount;
  engine::Event<> _buttonClickEvent;
  int _cashToUnlock = 0;

  engine::EventToken _clickToken;
};

template <class Rng>
std::optional<int> shop::drawLocked(const std::vector<int>& locked, Rng& rng) {
  for (int index : shuffle(locked, rng)) return index;
  return std::nullopt;
}

}  // namespace game
