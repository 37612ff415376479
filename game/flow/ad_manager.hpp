// SPDX-License-Identifier: MIT
// Adverts through the publisher's SDK: the banner, interstitials at named places of the game
// flow and rewarded adverts whose result decides a reward. At start-up it waits, for a
// bounded time, for an interstitial to be ready so that the first level can show one.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/routine.hpp"
#include "game/flow/manager.hpp"

namespace game {

class ADManager : public Manager {
  HR_COMPONENT(ADManager)

 public:
  enum class ADInterLocations { LevelFailed = 0, LevelEnded = 1 };
  enum class ADRewardedLocations {
    LevelEndedClaimButton = 0,
    LevelEndedGiftButton = 1,
    ShopMenuSkinUnlock = 2
  };

  // The names handed to the SDK.
  static std::string_view locationName(ADInterLocations location);
  static std::string_view locationName(ADRewardedLocations location);

  // Ready as soon as the SDK has an interstitial, or after about the time-out without one.
  void initializeVirtual() override;
  // In debug mode no advert is shown: interstitial callbacks run at once and rewarded ones
  // get false.
  void setDebugMode(bool state) { _debugMode = state; }
  bool DebugMode() const { return _debugMode; }

  void showBanner();
  void hideBanner();
  // `callback` runs exactly once: when the advert has closed, or at once when none shows.
  void showInter(ADInterLocations location, std::function<void()> callback);
  // `callback` gets true only when the advert was watched to its reward.
  void showRewarded(ADRewardedLocations location, std::function<void(bool)> callback);

 protected:
  void onDestroy() override;

 private:
  engine::Routine adInitialization();

  float _timeout = 5.0f;
  float _updateTick = 0.1f;
  bool _debugMode = false;
  engine::RoutineHandle _adInitializationRoutine;
};

}  // namespace game
