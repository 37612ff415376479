// SPDX-License-Identifier: MIT
// The skin shop: the panel of skins, a 3D preview of the selected one, the player's cash, a
// random unlock for cash and cash for a rewarded advert. Closing it dresses the character
// in the selected skin.
#pragma once

#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_base_menu.hpp"

namespace engine {
class Button;
class Camera;
class ParticleSystem;
class Text;
class Transform;
}  // namespace engine

namespace game {

class GameController;
class UICash;
class UIShopPanelSkinItem;
class UIShopUnlockButton;

class UIShopMenu : public UIBaseMenu {
  HR_COMPONENT(UIShopMenu)

 public:
  static constexpr float kLockedHintSeconds = 2.0f;

  UIShopMenu() { _menuType = UIManager::MenuType::ShopMenu; }

  ::game::UICash* UICash() const { return _uiCash.get(); }
  int CurrentSelectedItem() const { return _currentSelectedItem; }
  const std::vector<engine::Ref<UIShopPanelSkinItem>>& SkinItems() const { return _skinItems; }

  void showLockedSelectorsHint();

  void initializeVirtual() override;
  void destroyVirtual() override;
  void show() override;
  void hide() override;
  void reset() override;

 private:
  void onCloseButtonClicked();
  void onRandomUnlockClicked();
  void onAdvertUnlockClicked();
  void onItemSelected(UIShopPanelSkinItem* item);
  void clearPreview();
  void turnPreviewToSun();

  engine::Ref<::game::UICash> _uiCash;
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<UIShopUnlockButton> _randomUnlockButton;
  engine::Ref<engine::Button> _unlockRWButton;
  int _unlockRWButtonCost = 0;
  engine::Ref<engine::Text> _unlockRWButtonText;
  engine::Ref<engine::Transform> _modelVisualHolder;
  engine::Vector3 _modelVisualLocalPosition{0, 0, 0};
  // Euler angles in degrees.
  engine::Vector3 _modelVisualLocalRotation{0, 0, 0};
  engine::Ref<engine::Transform> _panelItemsHolder;
  engine::Ref<engine::Transform> _lockedSelectorsHint;
  engine::Ref<engine::ParticleSystem> _selectedPs;
  int _currentSelectedItem = 0;
  std::vector<engine::Ref<UIShopPanelSkinItem>> _skinItems;
  engine::Ref<GameController> _gameController;
  // The camera that draws the preview over the menu (Camera::overInterface): on only while
  // the shop is on screen, so the model never shows over another menu.
  engine::Ref<engine::Camera> _previewCamera;
  // The preview's camera and model together, far from any level but under its sun: turned
  // about the vertical when the shop opens so that the sun shines from behind the camera
  // onto the skin's front, as it shines on the character from behind the level's camera.
  engine::Ref<engine::Transform> _previewStage;

  engine::EventToken _closeToken;
  engine::EventToken _unlockToken;
  engine::EventToken _advertToken;
  std::vector<engine::EventToken> _itemTokens;
  engine::Tween _hintCall;
  // hide() runs for every menu change; only a shop that is on screen hid the banner and the
  // fog, and only it gives them back (the fog as it was).
  bool _onScreen = false;
  bool _fogBefore = false;
};

}  // namespace game
