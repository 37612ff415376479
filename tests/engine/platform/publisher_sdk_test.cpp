// SPDX-License-Identifier: MIT
// The publisher SDK's common behaviour: event-log lines of every call, callbacks exactly
// once, the do-nothing fallback, and the recording fake the game's tests rely on.
#include "engine/platform/publisher_sdk.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

using test::EventCapture;
using test::LogCapture;

// One row of the table: how to prepare the recorder, which call to make, and the exact event-log
// lines it must write. The call takes the base class, so it goes through the public interface that
// the game uses.
struct CallCase {
  const char* name;
  // Null where the recorder's defaults serve: adverts are ready, end at once, and a rewarded one
  // counts as watched.
  std::function<void(RecordingPublisherSdk&)> script;  // sets readiness and outcome
  std::function<void(PublisherSdk&)> call;
  // In the order written. An advert that is shown gives two lines, one when it opens and one when
  // it ends; one that is not ready gives a single line.
  std::vector<Json> expected;
};

TEST(PublisherSdk, EveryCallWritesItsEventLogLine) {
  const std::vector<CallCase> cases = {
      {"setup", nullptr, [](PublisherSdk& s) { s.setup(); }, {{{"call", "setup"}}}},
      {"showBanner", nullptr, [](PublisherSdk& s) { s.showBanner(); }, {{{"call", "showBanner"}}}},
      {"hideBanner", nullptr, [](PublisherSdk& s) { s.hideBanner(); }, {{{"call", "hideBanner"}}}},
      {"interstitial shown and closed",
       nullptr,
       [](PublisherSdk& s) { s.showInterstitial("LevelFailed", [] {}); },
       {{{"call", "showInterstitial"}, {"location", "LevelFailed"}, {"result", "shown"}},
        {{"call", "showInterstitial"}, {"location", "LevelFailed"}, {"result", "closed"}}}},
      {"interstitial not ready",
       [](RecordingPublisherSdk& r) { r.setInterstitialReady(false); },
       [](PublisherSdk& s) { s.showInterstitial("LevelEnded", [] {}); },
       {{{"call", "showInterstitial"}, {"location", "LevelEnded"}, {"result", "notReady"}}}},
      {"rewarded watched",
       nullptr,
       [](PublisherSdk& s) { s.showRewarded("LevelEndedClaimButton", [](bool) {}); },
       {{{"call", "showRewarded"}, {"location", "LevelEndedClaimButton"}, {"result", "shown"}},
        {{"call", "showRewarded"}, {"location", "LevelEndedClaimButton"}, {"result", "watched"}}}},
      {"rewarded left early",
       [](RecordingPublisherSdk& r) { r.setRewardedWatched(false); },
       [](PublisherSdk& s) { s.showRewarded("LevelEndedGiftButton", [](bool) {}); },
       {{{"call", "showRewarded"}, {"location", "LevelEndedGiftButton"}, {"result", "shown"}},
        {{"call", "showRewarded"}, {"location", "LevelEndedGiftButton"}, {"result", "closed"}}}},
      {"rewarded not ready",
       [](RecordingPublisherSdk& r) { r.setRewardedReady(false); },
       [](PublisherSdk& s) { s.showRewarded("ShopMenuSkinUnlock", [](bool) {}); },
       {{{"call", "showRewarded"}, {"location", "ShopMenuSkinUnlock"}, {"result", "notReady"}}}},
      {"rateUsPopup",
       nullptr,
       [](PublisherSdk& s) { s.rateUsPopup(); },
       {{{"call", "rateUsPopup"}}}},
      {"rateUsButton",
       nullptr,
       [](PublisherSdk& s) { s.rateUsButton(); },
       {{{"call", "rateUsButton"}}}},
      {"privacySettings",
       nullptr,
       [](PublisherSdk& s) { s.privacySettings(); },
       {{{"call", "privacySettings"}}}},
      {"levelUp",
       nullptr,
       [](PublisherSdk& s) { s.levelUp(2, {}); },
       {{{"call", "levelUp"}, {"level", 2}}}},
      {"missionStarted",
       nullptr,
       [](PublisherSdk& s) { s.missionStarted(7, {}); },
       {{{"call", "missionStarted"}, {"level", 7}}}},
      {"missionFailed",
       nullptr,
       [](PublisherSdk& s) { s.missionFailed({}); },
       {{{"call", "missionFailed"}}}},
      {"missionComplete",
       nullptr,
       [](PublisherSdk& s) { s.missionComplete({}); },
       {{{"call", "missionComplete"}}}},
      // Queries are not calls the outside world needs to follow: no line.
      {"queries",
       nullptr,
       [](PublisherSdk& s) {
         (void)s.isInterstitialReady();
         (void)s.isRewardedReady();
         (void)s.consentStatus();
       },
       {}},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case, so readiness or an outcome scripted for one row cannot reach
    // the next.
    RecordingPublisherSdk sdk;
    if (c.script) c.script(sdk);
    // Opened after the script has run, so only lines written by the call itself are compared.
    EventCapture publisher("publisher");
    c.call(sdk);
    // Comparing the whole list also catches extra lines. For the queries the expected list is
    // empty, so any line at all fails.
    EXPECT_EQ(publisher.lines(), c.expected);
  }
}

TEST(PublisherSdk, NotReadyShowsCallBackBeforeReturning) {
  RecordingPublisherSdk sdk;
  sdk.setInterstitialReady(false);
  sdk.setRewardedReady(false);
  int closed = 0;
  std::vector<bool> results;
  sdk.showInterstitial("LevelFailed", [&] { ++closed; });
  // Checked straight after the call, with no frame or update between: a show that cannot happen
  // must run its callback before it returns.
  EXPECT_EQ(closed, 1);
  sdk.showRewarded("LevelEndedGiftButton", [&](bool ok) { results.push_back(ok); });
  // No advert means no reward, so the callback gets false, and gets it once.
  EXPECT_EQ(results, std::vector<bool>{false});
  // An empty callback is allowed: the show is still reported.
  EventCapture publisher("publisher");
  // Both kinds are still set to not ready, so each show writes just its notReady line, which makes
  // two in all.
  sdk.showInterstitial("LevelEnded", nullptr);
  sdk.showRewarded("ShopMenuSkinUnlock", nullptr);
  EXPECT_EQ(publisher.lines().size(), 2u);
}

// An implementation that reports the end of each advert twice, as a buggy network would.
class StutteringSdk final : public PublisherSdk {
 protected:
  void onSetup() override {}
  void onShowBanner() override {}
  void onHideBanner() override {}
  // Ready at all times, so that each show gets as far as the present function that reports twice.
  bool interstitialReady() override { return true; }
  // Both reports come before this function returns, so the base class must cope with an end that
  // arrives while it is still presenting.
  void presentInterstitial(const std::string&, ClosedCallback done) override {
    done();
    done();
  }
  bool rewardedReady() override { return true; }
  void presentRewarded(const std::string&, FinishedCallback done) override {
    // The two reports disagree, which lets the test see which one counts: the first must win, so
    // the game receives true and never the later false.
    done(true);
    done(false);
  }
  void onRateUsPopup() override {}
  void onRateUsButton() override {}
  void onPrivacySettings() override {}
  int readConsentStatus() override { return 0; }
  void onLevelUp(int, const Parameters&) override {}
  void onMissionStarted(int, const Parameters&) override {}
  void onMissionFailed(const Parameters&) override {}
  void onMissionComplete(const Parameters&) override {}
};

TEST(PublisherSdk, CompletionRunsExactlyOnceEvenWhenReportedTwice) {
  StutteringSdk sdk;
  LogCapture log;
  EventCapture publisher("publisher");
  int closed = 0;
  std::vector<bool> results;
  sdk.showInterstitial("LevelFailed", [&] { ++closed; });
  sdk.showRewarded("LevelEndedClaimButton", [&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(results, std::vector<bool>{true});
  // Fatal, because the next check reads the fourth line. Two lines for each advert also shows that
  // the second report writes no event.
  ASSERT_EQ(publisher.lines().size(), 4u);  // shown + closed, shown + watched
  EXPECT_EQ(publisher.lines()[3]["result"], "watched");
  // Each repeated end is logged as a problem, one for the interstitial and one for the rewarded
  // advert.
  EXPECT_EQ(log.problems().size(), 2u);
  EXPECT_TRUE(log.contains("reported its end twice"));
}

TEST(PublisherSdk, FallbackAcceptsEverythingAndNeverHasAnAdvert) {
  // The fallback is returned only while no override is set. An override left behind by another
  // test would make the rest of this test examine the wrong object, so it stops here.
  ASSERT_EQ(PublisherSdk::currentOverride(), nullptr);
  PublisherSdk& sdk = PublisherSdk::current();
  sdk.setup();
  EXPECT_FALSE(sdk.isInterstitialReady());
  EXPECT_FALSE(sdk.isRewardedReady());
  EXPECT_EQ(sdk.consentStatus(), 0);
  int closed = 0;
  // With no advert to wait for, the game would hang on a callback that never came, so the fallback
  // must run it before returning.
  sdk.showInterstitial("LevelFailed", [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  // Starts empty to tell "never called" from "called with false", which a plain bool could not.
  std::optional<bool> reward;
  sdk.showRewarded("LevelEndedGiftButton", [&](bool ok) { reward = ok; });
  EXPECT_EQ(reward, false);
}

TEST(PublisherSdk, ScopedCurrentPutsThePreviousBack) {
  RecordingPublisherSdk outer;
  RecordingPublisherSdk inner;
  {
    ScopedCurrent<PublisherSdk> useOuter(outer);
    {
      // The scopes must nest: each remembers what was current when it was made and restores that
      // at its end. Level 1 therefore goes to inner, and level 2, sent after the inner block, to
      // outer.
      ScopedCurrent<PublisherSdk> useInner(inner);
      PublisherSdk::current().levelUp(1);
    }
    PublisherSdk::current().levelUp(2);
  }
  // The first scope found no override, so it must restore none rather than leave a pointer to
  // outer, which dies with this test.
  EXPECT_EQ(PublisherSdk::currentOverride(), nullptr);
  ASSERT_EQ(inner.calls().size(), 1u);
  EXPECT_EQ(inner.calls()[0].level, 1);
  ASSERT_EQ(outer.calls().size(), 1u);
  EXPECT_EQ(outer.calls()[0].level, 2);
}

TEST(RecordingPublisherSdk, KeepsCallsInOrderWithLevelsAndParameters) {
  RecordingPublisherSdk sdk;
  sdk.setup();
  sdk.showBanner();
  sdk.levelUp(1, {{"source", "test"}});
  sdk.missionStarted(1);
  sdk.missionFailed();
  sdk.missionComplete({{"k", "v"}});
  sdk.rateUsPopup();
  sdk.privacySettings();
  EXPECT_EQ(
      sdk.callNames(),
      (std::vector<std::string>{"setup", "showBanner", "levelUp", "missionStarted", "missionFailed",
                                "missionComplete", "rateUsPopup", "privacySettings"}));
  // The indices follow the order of the calls above: 2 is levelUp, 3 missionStarted, 4
  // missionFailed and 5 missionComplete.
  EXPECT_EQ(sdk.calls()[2].level, 1);
  EXPECT_EQ(sdk.calls()[2].parameters, (PublisherSdk::Parameters{{"source", "test"}}));
  EXPECT_EQ(sdk.calls()[3].level, 1);
  // A call that has no level leaves the optional empty, so it cannot be mistaken for level 0.
  EXPECT_FALSE(sdk.calls()[4].level.has_value());
  EXPECT_EQ(sdk.calls()[5].parameters, (PublisherSdk::Parameters{{"k", "v"}}));
}

TEST(RecordingPublisherSdk, HeldAdvertsWaitForTheTest) {
  RecordingPublisherSdk sdk;
  // Held keeps an advert open after the show returns, until finishPending() or finishRewarded()
  // ends it. That lets a test look at the game while the advert is up.
  sdk.setCompletion(RecordingPublisherSdk::Completion::Held);
  int closed = 0;
  sdk.showInterstitial("LevelEnded", [&] { ++closed; });
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(sdk.advertPending());
  // The entry changes as the advert goes on: it says "shown" now, and the same entry says "closed"
  // once the advert is finished below.
  EXPECT_EQ(sdk.calls().back().result, "shown");
  // Nothing else is ready while an advert is on screen.
  EXPECT_FALSE(sdk.isInterstitialReady());
  std::optional<bool> reward;
  sdk.showRewarded("LevelEndedClaimButton", [&](bool ok) { reward = ok; });
  // The second show is turned away at once with false and leaves the held interstitial alone,
  // which is still there to be finished.
  EXPECT_EQ(reward, false);
  EXPECT_EQ(sdk.calls().back().result, "notReady");
  // Asking for the wrong kind returns false and finishes nothing, so finishPending() on the next
  // line still has an advert to end.
  EXPECT_FALSE(sdk.finishRewarded(true));  // the held advert is an interstitial
  EXPECT_TRUE(sdk.finishPending());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(sdk.calls()[0].result, "closed");
  // Nothing is held any more, so a second finish reports false and does not run the callback
  // again.
  EXPECT_FALSE(sdk.finishPending());

  // The refused show left false in here. Without the reset the next check could not tell that the
  // new callback is still waiting.
  reward.reset();
  sdk.showRewarded("LevelEndedClaimButton", [&](bool ok) { reward = ok; });
  EXPECT_FALSE(reward.has_value());
  // The return value says that a held rewarded advert was finished; the argument is what the
  // callback receives. Hence true here together with a reward of false.
  EXPECT_TRUE(sdk.finishRewarded(false));
  EXPECT_EQ(reward, false);
  EXPECT_EQ(sdk.calls().back().result, "closed");
}

TEST(RecordingPublisherSdk, ScriptedReadinessAndCountedChecks) {
  RecordingPublisherSdk sdk;
  int checks = 0;
  // The function is asked again at each check, so the count goes 1, 2, 3 and the answers are
  // false, false, true. It stays true from then on, which lets the show below go ahead.
  sdk.setInterstitialReadyWhen([&] { return ++checks >= 3; });
  EXPECT_FALSE(sdk.isInterstitialReady());
  EXPECT_FALSE(sdk.isInterstitialReady());
  EXPECT_TRUE(sdk.isInterstitialReady());
  EXPECT_EQ(sdk.interstitialReadyChecks(), 3);
  // A show's own readiness check is not one of the game's.
  sdk.showInterstitial("LevelFailed", [] {});
  EXPECT_EQ(sdk.interstitialReadyChecks(), 3);
  EXPECT_EQ(sdk.calls().back().result, "closed");

  sdk.setRewardedReady(false);
  EXPECT_FALSE(sdk.isRewardedReady());
  sdk.showRewarded("ShopMenuSkinUnlock", [](bool) {});
  // One direct query was made, and the show after it must not add to the count.
  EXPECT_EQ(sdk.rewardedReadyChecks(), 1);
  sdk.setConsentStatus(2);
  EXPECT_EQ(sdk.consentStatus(), 2);
}

TEST(RecordingPublisherSdk, CallbackMayShowTheNextAdvert) {
  RecordingPublisherSdk sdk;
  std::vector<std::string> order;
  // The first advert must no longer count as on screen when its callback runs. Otherwise the
  // nested show would be refused as not ready and the order would end in "no" instead of "paid".
  sdk.showInterstitial("LevelEnded", [&] {
    order.push_back("closed");
    sdk.showRewarded("LevelEndedClaimButton",
                     [&](bool ok) { order.push_back(ok ? "paid" : "no"); });
  });
  EXPECT_EQ(order, (std::vector<std::string>{"closed", "paid"}));
  ASSERT_EQ(sdk.calls().size(), 2u);
  // The nested show adds its entry while the first advert is still being finished, and each result
  // must still land on its own entry.
  EXPECT_EQ(sdk.calls()[0].result, "closed");
  EXPECT_EQ(sdk.calls()[1].result, "watched");
}

}  // namespace
}  // namespace engine
