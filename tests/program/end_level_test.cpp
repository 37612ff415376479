// SPDX-License-Identifier: MIT
// How a finished level pays, seen from outside: the end-of-level menu after the finish, the
// plain and the advert-backed claim, the gift meter's stored percent, and the next level
// after the claim's delay, through the event log of headless runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

// Viewport points of the end-of-level menu's buttons (a portrait screen of any size).
constexpr const char* kClaim = "[0.5, 0.19]";
constexpr const char* kBonus = "[0.5, 0.307]";

struct EndLevelTest : program::EventLogRun {
  // Level 2 (it ends on the score platforms) left to run to its finish after the first touch; then
  // `tapAt` on the end-of-level menu half a second after it opens.
  void finishAndTap(const char* tapAt, const std::string& sdk = {},
                    const std::string& data = "data") {
    std::string script = R"({"events": [{"frame": 420, "tap": [0.5, 0.4]})";
    if (tapAt)
      script += R"(, {"after": "EndLevelMenu", "frame": 30, "tap": )" + std::string(tapAt) + "}";
    dataDir = data;
    std::vector<std::string> options = {"--level", "2"};
    for (const std::string& o : sdkOptions(sdk)) options.push_back(o);
    runHeadless(script + "]}", 3000, options);
  }
  // The last stored value of a key up to event `until`.
  int stored(const std::string& key, size_t until) const {
    return written(key, 0, until).value_or(0);
  }
};

TEST_F(EndLevelTest, ClaimsPayTheFixedRewardTheBonusOnlyAfterAWatchedAdvertThenTheNextLevel) {
  struct Case {
    const char* what;
    const char* tap;
    const char* sdk;
    int paid;
    bool nextLevel;
  };
  const Case cases[] = {
      {"plain claim", kClaim, "", 15, true},
      {"bonus, advert watched", kBonus,
       R"({"rewardedReadyAfter": 0, "rewardedOutcome": "watched", "advertDuration": 0.5})", 45,
       true},
      {"bonus, advert closed", kBonus,
       R"({"rewardedReadyAfter": 0, "rewardedOutcome": "closed", "advertDuration": 0.5})", 0,
       false},
      {"no tap: the menu waits", nullptr, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    finishAndTap(c.tap, c.sdk, std::string("data-") + std::to_string(&c - cases));
    auto finish = find("player_mode", "mode", "PlatformFinish");
    auto menu = find("menu_shown", "menu", "EndLevelMenu");
    ASSERT_TRUE(finish && menu);
    EXPECT_EQ(frameOf(*menu), frameOf(*finish));
    const int before = stored("CashAmount", *menu + 1);
    // --level picks only the first level; the claim goes on in the saved level order.
    auto next = find("scene_loaded", {}, {}, *menu);
    EXPECT_EQ(next.has_value(), c.nextLevel);
    // Every coin has landed by the time the next level loads, or by the end of the run.
    EXPECT_EQ(stored("CashAmount", next ? *next : events.size()) - before, c.paid);
    if (next) {
      auto claim = find("sound", "name", "claim", *menu);
      ASSERT_TRUE(claim);
      EXPECT_NEAR(frameOf(*next) - frameOf(*claim), 120, 3) << "two seconds after the claim";
    } else {
      EXPECT_FALSE(find("sound", "name", "claim", *menu));
    }
    // The gift meter moved on by its step on this first finished level.
    EXPECT_EQ(stored("GiftFilledPercent", events.size()), 25);
  }
}

}  // namespace

namespace {

struct DanceFinishTest : EndLevelTest {
  int cashAt(size_t until) const { return stored("CashAmount", until); }
  // Level 1 to its dance stage, the swipe across the dancers at frame 2650, then `moreEvents`
  // (script entries, each led by a comma); `quickAdvert`: the level-end interstitial is ready
  // at once and shows for half a second.
  void playLevelOne(const std::string& moreEvents, bool quickAdvert) {
    const std::string script = R"({"events": [{"frame": 420, "tap": [0.5, 0.4]},
        {"frame": 2650, "drag": {"from": [0.01, 0.6], "to": [0.75, 0.63], "frames": 40}})" +
                               moreEvents + "]}";
    std::vector<std::string> options = {"--level", "1"};
    if (quickAdvert) {
      for (const std::string& o :
           sdkOptions(R"({"interstitialReadyAfter": 0, "advertDuration": 0.5})"))
        options.push_back(o);
    }
    runHeadless(script, 3300, options);
  }
};

TEST_F(DanceFinishTest, ASwipeCollectsTheDancersForTheirDiamondsThenTheThemeUnlockerEndsTheLevel) {
  // Level 1 ends on the dance stage: ten of the eleven hoops a run left alone brings are
  // thrown at three dancers; a swipe across the stage collects all three.
  playLevelOne(R"(, {"frame": 2900, "tap": [0.5, 0.198]}, {"frame": 2960, "tap": [0.5, 0.323]})",
               false);
  auto finish = find("player_mode", "mode", "DanceFinish");
  ASSERT_TRUE(finish);
  const int hoops = events[*finish]["hoops"];
  ASSERT_GE(hoops, 4) << "enough hoops for every dancer";
  const int before = cashAt(*finish);
  // Every dancer collected: one success tap each.
  int collected = 0;
  for (size_t i = *finish; i < events.size(); ++i) {
    collected += events[i]["event"] == "haptic" && events[i]["pattern"] == "success";
  }
  EXPECT_EQ(collected, 3);
  // Thrown hoops × 3 diamonds a hoop × 5 cash a diamond, paid before the unlocker's button.
  auto claim = find("sound", "name", "claim", *finish);
  ASSERT_TRUE(claim) << "the theme unlocker's button was pressed";
  EXPECT_EQ(cashAt(*claim) - before, (hoops - 1) * 3 * 5);
  // The unlocker pays 50 and moves on; the end-of-level menu is not shown in the first
  // levels of a dance finish.
  auto next = find("scene_loaded", "index", 2, *claim);
  ASSERT_TRUE(next);
  EXPECT_EQ(cashAt(*next) - cashAt(*claim + 1), 50);
  EXPECT_NEAR(frameOf(*next) - frameOf(*claim), 120, 3);
  EXPECT_FALSE(find("menu_shown", "menu", "EndLevelMenu", *finish));
}

}  // namespace

namespace {

TEST_F(DanceFinishTest, AfterTenLevelsTheContinueButtonBringsTheInterstitialThenTheEndLevelMenu) {
  // A player with ten levels behind them: the dance finish ends on the game menu's continue
  // button instead of the theme unlocker.
  ASSERT_TRUE(program::writePlayerData(path("data"), 10));
  playLevelOne(R"(, {"frame": 2900, "tap": [0.5, 0.198]},
      {"after": "EndLevelMenu", "frame": 30, "tap": )" +
                   std::string(kClaim) + "}",
               true);
  auto finish = find("player_mode", "mode", "DanceFinish");
  ASSERT_TRUE(finish);
  // The continue tap asks for the level-end interstitial; the menu comes once it has closed.
  std::optional<size_t> inter;
  for (size_t i = *finish; i < events.size(); ++i) {
    const json& e = events[i];
    if (e["event"] == "publisher" && e["call"] == "showInterstitial" &&
        e["location"] == "LevelEnded" && e["result"] == "closed") {
      inter = i;
      break;
    }
  }
  ASSERT_TRUE(inter) << "no interstitial at LevelEnded after the finish";
  EXPECT_GE(frameOf(*inter), 2901) << "not before the continue button's tap";
  auto menu = find("menu_shown", "menu", "EndLevelMenu", *finish);
  ASSERT_TRUE(menu);
  EXPECT_GT(*menu, *inter);
  EXPECT_NEAR(frameOf(*menu), frameOf(*inter), 1);
  // No theme unlocker: nothing paid and nothing loaded between the finish and the menu.
  EXPECT_FALSE(find("sound", "name", "claim", *finish).value_or(SIZE_MAX) < *menu);
  EXPECT_FALSE(find("scene_loaded", {}, {}, *finish).value_or(SIZE_MAX) < *menu);
  // The claim pays the fixed reward and the next level follows after its delay.
  auto claim = find("sound", "name", "claim", *menu);
  ASSERT_TRUE(claim);
  auto next = find("scene_loaded", {}, {}, *claim);
  ASSERT_TRUE(next);
  EXPECT_EQ(cashAt(*next) - cashAt(*menu + 1), 15);
  EXPECT_NEAR(frameOf(*next) - frameOf(*claim), 120, 3);
}

TEST_F(DanceFinishTest, ASecondContinueTapDuringTheAdvertOpensNothingMore) {
  ASSERT_TRUE(program::writePlayerData(path("data"), 10));
  // The second tap comes while the half-second interstitial shows.
  playLevelOne(R"(, {"frame": 2900, "tap": [0.5, 0.198]}, {"frame": 2912, "tap": [0.5, 0.198]})",
               true);
  auto finish = find("player_mode", "mode", "DanceFinish");
  ASSERT_TRUE(finish);
  int interstitials = 0, menus = 0, giftFills = 0;
  for (size_t i = *finish; i < events.size(); ++i) {
    const json& e = events[i];
    interstitials += e["event"] == "publisher" && e["call"] == "showInterstitial" &&
                     e["location"] == "LevelEnded" && e["result"] == "shown";
    menus += e["event"] == "menu_shown" && e["menu"] == "EndLevelMenu";
    giftFills += e["event"] == "kv_write" && e["key"] == "GiftFilledPercent";
  }
  EXPECT_EQ(interstitials, 1);
  EXPECT_EQ(menus, 1) << "the end-of-level menu opens once";
  EXPECT_EQ(giftFills, 1) << "the gift meter fills once a level";
}

}  // namespace
