// SPDX-License-Identifier: MIT
// The simulated desktop publisher SDK, ticked frame by frame in a headless engine:
// readiness after its delays, adverts through the headless and the test presenters,
// reloading, dialogs, consent and banner.
#include "engine/platform/desktop_publisher_sdk.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/time.hpp"
#include "engine/platform/headless_advert_presenter.hpp"
#include "engine/platform/platform_module.hpp"
#include "engine/platform/recording_advert_presenter.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

using test::EventCapture;
using test::TestWorld;

// Runs the simulated publisher SDK on a frame-driven clock and pins down when adverts become
// ready, when they end and how often their callbacks run. Most tests call make(), which installs
// an SDK as the current one, then setup(), then tick the world; the platform module passes the
// frames on to the current SDK. The table tests build a fresh world or SDK for each case, so no
// state carries over. Where time would blur the result, a recording presenter takes over and the
// test itself ends the advert or answers the dialog.
constexpr int kFramesPerCheck = 6;  // 0.1 s at 60 frames a second

// A headless engine with the platform module and the SDK made current.
class DesktopPublisherSdkTest : public ::testing::Test {
 protected:
  // With no presenter given, the SDK supplies the headless one, which the dialog test near the end
  // depends on.
  void make(SdkConfig config, std::unique_ptr<AdvertPresenter> presenter = nullptr) {
    // The old override refers to the old SDK, so it has to go before that SDK is replaced on the
    // next line.
    _use.reset();
    sdk = std::make_unique<DesktopPublisherSdk>(config, std::move(presenter));
    _use = std::make_unique<ScopedCurrent<PublisherSdk>>(*sdk);
  }
  // The unscaled time of the first check, made every 0.1 s from now, that saw `ready`;
  // none within `limit` seconds.
  std::optional<double> firstReady(const std::function<bool()>& ready, double limit = 10) {
    // The limit is a point on the world's clock, not a span from the call: called at 3 s with the
    // default, the search goes on for 7 s more. The check comes before the tick, so something
    // ready now gives the present time.
    while (Time::unscaledTime() <= limit) {
      if (ready()) return Time::unscaledTime();
      world.tick(kFramesPerCheck);
    }
    return std::nullopt;
  }

  // Members are destroyed in reverse order, so the override goes first, then the SDK and last the
  // world. The module reference also needs the world to exist before it.
  TestWorld world;
  PlatformModule& module = world.engine().addModule<PlatformModule>();
  std::unique_ptr<DesktopPublisherSdk> sdk;

  void TearDown() override {
    // The time scale is global, so a test that slows it down would otherwise slow the ones after
    // it.
    _use.reset();
    Time::setTimeScale(1);
  }

 private:
  std::unique_ptr<ScopedCurrent<PublisherSdk>> _use;
};

TEST(DesktopPublisherSdk, ReadinessComesAfterTheConfiguredDelays) {
  struct Case {
    const char* name;
    // Empty stands for an advert that does not load.
    std::optional<double> delay;
    std::optional<double> firstReadyCheck;
  };
  // Checks fall on multiples of 0.1 s, so a delay of 1.23 s is missed at 1.2 and seen at 1.3.
  const Case cases[] = {
      {"no delay: ready at the first check", 0.0, 0.0},
      {"1.23 s: seen at the check near 1.3 s", 1.23, 1.3},
      // Sixty frames of 1/60 s add up to a hair under 1: still ready at the 1 s check.
      {"1 s: seen at the 1 s check", 1.0, 1.0},
      {"null: never", std::nullopt, std::nullopt},
  };
  for (bool rewarded : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rewarded ? "rewarded, " : "interstitial, ") + c.name);
      TestWorld fresh;  // restarts the clock at 0
      fresh.engine().addModule<PlatformModule>();
      // The conditional picks the config field to write to: one kind gets the delay and the other
      // gets none. The other kind can then be expected unready throughout, which would expose
      // swapped delays.
      SdkConfig config;
      (rewarded ? config.rewardedReadyAfter : config.interstitialReadyAfter) = c.delay;
      (rewarded ? config.interstitialReadyAfter : config.rewardedReadyAfter) = std::nullopt;
      // This SDK is not made current, so its readiness has to come from the clock and not from
      // being ticked by the module.
      DesktopPublisherSdk desktop(config);
      desktop.setup();
      std::optional<double> seen;
      while (Time::unscaledTime() <= 10) {
        bool ready = rewarded ? desktop.isRewardedReady() : desktop.isInterstitialReady();
        EXPECT_FALSE(rewarded ? desktop.isInterstitialReady() : desktop.isRewardedReady());
        if (ready) {
          seen = Time::unscaledTime();
          break;
        }
        fresh.tick(kFramesPerCheck);
      }
      // An assert, because equal answers here are what makes reading firstReadyCheck valid below.
      ASSERT_EQ(seen.has_value(), c.firstReadyCheck.has_value());
      if (seen) {
        EXPECT_NEAR(*seen, *c.firstReadyCheck, 1e-6);
      }
    }
  }
}

TEST_F(DesktopPublisherSdkTest, NothingIsReadyBeforeSetup) {
  SdkConfig config;
  config.interstitialReadyAfter = 0.0;
  config.rewardedReadyAfter = 0.0;
  make(config);
  // Two seconds pass with delays of zero, showing that the delays count from setup() and not from
  // construction.
  world.tick(120);
  EXPECT_FALSE(sdk->isInterstitialReady());
  EXPECT_FALSE(sdk->isRewardedReady());
  int closed = 0;
  // Even before setup() a show must call back, or a game waiting for the close would hang.
  sdk->showInterstitial("LevelFailed", [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  sdk->setup();
  EXPECT_TRUE(sdk->isInterstitialReady());
  EXPECT_TRUE(sdk->isRewardedReady());
}

TEST_F(DesktopPublisherSdkTest, InterstitialClosesAfterItsDurationAndTheNextLoads) {
  SdkConfig config;
  config.interstitialReadyAfter = 1.0;
  // Timeline: ready at 1 s, on screen from 1 s to 3 s, and the next one ready at 3 + 1 = 4 s.
  config.advertDuration = 2.0;
  make(config);
  sdk->setup();
  world.run(1.0);
  ASSERT_TRUE(sdk->isInterstitialReady());

  EventCapture publisher("publisher");
  int closed = 0;
  sdk->showInterstitial("LevelFailed", [&] { ++closed; });  // at 1 s
  EXPECT_TRUE(sdk->advertShowing());
  EXPECT_FALSE(sdk->isInterstitialReady());
  EXPECT_FALSE(sdk->isRewardedReady());  // ready, but an advert is on screen
  // Two seconds are 120 frames. Stopping at 119 and then adding one pins the close to its exact
  // frame.
  world.tick(119);
  EXPECT_EQ(closed, 0);
  world.tick(1);  // 3 s: two seconds on screen
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(sdk->advertShowing());
  EXPECT_EQ(
      publisher.lines(),
      (std::vector<Json>{
          {{"call", "showInterstitial"}, {"location", "LevelFailed"}, {"result", "shown"}},
          {{"call", "showInterstitial"}, {"location", "LevelFailed"}, {"result", "closed"}}}));

  // The next one loads for its delay after the close.
  EXPECT_FALSE(sdk->isInterstitialReady());
  EXPECT_TRUE(sdk->isRewardedReady());
  EXPECT_NEAR(*firstReady([&] { return sdk->isInterstitialReady(); }), 4.0, 1e-6);
  // Ten more seconds, with another advert loaded, must not repeat the old callback.
  world.tick(600);
  EXPECT_EQ(closed, 1);
}

TEST(DesktopPublisherSdk, RewardedPaysOnlyWhenWatchedToItsEnd) {
  struct Case {
    RewardedOutcome outcome;
    // The duration of 3 s is 180 frames, and half of it is 90.
    int endFrame;  // the headless player leaves a "closed" advert half-way
    bool paid;
    const char* result;
  };
  const Case cases[] = {
      {RewardedOutcome::Watched, 180, true, "watched"},
      {RewardedOutcome::Closed, 90, false, "closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rewardedOutcomeName(c.outcome));
    TestWorld fresh;
    fresh.engine().addModule<PlatformModule>();
    SdkConfig config;
    config.rewardedReadyAfter = 0.0;
    config.advertDuration = 3.0;
    config.rewardedOutcome = c.outcome;
    DesktopPublisherSdk desktop(config);
    // The module advances the current SDK, so without this the advert would stay on screen.
    ScopedCurrent<PublisherSdk> use(desktop);
    desktop.setup();
    EventCapture publisher("publisher");
    // A list, not a single flag, so that a second callback would show up in its size.
    std::vector<bool> results;
    desktop.showRewarded("LevelEndedClaimButton", [&](bool ok) { results.push_back(ok); });
    fresh.tick(c.endFrame - 1);
    EXPECT_TRUE(results.empty());
    fresh.tick(1);
    EXPECT_EQ(results, std::vector<bool>{c.paid});
    fresh.tick(300);
    EXPECT_EQ(results.size(), 1u);
    ASSERT_EQ(publisher.lines().size(), 2u);
    EXPECT_EQ(publisher.lines()[1]["result"], c.result);
    EXPECT_EQ(publisher.lines()[1]["location"], "LevelEndedClaimButton");
  }
}

TEST_F(DesktopPublisherSdkTest, ShowsWhileNotReadyAnswerAtOnce) {
  SdkConfig config;
  config.interstitialReadyAfter = std::nullopt;
  config.rewardedReadyAfter = 5.0;
  make(config);
  sdk->setup();
  EventCapture publisher("publisher");
  int closed = 0;
  std::vector<bool> results;
  sdk->showInterstitial("LevelEnded", [&] { ++closed; });
  sdk->showRewarded("ShopMenuSkinUnlock", [&](bool ok) { results.push_back(ok); });
  // Nothing has ticked since the shows, so both answers came from within the calls themselves.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(sdk->advertShowing());
  EXPECT_EQ(
      publisher.lines(),
      (std::vector<Json>{
          {{"call", "showInterstitial"}, {"location", "LevelEnded"}, {"result", "notReady"}},
          {{"call", "showRewarded"}, {"location", "ShopMenuSkinUnlock"}, {"result", "notReady"}}}));
  // The rewarded advert becomes ready at 5 s, within these ten seconds; the request already turned
  // down must not be revived by it.
  world.tick(600);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DesktopPublisherSdkTest, AdvertsRunOnUnscaledTime) {
  SdkConfig config;
  config.interstitialReadyAfter = 0.5;
  config.advertDuration = 1.0;
  make(config);
  Time::setTimeScale(0.1f);  // slow motion must neither delay readiness nor adverts
  sdk->setup();
  // At a scale of 0.1 these frames add up to 0.05 s of scaled time, too little for the 0.5 s
  // delay, so readiness here proves that unscaled time is used.
  world.run(0.5);
  ASSERT_TRUE(sdk->isInterstitialReady());
  int closed = 0;
  sdk->showInterstitial("LevelFailed", [&] { ++closed; });
  world.run(1.0);
  EXPECT_EQ(closed, 1);
}

TEST_F(DesktopPublisherSdkTest, CallbackMayAskForTheNextAdvert) {
  SdkConfig config;
  config.interstitialReadyAfter = 0.0;
  config.rewardedReadyAfter = 0.0;
  config.advertDuration = 1.0;
  make(config);
  sdk->setup();
  std::vector<std::string> order;
  // By the time the callback runs, the SDK must count the first advert as gone; otherwise the
  // nested request would be refused at once and "not paid" would follow "closed".
  sdk->showInterstitial("LevelEnded", [&] {
    order.push_back("closed");
    sdk->showRewarded("LevelEndedClaimButton",
                      [&](bool ok) { order.push_back(ok ? "paid" : "not paid"); });
  });
  world.run(1.0);
  EXPECT_EQ(order, std::vector<std::string>{"closed"});
  // The second advert opened at 1 s from inside the callback and pays out at 2 s.
  EXPECT_TRUE(sdk->advertShowing());
  world.run(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"closed", "paid"}));
}

TEST_F(DesktopPublisherSdkTest, AdvertsGoThroughThePresenterWithLocationAndDuration) {
  SdkConfig config;
  config.interstitialReadyAfter = 0.0;
  config.rewardedReadyAfter = 0.0;
  config.advertDuration = 4.5;
  auto owned = std::make_unique<RecordingAdvertPresenter>();
  // Taken before the pointer is moved into the SDK; the object stays where it is, so the reference
  // holds for as long as the SDK keeps this presenter.
  RecordingAdvertPresenter& presenter = *owned;
  make(config, std::move(owned));
  sdk->setup();
  std::optional<bool> reward;
  sdk->showRewarded("LevelEndedGiftButton", [&](bool ok) { reward = ok; });
  ASSERT_EQ(presenter.shown().size(), 1u);
  EXPECT_EQ(presenter.shown()[0].kind, RecordingAdvertPresenter::Kind::Rewarded);
  EXPECT_EQ(presenter.shown()[0].location, "LevelEndedGiftButton");
  EXPECT_EQ(presenter.shown()[0].duration, 4.5);
  world.tick(600);  // the test presenter waits for the test, not for time
  EXPECT_FALSE(reward.has_value());
  // The test decides the outcome here, and the SDK must pass the refusal on to the game's
  // callback.
  EXPECT_TRUE(presenter.finishRewarded(false));
  EXPECT_EQ(reward, false);
  EXPECT_TRUE(sdk->isRewardedReady());  // reload delay 0
}

TEST_F(DesktopPublisherSdkTest, ReplacingThePresenterMidAdvertStillCallsBackOnce) {
  SdkConfig config;
  config.rewardedReadyAfter = 0.0;
  make(config, std::make_unique<RecordingAdvertPresenter>());
  sdk->setup();
  sdk->showBanner();
  std::vector<bool> results;
  sdk->showRewarded("ShopMenuSkinUnlock", [&](bool ok) { results.push_back(ok); });
  auto headless = std::make_unique<HeadlessAdvertPresenter>();
  HeadlessAdvertPresenter& next = *headless;
  // The old presenter takes its unfinished advert with it, so the swap itself has to answer the
  // callback, with no reward. The banner shown earlier must carry over to the new presenter.
  sdk->setPresenter(std::move(headless));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(next.bannerVisible());
  EXPECT_FALSE(sdk->advertShowing());
  world.tick(600);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DesktopPublisherSdkTest, BannerShowsOnlyOnceSetUp) {
  auto owned = std::make_unique<RecordingAdvertPresenter>();
  RecordingAdvertPresenter& presenter = *owned;
  make(SdkConfig{}, std::move(owned));
  // The request made before setup() is remembered: setup() then shows the banner without a second
  // call.
  sdk->showBanner();
  EXPECT_FALSE(presenter.bannerVisible());
  sdk->setup();
  EXPECT_TRUE(presenter.bannerVisible());
  sdk->hideBanner();
  EXPECT_FALSE(presenter.bannerVisible());
  sdk->showBanner();
  EXPECT_TRUE(presenter.bannerVisible());
}

TEST_F(DesktopPublisherSdkTest, PrivacyDialogSetsTheConsentStatus) {
  struct Case {
    int button;
    int consent;
  };
  // Buttons: personalised, non-personalised, close; -1 is a dismissed dialog.
  const Case cases[] = {{0, 2}, {1, 1}, {2, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SdkConfig config;
    // Starting from 0 means that the last two cases, close and dismissed, expect the status to be
    // left as it was.
    config.consentStatus = 0;
    auto owned = std::make_unique<RecordingAdvertPresenter>();
    RecordingAdvertPresenter& presenter = *owned;
    DesktopPublisherSdk desktop(config, std::move(owned));
    EXPECT_EQ(desktop.consentStatus(), 0);
    desktop.privacySettings();
    desktop.privacySettings();  // one dialog at a time
    // The second request must not add a dialog while the first is still open.
    ASSERT_EQ(presenter.shown().size(), 1u);
    EXPECT_EQ(presenter.shown()[0].title, "Privacy settings");
    EXPECT_EQ(presenter.shown()[0].buttons.size(), 3u);
    EXPECT_TRUE(presenter.answerDialog(c.button));
    EXPECT_EQ(desktop.consentStatus(), c.consent);
  }
}

TEST_F(DesktopPublisherSdkTest, RatePopupIsNotOfferedAgainOnceRated) {
  auto owned = std::make_unique<RecordingAdvertPresenter>();
  RecordingAdvertPresenter& presenter = *owned;
  make(SdkConfig{}, std::move(owned));
  sdk->rateUsPopup();
  ASSERT_EQ(presenter.shown().size(), 1u);
  // Putting it off does not count as rated, so the popup may come again. The presenter's list
  // keeps growing: 1, 2, still 2 after rating, then 3 for the button.
  presenter.answerDialog(1);  // later
  sdk->rateUsPopup();
  ASSERT_EQ(presenter.shown().size(), 2u);
  presenter.answerDialog(0);  // rate
  EXPECT_TRUE(sdk->playerRated());
  sdk->rateUsPopup();
  EXPECT_EQ(presenter.shown().size(), 2u);
  sdk->rateUsButton();  // the player's own request is always answered
  EXPECT_EQ(presenter.shown().size(), 3u);
}

TEST_F(DesktopPublisherSdkTest, ConsentStatusComesFromTheConfig) {
  SdkConfig config;
  config.consentStatus = 4;
  make(config);
  EXPECT_EQ(sdk->consentStatus(), 4);
  EXPECT_EQ(PublisherSdk::current().consentStatus(), 4);
}

TEST_F(DesktopPublisherSdkTest, HeadlessPresenterDismissesDialogsOnTheNextFrame) {
  make(SdkConfig{});
  // Casting to a reference throws if the presenter is of another type, which fails the test here.
  auto& headless = dynamic_cast<HeadlessAdvertPresenter&>(sdk->presenter());
  sdk->privacySettings();
  world.tick();
  EXPECT_EQ(sdk->consentStatus(), 1);
  headless.setDialogAnswer(0);
  sdk->privacySettings();
  // The answer is not given inside the call: the status is still 1 until the next frame, when
  // button 0 sets it to 2.
  EXPECT_EQ(sdk->consentStatus(), 1);
  world.tick();
  EXPECT_EQ(sdk->consentStatus(), 2);
}

TEST_F(DesktopPublisherSdkTest, SecondSetupKeepsTheFirstClock) {
  SdkConfig config;
  config.interstitialReadyAfter = 1.0;
  make(config);
  sdk->setup();
  world.run(0.5);
  test::LogCapture log;
  sdk->setup();
  EXPECT_TRUE(log.contains("set-up called again"));
  // Counted from the first set-up, the advert is ready at 1 s; a clock restarted at 0.5 s would
  // give 1.5 s.
  EXPECT_NEAR(*firstReady([&] { return sdk->isInterstitialReady(); }), 1.0, 1e-6);
}

}  // namespace
}  // namespace engine
