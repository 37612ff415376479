// SPDX-License-Identifier: MIT
#include "game/ui/ui_shop_items.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/ui_cash.hpp"

namespace game {

namespace {

// Keeps the shop's skin state in the key-value store and mirrors it on screen. A skin item reads
// its lock flag and the selected index, writes changes back and raises an event when selected; the
// unlock button derives its price from the number of flags stored. The two classes do not call
// each other: the store is what they share, so a skin has to be stored as unlocked before the
// button is updated. With no store, reads give 0 and writes are dropped.
int storedInt(const std::string& key) {
  const engine::KeyValueStore* store = engine::KeyValueStore::current();
  return store ? store->getInt(key) : 0;
}

void storeInt(const std::string& key, int value) {
  if (engine::KeyValueStore* store = engine::KeyValueStore::current()) store->setInt(key, value);
}

void setActive(engine::Component* c, bool active) {
  if (c) c->gameObject().setActive(active);
}

}  // namespace

std::string shop::skinKey(int index) { return fmt::format("ModelSkin_{}", index); }

int shop::unlockedCount() {
  int n = 0;
  for (int i = 0; i < kSkinCount; ++i) n += storedInt(skinKey(i)) != 0 ? 1 : 0;
  return n;
}

// [SECTION] UIShopPanelSkinItem

void UIShopPanelSkinItem::reflect(engine::TypeBuilder<UIShopPanelSkinItem>& t) {
  t.field("_panelButton", &UIShopPanelSkinItem::_panelButton)
      .field("_selectedBorderSprite", &UIShopPanelSkinItem::_selectedBorderSprite)
      .field("_notSelectedBorderSprite", &UIShopPanelSkinItem::_notSelectedBorderSprite)
      .field("_lockedIconHolder", &UIShopPanelSkinItem::_lockedIconHolder)
      .field("_unlockedIconHolder", &UIShopPanelSkinItem::_unlockedIconHolder)
      .field("_modelVisualPrefab", &UIShopPanelSkinItem::_modelVisualPrefab)
      .operation("changeSelectedState", &UIShopPanelSkinItem::changeSelectedState)
      .operation("changeLockedUnlockedState", &UIShopPanelSkinItem::changeLockedUnlockedState);
}

void UIShopPanelSkinItem::awake() {
  if (_panelButton) _clickToken = _panelButton->onClick().add(*this, &UIShopPanelSkinItem::onClick);
  // The place among the siblings is the skin's number and so its store key. Reordering the items
  // in the panel would attach saved unlocks to other skins.
  _itemIndex = transform().siblingIndex();
  // Skin 0 needs no stored flag to count as unlocked. Applying the state on the next line also
  // writes its key, which is how unlockedCount() comes to include it.
  const bool unlocked = _itemIndex == 0 || storedInt(shop::skinKey(_itemIndex)) != 0;
  changeLockedUnlockedState(unlocked);
  // Has to follow the lock state: a locked item ignores selection, and the call above has just
  // drawn the unselected border.
  changeSelectedState(storedInt(shop::kSelectedKey) == _itemIndex);
}

void UIShopPanelSkinItem::onEnable() {
  // For the stored item this raises SelectedEvent again, which lets a listening menu rebuild a
  // preview it has cleared.
  changeSelectedState(storedInt(shop::kSelectedKey) == _itemIndex);
}

void UIShopPanelSkinItem::onDestroy() {
  if (_panelButton && _clickToken) _panelButton->onClick().remove(_clickToken);
  _clickToken = {};
}

void UIShopPanelSkinItem::onClick() {
  if (_unlocked) changeSelectedState(true);
}

void UIShopPanelSkinItem::setBorder(bool selected) {
  engine::Image* image = _panelButton ? _panelButton->getComponent<engine::Image>() : nullptr;
  const engine::AssetRef<engine::Sprite>& sprite =
      selected ? _selectedBorderSprite : _notSelectedBorderSprite;
  if (image && sprite) image->setSprite(sprite.shared());
}

void UIShopPanelSkinItem::changeLockedUnlockedState(bool unlocked) {
  _unlocked = unlocked;
  setActive(_lockedIconHolder.get(), !unlocked);
  setActive(_unlockedIconHolder.get(), unlocked);
  // Draws the unselected border without touching _selected, so a caller that wants the item
  // selected calls changeSelectedState() afterwards.
  setBorder(false);
  storeInt(shop::skinKey(_itemIndex), unlocked ? 1 : 0);
}

void UIShopPanelSkinItem::changeSelectedState(bool selected) {
  if (!_unlocked) return;
  _selected = selected;
  setActive(_lockedIconHolder.get(), false);
  setActive(_unlockedIconHolder.get(), true);
  setBorder(selected);
  if (!selected) return;
  // Stored before the event, so a listener reading the store finds the new choice. Deselecting
  // returns above without writing: when item 4 replaces item 2, the 4 is already stored by the
  // time item 2 is deselected, and must stay.
  storeInt(shop::kSelectedKey, _itemIndex);
  _selectedEvent.raise(this);
}

// [SECTION] UIShopUnlockButton

void UIShopUnlockButton::reflect(engine::TypeBuilder<UIShopUnlockButton>& t) {
  t.field("_uiCash", &UIShopUnlockButton::_uiCash)
      .field("_button", &UIShopUnlockButton::_button)
      .field("_unlockButtonSpriteOn", &UIShopUnlockButton::_unlockButtonSpriteOn)
      .field("_unlockButtonSpriteOff", &UIShopUnlockButton::_unlockButtonSpriteOff)
      .field("_cashAmountText", &UIShopUnlockButton::_cashAmountText)
      .field("_unlockCashAmount", &UIShopUnlockButton::_unlockCashAmount)
      .operation("updateButtonState", &UIShopUnlockButton::updateButtonState)
      .operation("unlockItem", &UIShopUnlockButton::unlockItem);
}

void UIShopUnlockButton::awake() {
  // A click is passed on as an event, and nothing is unlocked or paid here. The listener picks the
  // skin and then calls unlockItem().
  if (_button) _clickToken = _button->onClick().add(*this, [this] { _buttonClickEvent.raise(); });
  updateButtonState();
}

void UIShopUnlockButton::onDestroy() {
  if (_button && _clickToken) _button->onClick().remove(_clickToken);
  _clickToken = {};
}

// Compares with the price last set by updateButtonState(). Without a cash display the answer is
// false.
bool UIShopUnlockButton::CanUnlockItem() const {
  const UICash* cash = _uiCash.get();
  return cash && cash->CurrentCash() >= _cashToUnlock;
}

void UIShopUnlockButton::updateButtonState() {
  const int n = shop::unlockedCount();
  if (n >= shop::kSkinCount) {
    setActive(_button.get(), false);
    return;
  }
  if (n >= static_cast<int>(_unlockCashAmount.size())) {
    // A price list too short for the skins unlocked so far is the shop's configuration
    // error; a free unlock would be a worse one.
    engine::Log::error("{}: _unlockCashAmount has {} prices, none for {} skins unlocked",
                       gameObject().name(), _unlockCashAmount.size(), n);
    setActive(_button.get(), false);
    return;
  }
  // The count is the index of the next price: with 1 skin unlocked and prices 100, 200, 300 the
  // next one costs 200. The count reaches 5 before the last skin, so pricing all six takes six
  // entries.
  _cashToUnlock = _unlockCashAmount[static_cast<size_t>(n)];
  if (_cashAmountText) _cashAmountText->setText(fmt::format("{}", _cashToUnlock));
  engine::Button* button = _button.get();
  if (!button) return;
  const bool affordable = CanUnlockItem();
  button->setInteractable(affordable);
  const engine::AssetRef<engine::Sprite>& sprite =
      affordable ? _unlockButtonSpriteOn : _unlockButtonSpriteOff;
  engine::Image* image = button->getComponent<engine::Image>();
  if (image && sprite) image->setSprite(sprite.shared());
}

void UIShopUnlockButton::unlockItem(bool takeCash) {
  // The new skin is already stored as unlocked, but _cashToUnlock still holds the price it was
  // offered at. Updating first would charge the next price, 300 instead of 200 in a list of 100,
  // 200, 300.
  if (takeCash && _uiCash) _uiCash->takeCash(_cashToUnlock);
  updateButtonState();
}

}  // namespace game
