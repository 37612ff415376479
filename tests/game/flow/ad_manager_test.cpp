// SPDX-License-Identifier: MIT
#include "game/flow/ad_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/support/test_world.hpp"

using engine::RecordingPublisherSdk;
using game::ADManager;
using game::Manager;

namespace {

// Runs a real ADManager in a ticking test world against a recording publisher SDK, covering its
// wait for an interstitial and the advert calls it passes on. The SDK is made current before the
// component is created, so the manager finds the recorder from the start. readyAfter installs the
// SDK's readiness answer and must come before initializeVirtual, which makes the first check
// itself. Ticks then drive the later checks, whose game times collect in checks.
struct ADManagerTest : ::testing::Test {
  engine::test::TestWorld world;
  RecordingPublisherSdk sdk;
  engine::ScopedCurrent<engine::PublisherSdk> scope{sdk};
  ADManager* ad = &world.create("ADManager")->addComponent<ADManager>();
  std::vector<double> checks;  // game time of each readiness check

  // Ready from `after` seconds of game time on; every check is timed.
  void readyAfter(double after) {
    sdk.setInterstitialReadyWhen([this, after] {
      checks.push_back(engine::Time::time());
      return engine::Time::time() >= after;
    });
  }
  // Ticks until the manager is Ready (at most `limit` seconds); the game time it took.
  double runUntilReady(double limit = 10.0) {
    // Returns 0 if the manager is Ready already. Reaching the limit also returns normally, so
    // callers check the status themselves.
    double start = engine::Time::time();
    while (ad->CurrentStatus() != Manager::Status::Ready && engine::Time::time() - start < limit) {
      world.tick();
    }
    return engine::Time::time() - start;
  }
};

TEST_F(ADManagerTest, InterstitialReadyAtTheFirstCheckMakesItReadyAtOnce) {
  readyAfter(0);
  EXPECT_EQ(ad->CurrentStatus(), Manager::Status::NotReady);
  ad->initializeVirtual();
  EXPECT_EQ(ad->CurrentStatus(), Manager::Status::Ready);
  // No tick has run, so this one check was made inside initializeVirtual.
  EXPECT_EQ(checks.size(), 1u);
}

TEST_F(ADManagerTest, ReadyAfter123SecondsIsSeenAtTheCheckNear13) {
  world.tick();  // game time starts counting
  double start = engine::Time::time();
  readyAfter(start + 1.23);
  ad->initializeVirtual();
  EXPECT_EQ(ad->CurrentStatus(), Manager::Status::Initialization);
  runUntilReady();
  ASSERT_EQ(ad->CurrentStatus(), Manager::Status::Ready);
  // Checks at 0, 0.1, ... 1.3: the fourteenth is the first to find it ready.
  ASSERT_EQ(checks.size(), 14u);
  EXPECT_NEAR(checks.back() - start, 1.3, 0.02);
  // The thirteenth check, near 1.2, still came too early for 1.23. With the line above, this pins
  // the moment from both sides.
  EXPECT_LT(checks[checks.size() - 2] - start, 1.23);
}

TEST_F(ADManagerTest, NeverReadyGivesUpAfter51ChecksAboutFivePointOneSeconds) {
  world.tick();
  double start = engine::Time::time();
  readyAfter(1e9);
  ad->initializeVirtual();
  double took = runUntilReady(20);
  EXPECT_EQ(ad->CurrentStatus(), Manager::Status::Ready);
  // Checks at 0, 0.1, ... 5.0 make 51. The manager then waits one more interval and becomes Ready
  // at about 5.1 without asking again, so a missing advert can't block it for good.
  EXPECT_EQ(checks.size(), 51u);
  EXPECT_NEAR(took, 5.1, 0.05);
  EXPECT_NEAR(checks.back() - start, 5.0, 0.05);
  // The interstitial was never shown: readiness only.
  for (const auto& c : sdk.calls()) EXPECT_NE(c.call, "showInterstitial");
}

TEST_F(ADManagerTest, DestroyedDuringTheWaitStopsChecking) {
  readyAfter(1e9);
  ad->initializeVirtual();
  // At 60 Hz both ticks together cover 1.5 s, well short of the 5.1 s give-up, so it must be the
  // destruction that ends the checks.
  world.tick(30);
  size_t before = checks.size();
  engine::destroy(&ad->gameObject());
  world.tick(60);
  EXPECT_EQ(checks.size(), before);
}

TEST_F(ADManagerTest, DebugModeShowsNothingAndAnswersAtOnce) {
  ad->setDebugMode(true);
  bool closed = false;
  ad->showInter(ADManager::ADInterLocations::LevelFailed, [&] { closed = true; });
  EXPECT_TRUE(closed) << "the callback runs before showInter returns";
  // Starts at -1 to tell a callback that never ran from one that answered false, which is stored
  // as 0.
  int rewarded = -1;
  ad->showRewarded(ADManager::ADRewardedLocations::ShopMenuSkinUnlock,
                   [&](bool ok) { rewarded = ok ? 1 : 0; });
  EXPECT_EQ(rewarded, 0);
  ad->showBanner();
  ad->hideBanner();
  EXPECT_TRUE(sdk.calls().empty());
}

TEST_F(ADManagerTest, AdvertsGoToTheSdkWithTheirLocationNames) {
  // Held keeps an advert open until the test closes or finishes it, so the moment of the callback
  // can be observed.
  sdk.setCompletion(RecordingPublisherSdk::Completion::Held);
  int closed = 0;
  ad->showInter(ADManager::ADInterLocations::LevelEnded, [&] { ++closed; });
  EXPECT_EQ(closed, 0) << "an interstitial on screen has not closed yet";
  ASSERT_TRUE(sdk.closeInterstitial());
  EXPECT_EQ(closed, 1);

  std::vector<bool> results;
  ad->showRewarded(ADManager::ADRewardedLocations::LevelEndedGiftButton,
                   [&](bool ok) { results.push_back(ok); });
  ASSERT_TRUE(sdk.finishRewarded(true));
  ad->showRewarded(ADManager::ADRewardedLocations::LevelEndedClaimButton,
                   [&](bool ok) { results.push_back(ok); });
  ASSERT_TRUE(sdk.finishRewarded(false));
  // With no rewarded advert ready, the callback gets false without any finishRewarded call.
  sdk.setRewardedReady(false);
  ad->showRewarded(ADManager::ADRewardedLocations::ShopMenuSkinUnlock,
                   [&](bool ok) { results.push_back(ok); });
  // The same path must also cope with an empty callback.
  ad->showRewarded(ADManager::ADRewardedLocations::ShopMenuSkinUnlock, nullptr);
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));

  std::vector<std::string> locations;
  for (const auto& c : sdk.calls()) {
    if (!c.location.empty()) locations.push_back(c.location);
  }
  // ShopMenuSkinUnlock is missing although it was asked for twice: a request made while no advert
  // is ready never reaches the SDK.
  EXPECT_EQ(locations, (std::vector<std::string>{"LevelEnded", "LevelEndedGiftButton",
                                                 "LevelEndedClaimButton"}));
  ad->showBanner();
  ad->hideBanner();
  EXPECT_EQ(sdk.callNames().back(), "hideBanner");
}

}  // namespace
