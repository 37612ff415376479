// SPDX-License-Identifier: MIT
#include "game/flow/ad_manager.hpp"

#include <string>

#include "engine/data/type_registry.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "game/flow/game_controller.hpp"

namespace game {

// Stands between the game and the publisher SDK for banners, interstitials and rewarded ads. At
// initialization a routine polls the SDK until an interstitial is ready or the timeout has passed,
// and the status becomes Ready either way. Debug mode keeps all the show calls from the SDK, and a
// running demo does so for interstitials and rewarded ads; their callbacks then run at once, so
// that the caller's flow goes on.
void ADManager::reflect(engine::TypeBuilder<ADManager>& t) {
  t.base<Manager>()
      .field("_timeout", &ADManager::_timeout)
      .field("_updateTick", &ADManager::_updateTick)
      .field("_debugMode", &ADManager::_debugMode)
      .operation("setDebugMode", &ADManager::setDebugMode)
      .operation("showBanner", &ADManager::showBanner)
      .operation("hideBanner", &ADManager::hideBanner);
}

std::string_view ADManager::locationName(ADInterLocations location) {
  switch (location) {
    case ADInterLocations::LevelFailed:
      return "LevelFailed";
    case ADInterLocations::LevelEnded:
      return "LevelEnded";
  }
  return "LevelFailed";
}

std::string_view ADManager::locationName(ADRewardedLocations location) {
  switch (location) {
    case ADRewardedLocations::LevelEndedClaimButton:
      return "LevelEndedClaimButton";
    case ADRewardedLocations::LevelEndedGiftButton:
      return "LevelEndedGiftButton";
    case ADRewardedLocations::ShopMenuSkinUnlock:
      return "ShopMenuSkinUnlock";
  }
  return "LevelEndedClaimButton";
}

void ADManager::initializeVirtual() {
  Manager::initializeVirtual();
  _adInitializationRoutine = startRoutine(adInitialization());
}

engine::Routine ADManager::adInitialization() {
  setStatus(Status::Initialization);
  // Single precision on purpose: fifty ticks of 0.1 stay just short of 5, so the default
  // wait ends after the 51st tick.
  float waited = 0.0f;
  for (;;) {
    // Asked before the first wait, so an ad that is ready already costs no tick.
    if (engine::PublisherSdk::current().isInterstitialReady()) break;
    co_await engine::seconds(_updateTick);
    waited += _updateTick;
    if (waited >= _timeout) break;
  }
  setStatus(Status::Ready);
}

void ADManager::onDestroy() {
  // The routine sets this manager's status when it ends, so it must not outlive the manager.
  if (_adInitializationRoutine.isRunning()) stopRoutine(_adInitializationRoutine);
}

void ADManager::showBanner() {
  if (!_debugMode) engine::PublisherSdk::current().showBanner();
}

void ADManager::hideBanner() {
  if (!_debugMode) engine::PublisherSdk::current().hideBanner();
}

namespace {
bool demoRunning() {
  const GameController* controller = GameController::Instance();
  // No controller counts as no demo, and ads are shown.
  return controller && controller->DemoRunning();
}
}  // namespace

void ADManager::showInter(ADInterLocations location, std::function<void()> callback) {
  if (_debugMode || demoRunning()) {
    if (callback) callback();
    return;
  }
  engine::PublisherSdk::current().showInterstitial(std::string(locationName(location)),
                                                   [callback = std::move(callback)] {
                                                     // The check sits inside the wrapper because callers
                                                     // may pass an empty function, and calling an empty
                                                     // std::function throws.
                                                     if (callback) callback();
                                                   });
}

void ADManager::showRewarded(ADRewardedLocations location, std::function<void(bool)> callback) {
  engine::PublisherSdk& sdk = engine::PublisherSdk::current();
  // No ad was watched in any of these cases, so the callback gets false at once; true can come
  // only from the SDK. Unlike showInter, this asks whether an ad is ready before showing it.
  if (_debugMode || demoRunning() || !sdk.isRewardedReady()) {
    if (callback) callback(false);
    return;
  }
  sdk.showRewarded(std::string(locationName(location)),
                   [callback = std::move(callback)](bool success) {
                     if (callback) callback(success);
                   });
}

}  // namespace game
