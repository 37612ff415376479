// SPDX-License-Identifier: MIT
#include "game/ui/ui_cash.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_sounds.hpp"

namespace game {

namespace {

// Cash only grows by sums of positive amounts; saturating keeps a huge credit from wrapping
// the stored value negative.
int saturatingAdd(int a, int b) {
  int64_t sum = int64_t{a} + int64_t{b};
  return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
}

}  // namespace

void UICash::reflect(engine::TypeBuilder<UICash>& t) {
  t.field("_cashText", &UICash::_cashText)
      .field("_spawnRadius", &UICash::_spawnRadius)
      .field("_movementDurationMin", &UICash::_movementDurationMin)
      .field("_movementDurationMax", &UICash::_movementDurationMax)
      .field("_coinSpawnImagePrefab", &UICash::_coinSpawnImagePrefab)
      .field("_spawnedCoinsHolder", &UICash::_spawnedCoinsHolder)
      .field("_debugCash", &UICash::_debugCash)
      .field("_currentCash", &UICash::_currentCash)
      .operation("addCash", &UICash::addCash)
      .operation("takeCash", &UICash::takeCash)
      .operation("manualUpdateCashValue", &UICash::manualUpdateCashValue)
      .operation("manualUpdateDebugCashValue", &UICash::manualUpdateDebugCashValue)
      .operation("show", &UICash::show)
      .operation("hide", &UICash::hide)
      .operation("reset", &UICash::reset);
}

int UICash::storedCash() {
  engine::KeyValueStore* store = engine::KeyValueStore::current();
  return store ? store->getInt(kCashKey) : 0;
}

// Several displays credit the one stored amount: the game menu's coins still land while the
// end-of-level or theme unlocker's display pays its own. Counting on from this display's
// own figure would overwrite what the other one wrote since, so a change starts from the
// store whenever there is one.
int UICash::creditBase() const {
  return engine::KeyValueStore::current() ? storedCash() : _currentCash;
}

// No tap before the first frame: the controller is taken in start, so the display's own
// set-up stays silent.
void UICash::awake() { updateCashText(storedCash()); }

void UICash::start() { _gameController = GameController::Instance(); }

void UICash::update() {
  GameController* controller = _gameController.get();
  if (controller && controller->DebugMode() && engine::Input::getKeyDown(engine::KeyCode::C))
    manualUpdateDebugCashValue();
}

void UICash::animateCounter(int from, int to) {
  _counterTween.kill();
  engine::Text* text = _cashText.get();
  if (!text) return;
  // Killing the previous count keeps two counts from fighting over the label when coins
  // land less than a second apart.
  _counterTween = engine::UiTweens::counterTo(*text, from, to, 1.0f).setEase(engine::Ease::Linear);
}

void UICash::updateCashText(int amount) {
  animateCounter(_currentCash, amount);
  _currentCash = amount;
  if (engine::KeyValueStore* store = engine::KeyValueStore::current())
    store->setInt(kCashKey, amount);
  if (GameController* controller = _gameController.get())
    controller->haptic(engine::HapticPattern::LightImpact);
}

void UICash::addCash(int cash) {
  if (cash <= 0) return;
  updateCashText(saturatingAdd(creditBase(), cash));
}

void UICash::takeCash(int cash) {
  // A negative amount would otherwise add cash through the subtraction.
  if (cash <= 0) return;
  const int base = creditBase();
  updateCashText(base - std::min(base, cash));
}

bool UICash::canFlyCoins() const {
  return _coinSpawnImagePrefab && _spawnedCoinsHolder && getComponent<engine::RectTransform>();
}

void UICash::creditAtOnce(int count, int cashAmount) {
  for (int i = 0; i < count; ++i) addCash(cashAmount);
}

void UICash::spawnCashScreen(engine::Vector2 screenPosition, int count, int cashAmount) {
  if (count <= 0) return;
  if (!canFlyCoins()) {
    engine::Log::error(
        "{}: no coin template, coin holder or rect transform; {} coins credited "
        "without flying",
        gameObject().name(), count);
    creditAtOnce(count, cashAmount);
    return;
  }
  const engine::Vector2 target = getComponent<engine::RectTransform>()->screenPosition();
  engine::Ref<UICash> self(this);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* coin =
        engine::instantiate(*_coinSpawnImagePrefab, _spawnedCoinsHolder.get());
    engine::RectTransform* rect = coin ? coin->getComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
      if (coin) engine::destroy(coin);
      engine::Log::error("{}: the coin template has no rect transform; coin credited at once",
                         gameObject().name());
      addCash(cashAmount);
      continue;
    }
    rect->setScreenPosition(screenPosition + engine::Random::insideUnitCircle() * _spawnRadius);
    float duration = engine::Random::range(_movementDurationMin, _movementDurationMax);
    engine::Ref<engine::RectTransform> coinRect(rect);
    // The coin is the tween's target: a coin destroyed in flight never lands, so its cash
    // is never added.
    engine::Tweens::vector2To(
        *rect, [coinRect] { return coinRect ? coinRect->screenPosition() : engine::Vector2{}; },
        [coinRect](const engine::Vector2& p) {
          if (coinRect) coinRect->setScreenPosition(p);
        },
        target, duration)
        .setEase(engine::Ease::InBack)
        .onComplete([self, coinRect, cashAmount] {
          if (coinRect) engine::destroy(&coinRect->gameObject());
          if (!self) return;
          self->addCash(cashAmount);
          game_sounds::play(game_sounds::Coin);
        });
  }
}

void UICash::spawnCashWorld(const engine::Vector3& worldPosition, int count, int cashAmount,
                            const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::main();
  if (!camera) {
    if (count <= 0) return;
    engine::Log::error("{}: no camera to place coins from; {} coins credited without flying",
                       gameObject().name(), count);
    creditAtOnce(count, cashAmount);
    return;
  }
  engine::Vector3 screen = camera->worldToScreenPoint(worldPosition);
  spawnCashScreen({screen.x, screen.y}, count, cashAmount);
}

void UICash::manualUpdateCashValue() {
  int stored = storedCash();
  animateCounter(_currentCash, stored);
  _currentCash = stored;
}

void UICash::manualUpdateDebugCashValue() { updateCashText(_debugCash); }

void UICash::show() {
  gameObject().setActive(true);
  updateCashText(storedCash());
}

void UICash::hide() { gameObject().setActive(false); }

void UICash::reset() {
  if (engine::Transform* holder = _spawnedCoinsHolder.get()) {
    std::vector<engine::GameObject*> coins;
    for (size_t i = 0; i < holder->childCount(); ++i)
      coins.push_back(&holder->getChild(i)->gameObject());
    for (engine::GameObject* coin : coins) {
      // Destroying waits for the end of the frame; the flight must not land before that.
      engine::Tweens::killTweensOf(coin);
      engine::destroy(coin);
    }
  }
  updateCashText(storedCash());
}

}  // namespace game
