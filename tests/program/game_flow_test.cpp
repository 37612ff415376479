// SPDX-License-Identifier: MIT
// The game's flow seen from outside: start-up, level loads, the first touch, restarts and
// next levels, the progression events and the rate-us popup, through the event log of
// headless runs driven by input scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

using program::assetsDir;

json readJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The boot scene's controller starts the first level once its managers are ready: the
// desktop publisher SDK has an interstitial after a second, and a debug run (no SDK set-up)
// waits out the advertising manager's five seconds.
using program::kStartedFrame;

struct GameFlowTest : program::EventLogRun {
  // Runs the game headless with the script's events (JSON objects without the outer list).
  void play(const std::vector<std::string>& scriptEvents, int frames,
            const std::vector<std::string>& extra = {}) {
    std::string script = "{\"events\": [";
    for (size_t i = 0; i < scriptEvents.size(); ++i) script += (i ? "," : "") + scriptEvents[i];
    runHeadless(script + "]}", frames, extra);
  }

  static std::string key(int frame, const std::string& name) {
    return "{\"frame\": " + std::to_string(frame) + ", \"key\": \"" + name + "\"}";
  }
  static std::string tap(int frame, double x, double y) {
    return "{\"frame\": " + std::to_string(frame) + ", \"tap\": [" + std::to_string(x) + ", " +
           std::to_string(y) + "]}";
  }

  std::vector<int> loadedLevels() const {
    std::vector<int> out;
    for (const auto& e : ofKind("scene_loaded")) {
      if (e["index"].get<int>() > 0) out.push_back(e["index"]);
    }
    return out;
  }
  // The publisher calls and analytics progressions of the run, as "call[:level]" and
  // "analytics:status:label2", in order.
  std::vector<std::string> progression() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e["event"] == "publisher") {
        std::string c = e["call"];
        if (c != "levelUp" && c != "missionStarted" && c != "missionFailed" &&
            c != "missionComplete") {
          continue;
        }
        if (e.contains("level")) c += ":" + std::to_string(e["level"].get<int>());
        out.push_back(c);
      } else if (e["event"] == "analytics" && e["call"] == "progression") {
        out.push_back("analytics:" + e["status"].get<std::string>() + ":" +
                      e["label2"].get<std::string>());
      }
    }
    return out;
  }
  int buildSceneCount() const {
    return static_cast<int>(readJson(assetsDir() + "/build.json")["scenes"].size());
  }
};

TEST_F(GameFlowTest, FirstLaunchWritesItsValuesThenLoadsLevelOneBehindTheLoadingMenu) {
  play({}, 200);
  std::vector<std::string> expected{"soundOn", "vibrationOn", "currentLevel", "totalLevelsPassed"};
  for (int i = 1; i < buildSceneCount(); ++i) expected.push_back("Level_" + std::to_string(i));
  for (const char* k :
       {"CashAmount", "SilhouetteIndex", "SilhouetteFilledPercent", "GiftFilledPercent"}) {
    expected.push_back(k);
  }
  for (int i = 0; i < 6; ++i) expected.push_back("ModelSkin_" + std::to_string(i));
  expected.push_back("ModelSkinSelected");
  expected.push_back("globalSettingsInitialized");
  std::vector<std::string> written;
  for (const auto& e : ofKind("kv_write")) {
    if (written.size() == expected.size()) break;
    written.push_back(e["key"]);
    // The switches start on and the record is marked as set up; everything else is 0.
    bool one = written.back() == "soundOn" || written.back() == "vibrationOn" ||
               written.back() == "globalSettingsInitialized";
    EXPECT_EQ(e["value"], one ? 1 : 0) << e.dump();
  }
  EXPECT_EQ(written, expected);

  auto setup = find("publisher", "call", "setup");
  auto banner = find("publisher", "call", "showBanner");
  auto analytics = find("analytics", "call", "initialize");
  auto loading = find("log", "message", "All managers loaded, Loading scene: 1 ...");
  auto level = find("scene_loaded", "index", 1);
  ASSERT_TRUE(setup && banner && analytics && loading && level);
  EXPECT_LT(*setup, *banner);
  EXPECT_LT(*banner, *analytics);
  EXPECT_LT(*analytics, *loading);
  EXPECT_LT(*loading, *level);
  EXPECT_EQ(events[*loading]["frame"], events[*level]["frame"]) << "loaded at the end of its frame";

  // The menus come from the boot scene's menu registry.
  auto loadingMenu = find("menu_shown", "menu", "LoadingMenu");
  auto mainMenu = find("menu_shown", "menu", "MainMenu");
  ASSERT_TRUE(loadingMenu) << "the loading menu is shown while the managers come up";
  ASSERT_TRUE(mainMenu);
  EXPECT_LT(*loadingMenu, *loading);
  EXPECT_GT(*mainMenu, *level);
  EXPECT_TRUE(progression().empty()) << "nothing is reported before the first touch";
  EXPECT_FALSE(find("publisher", "call", "rateUsPopup"));
}

TEST_F(GameFlowTest, ATapElsewhereStartsTheRunOnceAndReportsIt) {
  play({tap(kStartedFrame, 0.5, 0.45), tap(kStartedFrame + 30, 0.5, 0.45)}, kStartedFrame + 60);
  auto gameMenu = find("menu_shown", "menu", "GameMenu");
  ASSERT_TRUE(gameMenu);
  EXPECT_EQ(events[*gameMenu]["frame"], kStartedFrame);
  EXPECT_EQ(progression(),
            (std::vector<std::string>{"levelUp:1", "missionStarted:1", "analytics:Start:00000"}));
  auto start = find("analytics", "status", "Start");
  ASSERT_TRUE(start);
  const json platform = readJson(assetsDir() + "/config/platform.json");
  EXPECT_EQ(events[*start]["label1"], platform["version"]) << "the application's version";
}

TEST_F(GameFlowTest, ATapOnTheSettingsButtonDoesNotStartTheRun) {
  // The main menu's settings button (top left).
  play({tap(kStartedFrame, 0.125, 0.92)}, kStartedFrame + 50);
  ASSERT_TRUE(find("scene_loaded", "index", 1));
  EXPECT_FALSE(find("menu_shown", "menu", "GameMenu"));
  EXPECT_TRUE(progression().empty());
  // The settings button took its tap: its panel opened with a haptic.
  auto haptic = find("haptic");
  ASSERT_TRUE(haptic);
  EXPECT_GE(events[*haptic]["frame"].get<int>(), kStartedFrame);
}

TEST_F(GameFlowTest, ATapOnTheShopButtonOpensTheShopAndDoesNotStartTheRun) {
  // Top right: the shop button, shown once the game has a shop.
  play({tap(kStartedFrame, 0.815, 0.92)}, kStartedFrame + 30);
  auto shop = find("menu_shown", "menu", "ShopMenu");
  ASSERT_TRUE(shop);
  EXPECT_EQ(events[*shop]["frame"], kStartedFrame + 1) << "a tap clicks as it lifts, a frame on";
  EXPECT_FALSE(find("menu_shown", "menu", "GameMenu"));
  EXPECT_TRUE(progression().empty());
}

TEST_F(GameFlowTest, RestartReportsTheFailureAndReloadsTheSavedLevel) {
  play({tap(kStartedFrame, 0.5, 0.45), key(kStartedFrame + 20, "R")}, kStartedFrame + 60);
  EXPECT_EQ(progression(),
            (std::vector<std::string>{"levelUp:1", "missionStarted:1", "analytics:Start:00000",
                                      "missionFailed", "analytics:Fail:00000"}));
  EXPECT_EQ(loadedLevels(), (std::vector<int>{1, 1}));
  // Every menu is reset and hidden before the reload, then the main menu is back.
  auto fail = find("analytics", "status", "Fail");
  ASSERT_TRUE(fail);
  auto hidden = find("menu_hidden", "menu", "GameMenu", *fail);
  auto reload = find("scene_loaded", "index", 1, *fail);
  auto mainAgain = find("menu_shown", "menu", "MainMenu", *fail);
  ASSERT_TRUE(hidden && reload && mainAgain);
  EXPECT_LT(*hidden, *reload);
  EXPECT_GT(*mainAgain, *reload);
}

TEST_F(GameFlowTest, NextLevelReportsTheCompletionAndFollowsTheLevelOrder) {
  play({tap(kStartedFrame, 0.5, 0.45), key(kStartedFrame + 20, "N"),
        tap(kStartedFrame + 40, 0.5, 0.45), key(kStartedFrame + 60, "N"),
        key(kStartedFrame + 80, "N")},
       kStartedFrame + 120);
  EXPECT_EQ(progression(),
            (std::vector<std::string>{"levelUp:1", "missionStarted:1", "analytics:Start:00000",
                                      "missionComplete", "levelUp:2", "analytics:Complete:00000",
                                      "missionStarted:2", "analytics:Start:00001",
                                      "missionComplete", "levelUp:3", "analytics:Complete:00001",
                                      "missionComplete", "levelUp:4", "analytics:Complete:00002"}));
  std::vector<int> levels = loadedLevels();
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + 3), (std::vector<int>{1, 2, 3}));
  // All passed: a random level, never the one just played.
  EXPECT_NE(levels[3], 3);
  EXPECT_GE(levels[3], 1);
}

TEST_F(GameFlowTest, SkippedLevelsAreLeftOutOnceEveryLevelIsPassed) {
  const int levels = buildSceneCount() - 1;
  ASSERT_GE(levels, 3);
  std::vector<std::string> script;
  const int presses = levels + 8;
  for (int i = 0; i < presses; ++i) script.push_back(key(kStartedFrame + 20 * i, "N"));
  play(script, kStartedFrame + 20 * presses + 20, {"--levels-to-skip", "1"});
  // Build order first (1 is not skipped while unpassed), then never 1 and never the same
  // level twice in a row.
  const std::vector<int> loaded = loadedLevels();
  ASSERT_EQ(loaded.size(), static_cast<size_t>(presses + 1));
  for (int i = 0; i < levels; ++i) EXPECT_EQ(loaded[i], i + 1);
  for (size_t i = levels; i < loaded.size(); ++i) {
    EXPECT_GE(loaded[i], 2) << "load " << i;
    EXPECT_LE(loaded[i], levels) << "load " << i;
    EXPECT_NE(loaded[i], loaded[i - 1]) << "load " << i;
  }
}

TEST_F(GameFlowTest, RateUsComesOnLoadsAfterThreeAndSixLevelsPassed) {
  std::vector<std::string> script;
  for (int i = 0; i < 6; ++i) script.push_back(key(kStartedFrame + 20 * i, "N"));
  play(script, kStartedFrame + 140);
  // The levels passed at each level load: 0 at start-up, then one more per N.
  std::vector<int> passedAtPopup;
  int passed = -1;
  for (const auto& e : events) {
    if (e["event"] == "scene_loaded" && e["index"].get<int>() > 0) ++passed;
    if (e["event"] == "publisher" && e["call"] == "rateUsPopup") passedAtPopup.push_back(passed);
  }
  EXPECT_EQ(passed, 6);
  EXPECT_EQ(passedAtPopup, (std::vector<int>{3, 6}));
}

TEST_F(GameFlowTest, DebugModeSendsNoSdkOrAnalyticsEvents) {
  play({tap(kStartedFrame, 0.5, 0.45), key(kStartedFrame + 20, "N"), key(kStartedFrame + 40, "R")},
       kStartedFrame + 80, {"--debug"});
  for (const auto& e : events) {
    EXPECT_NE(e["event"], "analytics") << e.dump();
    if (e["event"] == "publisher") {
      EXPECT_NE(e["call"], "setup") << e.dump();
      EXPECT_NE(e["call"], "showBanner") << e.dump();
    }
  }
  EXPECT_TRUE(progression().empty());
  // The flow itself is unchanged: started, advanced, restarted.
  EXPECT_TRUE(find("menu_shown", "menu", "GameMenu"));
  EXPECT_EQ(loadedLevels(), (std::vector<int>{1, 2, 2}));
}

TEST_F(GameFlowTest, LevelOptionLoadsThatSceneAndARestartReloadsIt) {
  play({key(kStartedFrame, "R"), key(kStartedFrame + 20, "N")}, kStartedFrame + 60,
       {"--level", "3"});
  ASSERT_TRUE(find("log", "message", "All managers loaded, Loading scene: 3 ..."));
  // Restart reloads 3 (now the saved level); the next level follows the order: 1 is first.
  EXPECT_EQ(loadedLevels(), (std::vector<int>{3, 3, 1}));
}

TEST_F(GameFlowTest, ProgressSurvivesTheNextStart) {
  play({key(kStartedFrame, "N")}, kStartedFrame + 20);
  ASSERT_EQ(loadedLevels(), (std::vector<int>{1, 2}));
  play({}, kStartedFrame);
  for (const auto& e : ofKind("kv_write")) {
    EXPECT_NE(e["key"], "globalSettingsInitialized") << "first-launch values are not written again";
  }
  EXPECT_EQ(loadedLevels(), (std::vector<int>{2}));
  // --first-launch forces them and starts from level 1 again.
  play({}, kStartedFrame, {"--first-launch"});
  EXPECT_TRUE(find("kv_write", "key", "globalSettingsInitialized"));
  EXPECT_EQ(loadedLevels(), (std::vector<int>{1}));
}

TEST_F(GameFlowTest, CashIsWrittenThroughOnEveryChangeAndKeptForTheNextStart) {
  // The run's display shows the stored cash, then the debug key sets it: the store is
  // written at once and the change taps.
  const int key = kStartedFrame + 30;
  play({tap(kStartedFrame, 0.5, 0.45), GameFlowTest::key(key, "C")}, key + 20,
       {"--debug", "--state-every", "5"});
  auto shown = find("menu_shown", "menu", "GameMenu");
  ASSERT_TRUE(shown);
  auto change = find("kv_write", "value", 9999);
  ASSERT_TRUE(change);
  EXPECT_EQ(events[*change]["key"], "CashAmount");
  EXPECT_EQ(events[*change]["frame"], key);
  auto tapAfter = find("haptic", "pattern", "light impact", *change);
  ASSERT_TRUE(tapAfter);
  EXPECT_EQ(events[*tapAfter]["frame"], key);
  for (const auto& e : ofKind("kv_write")) {
    if (e["key"] == "CashAmount" && e["frame"].get<int>() < key) {
      EXPECT_EQ(e["value"], 0) << e.dump();
    }
  }
  std::vector<json> states = ofKind("state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back()["cash"], 9999);

  // The next start reads it back from disk, and the run's display shows and rewrites it.
  play({tap(kStartedFrame, 0.5, 0.45)}, kStartedFrame + 10, {"--state-every", "5"});
  states = ofKind("state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front()["cash"], 9999);
  auto rewrite = find("kv_write", "key", "CashAmount");
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(events[*rewrite]["value"], 9999);
  EXPECT_GE(events[*rewrite]["frame"].get<int>(), kStartedFrame) << "no first-launch reset";
}

// [SECTION] The run: the character on the shipped levels, seen through the state lines.

struct RunFlowTest : GameFlowTest {
  // The player object of every state line from `from` on.
  std::vector<json> playerStates(int from = 0) const {
    std::vector<json> out;
    for (const auto& e : ofKind("state")) {
      if (e["frame"].get<int>() >= from && e["player"].is_object()) out.push_back(e["player"]);
    }
    return out;
  }
  std::vector<std::string> modes() const {
    std::vector<std::string> out;
    for (const auto& e : ofKind("player_mode")) out.push_back(e["mode"]);
    return out;
  }
  // A finger put down and moved a step every frame to `toX`, then held there.
  static std::string drag(int frame, double fromX, double toX, int frames) {
    std::string out = "{\"frame\": " + std::to_string(frame) + ", \"down\": [" +
                      std::to_string(fromX) + ", 0.3]}";
    for (int i = 1; i <= frames; ++i) {
      const double x = fromX + (toX - fromX) * i / frames;
      out += ", {\"frame\": " + std::to_string(frame + i) + ", \"move\": [" + std::to_string(x) +
             ", 0.3]}";
    }
    return out;
  }
};

TEST_F(RunFlowTest, ATapStartsTheRunAndTheCharacterRunsAlongTheTrack) {
  play({tap(kStartedFrame, 0.5, 0.4)}, kStartedFrame + 300, {"--state-every", "20"});
  std::vector<json> before = playerStates();
  ASSERT_FALSE(before.empty()) << "the level has a character";
  EXPECT_EQ(before.front()["mode"], "Waiting");
  EXPECT_EQ(before.front()["hoops"], 1) << "a new skin starts with one hoop";
  std::vector<json> after = playerStates(kStartedFrame + 20);
  ASSERT_GE(after.size(), 10u);
  for (size_t i = 1; i < after.size(); ++i) {
    EXPECT_GT(after[i]["position"][2].get<double>(), after[i - 1]["position"][2].get<double>());
    EXPECT_GE(after[i]["progress"].get<double>(), after[i - 1]["progress"].get<double>());
    EXPECT_EQ(after[i]["mode"], "Running");
    EXPECT_TRUE(after[i]["input"].get<bool>());
  }
  EXPECT_GT(after.back()["progress"].get<double>(), 0.1);
  EXPECT_LT(after.back()["progress"].get<double>(), 1.0);
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running"}));
}

TEST_F(RunFlowTest, AHeldDragMovesTheCharacterSidewaysWithinTheTracksWidth) {
  // Level 1 runs straight down the middle for its first fifty metres.
  const int down = kStartedFrame + 30;
  play({tap(kStartedFrame, 0.5, 0.4), drag(down, 0.5, 0.95, 40)}, kStartedFrame + 200,
       {"--state-every", "10"});
  double widest = 0;
  for (const json& p : playerStates(down)) {
    const double x = p["position"][0].get<double>();
    EXPECT_LE(std::abs(x), 2.5) << "the road is five metres wide";
    widest = std::max(widest, x);
  }
  EXPECT_GT(widest, 1.5) << "a drag to the right moves it to the right";
}

TEST_F(RunFlowTest, RunningThroughARowOfPickupsRaisesTheHoopsByTheRowsCount) {
  // Level 1's first row: five hoops down the middle, ten to twenty metres in.
  play({tap(kStartedFrame, 0.5, 0.4)}, kStartedFrame + 360, {"--state-every", "10"});
  int beforeRow = -1, afterRow = -1;
  for (const json& p : playerStates(kStartedFrame)) {
    const double z = p["position"][2].get<double>();
    if (z < 9 && beforeRow < 0) beforeRow = p["hoops"];
    if (z > 22 && z < 28) afterRow = p["hoops"];
  }
  EXPECT_EQ(beforeRow, 1);
  EXPECT_EQ(afterRow, 6);
}

TEST_F(RunFlowTest, ARunLeftAloneOnEveryLevelReachesTheFinishInHalfAMinuteToAMinute) {
  // Levels 1 and 3 end on the dance stage, level 2 on the score platforms.
  const char* finishes[] = {"DanceFinish", "PlatformFinish", "DanceFinish"};
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string finishMode = finishes[level - 1];
    play({tap(kStartedFrame, 0.5, 0.4)}, kStartedFrame + 60 * 65,
         {"--level", std::to_string(level), "--state-every", "60"});
    std::optional<size_t> started = find("player_mode", "mode", "Running");
    std::optional<size_t> finished = find("player_mode", "mode", finishMode);
    ASSERT_TRUE(started && finished) << "it never stalls on the way";
    const double seconds =
        (events[*finished]["frame"].get<int>() - events[*started]["frame"].get<int>()) / 60.0;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    std::vector<json> states = playerStates();
    EXPECT_GT(states.back()["progress"].get<double>(), 0.95);
    EXPECT_EQ(states.back()["mode"], finishMode);
    EXPECT_FALSE(find("player_mode", "mode", "Fallen")) << "the bridge is crossed";
  }
}

TEST_F(RunFlowTest, FallingOffTheBridgeFailsThenAnAdvertThenTheRestartMenuWhoseButtonReloads) {
  // Held far to the right through level 1's narrow bridge, fifty metres in.
  const int down = kStartedFrame + 30;
  play({tap(kStartedFrame, 0.5, 0.4), drag(down, 0.5, 0.95, 40)}, kStartedFrame + 1500,
       {"--state-every", "30"});
  std::optional<size_t> fallen = find("player_mode", "mode", "Fallen");
  ASSERT_TRUE(fallen);
  std::optional<size_t> advert = find("publisher", "call", "showInterstitial", *fallen);
  ASSERT_TRUE(advert);
  EXPECT_EQ(events[*advert]["location"], "LevelFailed");
  const int afterFall = events[*advert]["frame"].get<int>() - events[*fallen]["frame"].get<int>();
  EXPECT_NEAR(afterFall, 120, 2) << "two seconds after the fall";
  std::optional<size_t> menu = find("menu_shown", "menu", "RestartMenu", *advert);
  ASSERT_TRUE(menu);
  const int menuFrame = events[*menu]["frame"];

  // The restart button reloads the level with a new character waiting.
  const std::string release =
      "{\"frame\": " + std::to_string(menuFrame + 10) + ", \"up\": [0.95, 0.3]}";
  play({tap(kStartedFrame, 0.5, 0.4), drag(down, 0.5, 0.95, 40), release,
        tap(menuFrame + 30, 0.5, 0.42)},
       menuFrame + 120, {"--state-every", "30"});
  EXPECT_EQ(loadedLevels(), (std::vector<int>{1, 1}));
  std::optional<size_t> shown = find("menu_shown", "menu", "RestartMenu");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(find("scene_loaded", "index", 1, *shown));
  // The new level's character is made as the level loads, before the load is reported.
  EXPECT_TRUE(find("player_mode", "mode", "Waiting", *shown)) << "a new character waits";
}

}  // namespace
