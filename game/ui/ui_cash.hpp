// SPDX-License-Identifier: MIT
// The player's cash: the counter on screen and the stored amount behind it, which every
// change writes through at once. Coins fly from a point of the screen into the counter and
// are credited one by one as they land. Nothing else in the game changes cash.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"
#include "game/ui/ui_element.hpp"

namespace engine {
class Camera;
class Text;
class Transform;
}  // namespace engine

namespace game {

class GameController;

class UICash : public engine::Component, public IUIElement {
  HR_COMPONENT(UICash)

 public:
  static constexpr const char* kCashKey = "CashAmount";

  int CurrentCash() const { return _currentCash; }

  // Amounts of 0 or less change nothing.
  void addCash(int cash);
  // Never below 0; amounts of 0 or less change nothing.
  void takeCash(int cash);
  // `count` coins from a screen point (pixels, origin lower-left), each worth `cashAmount`
  // when it lands.
  void spawnCashScreen(engine::Vector2 screenPosition, int count, int cashAmount);
  // From a point of the world as `camera` (null: the main camera) sees it.
  void spawnCashWorld(const engine::Vector3& worldPosition, int count, int cashAmount,
                      const engine::Camera* camera = nullptr);
  // Shows what the store holds now (another display changed it), without writing.
  void manualUpdateCashValue();
  void manualUpdateDebugCashValue();

  void show() override;
  void hide() override;
  void reset() override;

 protected:
  void awake() override;
  void start() override;
  // In debug mode the C key runs the debug refresh on the display on screen.
  void update() override;

 private:
  static int storedCash();
  int creditBase() const;
  void updateCashText(int amount);
  void animateCounter(int from, int to);
  // Without a coin template, a holder or a camera the coins cannot fly; their cash is
  // credited at once rather than lost.
  bool canFlyCoins() const;
  void creditAtOnce(int count, int cashAmount);

  engine::Ref<engine::Text> _cashText;
  // Screen pixels.
  float _spawnRadius = 1.0f;
  float _movementDurationMin = 0.0f;
  float _movementDurationMax = 1.0f;
  engine::PrefabRef _coinSpawnImagePrefab;
  engine::Ref<engine::Transform> _spawnedCoinsHolder;
  int _debugCash = 9999;
  int _currentCash = 0;
  engine::Ref<GameController> _gameController;
  engine::Tween _counterTween;
};

}  // namespace game
