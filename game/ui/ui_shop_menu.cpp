// SPDX-License-Identifier: MIT
#include "game/ui/ui_shop_menu.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/ad_manager.hpp"
#include "game/flow/game_controller.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_game_access.hpp"
#include "game/ui/ui_shop_items.hpp"
#include "game/utility/utils.hpp"

namespace game {

// Runs the shop screen, tying the skin items, the unlock button, the rewarded advert and a model
// preview together through events. Picking an item deselects the others and builds its model under
// the preview holder; a paid unlock draws a locked item and selects it, so it takes the same
// route. The advert pays cash, not a skin. The player's own model changes when the shop is closed
// with its button. Showing the menu also turns off the fog and the advert banner, which are shared
// with the game, and a flag makes hiding restore them once per visit.
void UIShopMenu::reflect(engine::TypeBuilder<UIShopMenu>& t) {
  t.base<UIBaseMenu>()
      .field("_uiCash", &UIShopMenu::_uiCash)
      .field("_closeButton", &UIShopMenu::_closeButton)
      .field("_randomUnlockButton", &UIShopMenu::_randomUnlockButton)
      .field("_unlockRWButton", &UIShopMenu::_unlockRWButton)
      .field("_unlockRWButtonCost", &UIShopMenu::_unlockRWButtonCost)
      .field("_unlockRWButtonText", &UIShopMenu::_unlockRWButtonText)
      .field("_modelVisualHolder", &UIShopMenu::_modelVisualHolder)
      .field("_modelVisualLocalPosition", &UIShopMenu::_modelVisualLocalPosition)
      .field("_modelVisualLocalRotation", &UIShopMenu::_modelVisualLocalRotation)
      .field("_panelItemsHolder", &UIShopMenu::_panelItemsHolder)
      .field("_lockedSelectorsHint", &UIShopMenu::_lockedSelectorsHint)
      .field("_selectedPs", &UIShopMenu::_selectedPs)
      .field("_currentSelectedItem", &UIShopMenu::_currentSelectedItem)
      .field("_previewCamera", &UIShopMenu::_previewCamera)
      .field("_previewStage", &UIShopMenu::_previewStage)
      .operation("showLockedSelectorsHint", &UIShopMenu::showLockedSelectorsHint);
}

void UIShopMenu::initializeVirtual() {
  if (_lockedSelectorsHint) _lockedSelectorsHint->gameObject().setActive(false);
  if (_closeButton)
    _closeToken = _closeButton->onClick().add(*this, &UIShopMenu::onCloseButtonClicked);
  if (_randomUnlockButton)
    _unlockToken =
        _randomUnlockButton->ButtonClickEvent().add(*this, &UIShopMenu::onRandomUnlockClicked);
  if (_unlockRWButtonText) _unlockRWButtonText->setText(fmt::format("+{}", _unlockRWButtonCost));
  if (_unlockRWButton)
    _advertToken = _unlockRWButton->onClick().add(*this, &UIShopMenu::onAdvertUnlockClicked);
  _skinItems.clear();
  _itemTokens.clear();
  if (_panelItemsHolder) {
    for (UIShopPanelSkinItem* item :
         _panelItemsHolder->gameObject().getComponentsInChildren<UIShopPanelSkinItem>(false)) {
      // Items and tokens are added in step, so entry i of one list belongs to entry i of the
      // other; destroyVirtual() relies on that.
      _skinItems.emplace_back(item);
      _itemTokens.push_back(item->SelectedEvent().add(*this, &UIShopMenu::onItemSelected));
    }
  }
  _gameController = GameController::Instance();
}

void UIShopMenu::destroyVirtual() {
  if (_closeButton && _closeToken) _closeButton->onClick().remove(_closeToken);
  if (_randomUnlockButton && _unlockToken)
    _randomUnlockButton->ButtonClickEvent().remove(_unlockToken);
  if (_unlockRWButton && _advertToken) _unlockRWButton->onClick().remove(_advertToken);
  for (size_t i = 0; i < _skinItems.size() && i < _itemTokens.size(); ++i) {
    if (_skinItems[i]) _skinItems[i]->SelectedEvent().remove(_itemTokens[i]);
  }
  _closeToken = _unlockToken = _advertToken = {};
  _itemTokens.clear();
  _hintCall.kill();
}

void UIShopMenu::show() {
  UIBaseMenu::show();
  // Runs once per visit. A second show() without a hide() would otherwise record the fog as off,
  // which is this menu's own doing, and hide() would then leave it off.
  if (!_onScreen) {
    _onScreen = true;
    _fogBefore = engine::RenderSettings::fog();
    if (GameController* c = _gameController.get(); c && c->ADManagerObject())
      c->ADManagerObject()->hideBanner();
  }
  turnPreviewToSun();
  if (_previewCamera) _previewCamera->setEnabled(true);
  if (_uiCash) _uiCash->show();
  if (_randomUnlockButton) _randomUnlockButton->updateButtonState();
  engine::RenderSettings::setFog(false);
}

void UIShopMenu::hide() {
  UIBaseMenu::hide();
  if (_previewCamera) _previewCamera->setEnabled(false);
  if (_uiCash) _uiCash->hide();
  // A hide() with no show() before it stops here, so it neither brings up the banner nor applies a
  // fog value that was not recorded.
  if (!_onScreen) return;
  _onScreen = false;
  if (GameController* c = _gameController.get(); c && c->ADManagerObject())
    c->ADManagerObject()->showBanner();
  engine::RenderSettings::setFog(_fogBefore);
}

void UIShopMenu::reset() {
  if (_uiCash) _uiCash->reset();
  // The selection itself is kept. When the items are enabled again, the stored one raises its
  // event and onItemSelected() rebuilds the model.
  clearPreview();
}

void UIShopMenu::turnPreviewToSun() {
  const engine::Light* sun = engine::RenderSettings::sun();
  if (!_previewStage || !sun || !sun->isActiveAndEnabled()) return;
  const engine::Vector3 d = sun->direction();
  // A sun straight overhead gives no way to turn: the stage keeps its angle.
  if (d.x * d.x + d.z * d.z < 1e-6f) return;
  // Turns about the vertical axis alone, to the horizontal heading of the light: a direction of
  // (1, -1, 0) gives atan2(1, 0), which is 90 degrees, and (0, -1, 1) gives 0.
  _previewStage->setRotation(engine::euler({0, glm::degrees(std::atan2(d.x, d.z)), 0}));
}

void UIShopMenu::clearPreview() {
  if (!_modelVisualHolder) return;
  for (size_t i = 0; i < _modelVisualHolder->childCount(); ++i) {
    engine::destroy(&_modelVisualHolder->getChild(i)->gameObject());
  }
}

void UIShopMenu::onCloseButtonClicked() {
  Player* player = engine::SceneManager::findObjectOfType<Player>();
  // Until now a choice has changed the preview and the store; the main player gets the model here.
  if (player && player->IsMainPlayer) player->changePlayerModel(_currentSelectedItem);
  ui_access::haptic(engine::HapticPattern::Selection);
  if (UIManager* manager = uiManager()) manager->showMenu(UIManager::MenuType::MainMenu, true);
}

void UIShopMenu::onRandomUnlockClicked() {
  UIShopUnlockButton* button = _randomUnlockButton.get();
  // The button's look dates from its last update, so the cash is compared with the price again at
  // the click.
  if (!button || !button->CanUnlockItem()) return;
  ui_access::haptic(engine::HapticPattern::Selection);
  std::vector<int> locked;
  for (size_t i = 0; i < _skinItems.size(); ++i) {
    // These are positions in _skinItems, because the pick is used to index that same list. With
    // the first and third of six unlocked, locked holds 1, 3, 4, 5.
    if (_skinItems[i] && !_skinItems[i]->Unlocked()) locked.push_back(static_cast<int>(i));
  }
  // The shared generator rather than a fresh one seeded from the clock: a seeded run, and a
  // recorded session, unlock the same skins again.
  auto rng = [](int lo, int hi) { return engine::Random::range(lo, hi); };
  const std::optional<int> pick = shop::drawLocked(locked, rng);
  // With nothing locked there is no pick, and returning here leaves the cash untouched.
  if (!pick) return;
  engine::Ref<UIShopPanelSkinItem> item = _skinItems[static_cast<size_t>(*pick)];
  // The order of these three calls matters. A locked item ignores selection, so it is unlocked
  // first; selecting then runs onItemSelected(), which shows the model. Payment comes last,
  // because unlockItem() works out the next price from the flags stored by then.
  item->changeLockedUnlockedState(true);
  item->changeSelectedState(true);
  if (_randomUnlockButton) _randomUnlockButton->unlockItem(true);
}

void UIShopMenu::onAdvertUnlockClicked() {
  ui_access::haptic(engine::HapticPattern::Selection);
  // The advert may answer after the menu is gone, so the callback holds a Ref and tests it instead
  // of using this.
  engine::Ref<UIShopMenu> self(this);
  ui_access::showRewarded(ADManager::ADRewardedLocations::ShopMenuSkinUnlock, [self](bool success) {
    if (!success || !self || !self->_uiCash) return;
    // The coins start from the button's place on screen, or from (0, 0) when there is no rect to
    // ask.
    engine::Vector2 from{0, 0};
    if (self->_unlockRWButton) {
      if (auto* rect = self->_unlockRWButton->getComponent<engine::RectTransform>())
        from = rect->screenPosition();
    }
    // Coins of 2: an odd promise pays one less than it says.
    self->_uiCash->spawnCashScreen(from, self->_unlockRWButtonCost / 2, 2);
  });
}

void UIShopMenu::onItemSelected(UIShopPanelSkinItem* item) {
  if (!item) return;
  clearPreview();
  for (const engine::Ref<UIShopPanelSkinItem>& other : _skinItems) {
    // Deselecting raises no event, so this loop does not lead back into onItemSelected().
    if (other && other.get() != item) other->changeSelectedState(false);
  }
  _currentSelectedItem = item->Index();
  if (_selectedPs) _selectedPs->play();
  ui_access::haptic(engine::HapticPattern::Selection);
  // An item without a prefab is still selected; the preview just stays empty.
  if (!_modelVisualHolder || !item->ModelVisualPrefab()) return;
  engine::GameObject* model =
      engine::instantiate(*item->ModelVisualPrefab(), _modelVisualHolder.get());
  if (!model) return;
  model->transform().setLocalPosition(_modelVisualLocalPosition);
  model->transform().setLocalRotation(engine::euler(_modelVisualLocalRotation));
  // A skin eases its turn towards its parent's while it runs; the preview keeps the pose it
  // is given.
  for (auto* smoothing : model->getComponentsInChildren<engine::RotationSmoothing>(true))
    smoothing->setEnabled(false);
  Utils::setLayerRecursively(model, engine::LayerMask::nameToLayer("UI"));
}

void UIShopMenu::showLockedSelectorsHint() {
  // While the hint is up, further calls neither lengthen its time nor play another haptic.
  if (!_lockedSelectorsHint || _lockedSelectorsHint->gameObject().activeSelf()) return;
  _lockedSelectorsHint->gameObject().setActive(true);
  // The delayed call keeps its own Ref, so it does nothing if the hint has been destroyed by then.
  engine::Ref<engine::Transform> hint = _lockedSelectorsHint;
  _hintCall = engine::Tweens::delayedCall(
      *this, kLockedHintSeconds,
      [hint] {
        if (hint) hint->gameObject().setActive(false);
      },
      true);
  ui_access::haptic(engine::HapticPattern::Selection);
}

}  // namespace game
