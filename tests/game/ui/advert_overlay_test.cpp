// SPDX-License-Identifier: MIT
// The on-screen advert presenter: an interstitial that cannot be closed before its wait,
// a rewarded advert that pays only at its end, dialogs and their answers, the banner, and
// the SDK's result lines with the overlay installed.
#include "game/ui/advert_overlay.hpp"

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/platform/desktop_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/test_world.hpp"

using game::AdvertOverlay;

namespace {

// Members are built in this order and destroyed in reverse. The screen size is set before the
// world and the overlay exist, and the overlay goes while the world it was shown in is still
// there.
struct AdvertOverlayTest : ::testing::Test {
  engine::test::ScopedScreen screen{540, 960};
  engine::test::TestWorld world;
  AdvertOverlay overlay;

  void SetUp() override {
    world.engine().addModule<engine::test::InputFeed>();
    world.engine().addModule<engine::UIModule>();
  }
  // Lets time pass as the SDK would: the overlay updated once a frame.
  void run(double seconds) {
    // Rounded to the nearest frame. A quotient that comes out just under a whole number would
    // otherwise lose a frame, and tests that run for exactly an advert's wait would stop short of
    // it.
    int frames = static_cast<int>(seconds / engine::test::TestWorld::kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      // The world moves on first, so the overlay's update sees the new frame's time.
      world.tick();
      overlay.update();
    }
  }
};

TEST_F(AdvertOverlayTest, RewardedClosedEarlyReportsFalseOnce) {
  // A list rather than a single flag, so that a second report would show up as a second entry.
  std::vector<bool> results;
  overlay.showRewarded("ShopMenuSkinUnlock", 3.0, [&](bool w) { results.push_back(w); });
  EXPECT_TRUE(overlay.advertShowing());
  ASSERT_TRUE(overlay.closeAvailable());  // leaving is always possible
  run(1.0);
  // Three seconds to watch less the one that has passed.
  EXPECT_EQ(overlay.advertStatus(), "Reward in 2 s");
  EXPECT_FALSE(overlay.rewardEarned());
  overlay.closeButton()->click();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(overlay.advertShowing());
  // Runs on past the moment the reward would have been earned, to show that the closed advert does
  // not report again.
  run(3.0);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdvertOverlayTest, RewardedWatchedToItsEndPaysWhenClosed) {
  std::vector<bool> results;
  overlay.showRewarded("LevelEndedClaimButton", 2.0, [&](bool w) { results.push_back(w); });
  run(2.0);
  // Earning and paying are separate steps: the end of the wait sets this, and the callback hears
  // of it when the advert is closed.
  EXPECT_TRUE(overlay.rewardEarned());
  EXPECT_EQ(overlay.advertStatus(), "Reward earned!");
  EXPECT_TRUE(results.empty());  // the player still sees the advert
  overlay.closeButton()->click();
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(AdvertOverlayTest, InterstitialClosesOnlyAfterItsWait) {
  int closed = 0;
  overlay.showInterstitial("LevelFailed", 2.0, [&] { ++closed; });
  EXPECT_FALSE(overlay.closeAvailable());
  run(1.0);
  EXPECT_EQ(overlay.advertStatus(), "Close in 1 s");
  // The same button is clicked before and after the wait; what changes is whether the overlay lets
  // it act.
  overlay.closeButton()->click();  // hidden: nothing happens
  EXPECT_EQ(closed, 0);
  run(1.0);
  EXPECT_TRUE(overlay.closeAvailable());
  overlay.closeButton()->click();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(overlay.advertShowing());
}

TEST_F(AdvertOverlayTest, ASecondAdvertWhileOneShowsEndsAtOnce) {
  int closed = 0;
  std::vector<bool> results;
  overlay.showInterstitial("LevelFailed", 1.0, [&] { ++closed; });
  overlay.showRewarded("LevelEndedGiftButton", 1.0, [&](bool w) { results.push_back(w); });
  overlay.showInterstitial("LevelEnded", 1.0, [&] { ++closed; });
  EXPECT_EQ(results, std::vector<bool>{false});
  // This one comes from the third call, which ended at once. The first advert is still on screen
  // and has not reported. Callers waiting on a callback are answered even when their advert is not
  // shown.
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(overlay.advertShowing());
}

TEST_F(AdvertOverlayTest, AnAdvertCatchesTapsOverTheWholeScreen) {
  overlay.showInterstitial("LevelEnded", 1.0, [] {});
  world.tick();
  // Two points near opposite corners and one in the centre of the 540 by 960 screen, so the area
  // around the card is tested as well as the card.
  for (engine::Vector2 p :
       {engine::Vector2(10, 10), engine::Vector2(270, 480), engine::Vector2(530, 950)})
    EXPECT_TRUE(engine::EventSystem::current().isPointOverGameObject(p));
}

TEST_F(AdvertOverlayTest, DialogsAnswerWithTheButtonOrMinusOneAndQueue) {
  std::vector<int> answers;
  overlay.showDialog("Rate us", "Enjoying the game?", {"Rate", "Later"},
                     [&](int b) { answers.push_back(b); });
  overlay.showDialog("Privacy", "Personalised adverts?", {"Yes", "No"},
                     [&](int b) { answers.push_back(10 + b); });
  // Two buttons, not four: the list belongs to the dialog on screen, and the second dialog waits
  // without adding its own.
  ASSERT_EQ(overlay.dialogButtons().size(), 2u);
  overlay.dialogButtons()[1]->click();
  EXPECT_EQ(answers, std::vector<int>{1});
  // The queued one is on screen now.
  ASSERT_TRUE(overlay.dialogShowing());
  overlay.dialogDismissButton()->click();
  // The second callback adds 10 to tell its answers apart. Dismissing gives -1, so 10 - 1 = 9.
  EXPECT_EQ(answers, (std::vector<int>{1, 9}));
  EXPECT_FALSE(overlay.dialogShowing());
}

TEST_F(AdvertOverlayTest, TheBannerStripFollowsTheRequests) {
  EXPECT_FALSE(overlay.bannerVisible());
  overlay.showBanner(true);
  EXPECT_TRUE(overlay.bannerVisible());
  overlay.showBanner(false);
  EXPECT_FALSE(overlay.bannerVisible());
}

TEST_F(AdvertOverlayTest, InstalledInTheDesktopSdkTheResultLinesFollowThePlayer) {
  engine::SdkConfig config;
  // Makes a rewarded advert ready from the start, so one update is enough before asking for it.
  config.rewardedReadyAfter = 0.0;
  auto owned = std::make_unique<AdvertOverlay>();
  // The SDK takes ownership below, so this pointer is kept for clicking the button and is good for
  // as long as the SDK lives.
  AdvertOverlay* shown = owned.get();
  engine::DesktopPublisherSdk sdk(config, std::move(owned));
  engine::ScopedCurrent<engine::PublisherSdk> current(sdk);
  std::vector<std::string> results;
  int id = engine::EventLog::addListener([&](const engine::EventLine& entry) { const engine::Json& j = entry.json();
    // Other publisher lines are logged without a "result" field and are passed over.
    if (j["event"] == "publisher" && j.contains("result")) results.push_back(j["result"]);
  });
  sdk.setup();
  world.tick();
  sdk.update();
  // Empty until the callback runs, so an advert that never answered is not mistaken for one that
  // answered false.
  std::optional<bool> paid;
  sdk.showRewarded("ShopMenuSkinUnlock", [&](bool w) { paid = w; });
  ASSERT_TRUE(shown->advertShowing());
  world.tick();
  sdk.update();
  shown->closeButton()->click();
  // The listener writes to a local list, so it must be gone before the test returns.
  engine::EventLog::removeListener(id);
  EXPECT_EQ(paid, false);
  EXPECT_EQ(results, (std::vector<std::string>{"shown", "closed"}));
}

}  // namespace
