// SPDX-License-Identifier: MIT
// How a finished level pays, seen from outside: the end-of-level menu after the finish, the
// plain and the advert-backed claim, the gift meter's stored percent, and the next level
// after the claim's delay, through the event log of headless runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/sqlite_key_value_store.hpp"
#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : "assets";
}

// Viewport points of the end-of-level menu's buttons (a portrait screen of any size).
constexpr const char* kClaim = "[0.5, 0.19]";
constexpr const char* kBonus = "[0.5, 0.307]";

struct EndLevelTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  std::vector<json> events;

  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Level 2 (it ends on the score platforms) left to run to its finish after the first touch; then
  // `tapAt` on the end-of-level menu half a second after it opens.
  void finishAndTap(const char* tapAt, const std::string& sdk = {},
                    const std::string& data = "data") {
    std::string script = R"({"events": [{"frame": 420, "tap": [0.5, 0.4]})";
    if (tapAt)
      script += R"(, {"after": "EndLevelMenu", "frame": 30, "tap": )" + std::string(tapAt) + "}";
    script += "]}";
    program::writeFile(path("script.json"), script);
    std::vector<std::string> args{"--headless",
                                  "--frames",
                                  "3000",
                                  "--data-dir",
                                  path(data),
                                  "--event-log",
                                  path("log.jsonl"),
                                  "--input-script",
                                  path("script.json"),
                                  "--assets",
                                  assetsDir(),
                                  "--level",
                                  "2"};
    if (!sdk.empty()) {
      program::writeFile(path("sdk.json"), sdk);
      args.insert(args.end(), {"--sdk-config", path("sdk.json")});
    }
    auto r = program::run(args);
    ASSERT_EQ(r.status, 0) << r.output;
    events = program::readEventLog(path("log.jsonl"));
  }
  std::optional<size_t> find(const std::string& kind, const std::string& field = {},
                             const json& value = {}, size_t from = 0) const {
    for (size_t i = from; i < events.size(); ++i) {
      const json& e = events[i];
      if (e["event"] != kind) continue;
      if (!field.empty() && (!e.contains(field) || e[field] != value)) continue;
      return i;
    }
    return std::nullopt;
  }
  // The last stored value of a key up to event `until`.
  int stored(const std::string& key, size_t until) const {
    int value = 0;
    for (size_t i = 0; i < until && i < events.size(); ++i) {
      if (events[i]["event"] == "kv_write" && events[i]["key"] == key) value = events[i]["value"];
    }
    return value;
  }
  int frameOf(size_t i) const { return events[i]["frame"]; }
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
};

TEST_F(DanceFinishTest, ASwipeCollectsTheDancersForTheirDiamondsThenTheThemeUnlockerEndsTheLevel) {
  // Level 1 ends on the dance stage: ten of the eleven hoops a run left alone brings are
  // thrown at three dancers; a swipe across the stage collects all three.
  const std::string script = R"({"events": [{"frame": 420, "tap": [0.5, 0.4]},
      {"frame": 2650, "drag": {"from": [0.01, 0.6], "to": [0.75, 0.63], "frames": 40}},
      {"frame": 2900, "tap": [0.5, 0.198]}, {"frame": 2960, "tap": [0.5, 0.323]}]})";
  program::writeFile(path("script.json"), script);
  auto r = program::run({"--headless", "--frames", "3300", "--data-dir", path("data"),
                         "--event-log", path("log.jsonl"), "--input-script", path("script.json"),
                         "--assets", assetsDir(), "--level", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  events = program::readEventLog(path("log.jsonl"));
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
  {
    auto store = engine::SqliteKeyValueStore::open(path("data") + "/prefs.sqlite3");
    ASSERT_TRUE(store);
    store->setInt("globalSettingsInitialized", 1);
    store->setInt("soundOn", 1);
    store->setInt("vibrationOn", 1);
    store->setInt("totalLevelsPassed", 10);
  }
  const std::string script = R"({"events": [{"frame": 420, "tap": [0.5, 0.4]},
      {"frame": 2650, "drag": {"from": [0.01, 0.6], "to": [0.75, 0.63], "frames": 40}},
      {"frame": 2900, "tap": [0.5, 0.198]},
      {"after": "EndLevelMenu", "frame": 30, "tap": )" +
                             std::string(kClaim) + "}]}";
  program::writeFile(path("script.json"), script);
  program::writeFile(path("sdk.json"), R"({"interstitialReadyAfter": 0, "advertDuration": 0.5})");
  auto r =
      program::run({"--headless", "--frames", "3300", "--data-dir", path("data"), "--event-log",
                    path("log.jsonl"), "--input-script", path("script.json"), "--sdk-config",
                    path("sdk.json"), "--assets", assetsDir(), "--level", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  events = program::readEventLog(path("log.jsonl"));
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

}  // namespace
