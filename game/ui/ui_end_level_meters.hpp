// SPDX-License-Identifier: MIT
// The percent meters of the end-of-level stage: the gift meter, which fills by a step every
// finished level and, once full, offers cash for a rewarded advert; and the skin silhouette
// meter, which fills the same way and moves on to the next silhouette when full. Both keep
// their percent in the key-value store.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class Button;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game {

class UICash;

class UIEndLevelGift : public engine::Component, public IUIElement {
  HR_COMPONENT(UIEndLevelGift)

 public:
  static constexpr const char* kFilledKey = "GiftFilledPercent";

  bool CanOpenGift() const { return _canOpenGift; }
  // Where the gift's coins fly to: the end-of-level menu's display.
  void setCashTarget(UICash* cash);

  void show() override;
  void hide() override;
  void reset() override {}
  void updateSilhouette();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void onOpenGiftButtonClicked();
  void onRewardedVideo(bool success);
  void setVisualsShown(bool shown);

  int _fillPercentDelta = 25;
  float _fillAnimationDuration = 1.0f;
  engine::Ref<engine::Image> _backgroundVisual;
  engine::Ref<engine::Image> _backgroundBorder;
  engine::Ref<engine::Image> _foregroundVisual;
  engine::Ref<engine::Button> _openGiftButton;
  engine::Ref<engine::Text> _filledPercentLabel;
  engine::Ref<engine::GameObject> _rvIcon;
  int _spawnCount = 1;
  int _spawnedCashAmount = 1;
  bool _canOpenGift = false;

  engine::Ref<UICash> _cashTarget;
  engine::EventToken _openToken;
  engine::Tween _fillTween;
  engine::Tween _countTween;
};

class UIPlayerSilhouettes : public engine::Component, public IUIElement {
  HR_COMPONENT(UIPlayerSilhouettes)

 public:
  static constexpr const char* kIndexKey = "SilhouetteIndex";
  static constexpr const char* kFilledKey = "SilhouetteFilledPercent";

  bool _randomModel = false;

  void show() override;
  void hide() override;
  void reset() override {}
  void updateSilhouette();
  int silhouetteIndex() const;

 private:
  int _fillPercentDelta = 25;
  float _fillAnimationDuration = 1.0f;
  engine::Ref<engine::Image> _backgroundSilhouette;
  engine::Ref<engine::Image> _foregroundSilhouette;
  // The silhouettes shown in turn; the current one is put on both images.
  std::vector<engine::AssetRef<engine::Sprite>> _silhouetteSprites;
  engine::Ref<engine::Text> _filledPercentLabel;

  engine::Tween _fillTween;
  engine::Tween _countTween;
};

}  // namespace game
