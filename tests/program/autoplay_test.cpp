// SPDX-License-Identifier: MIT
// The bot from outside: a seed gives one run, its recording replays without it, its options
// are checked, it passes the movers of the last levels unhit (at a slow device's frame rate
// too), and a window left alone on the main menu starts playing by itself, on a demo that
// saves nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "engine/storage/sqlite_key_value_store.hpp"
#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

using program::assetsDir;

struct AutoplayTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Level 2 played by the bot to the next level's main menu.
  program::RunResult play(const std::string& seed, const std::string& log,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless",
                                  "--frames",
                                  "9000",
                                  "--level",
                                  "2",
                                  "--autoplay",
                                  seed,
                                  "--autoplay-levels",
                                  "1",
                                  "--data-dir",
                                  path(log + ".data"),
                                  "--event-log",
                                  path(log),
                                  "--assets",
                                  assetsDir()};
    args.insert(args.end(), more.begin(), more.end());
    return program::run(args);
  }
  std::vector<json> withoutTime(const std::string& log) {
    auto lines = program::readEventLog(path(log));
    for (auto& l : lines) l.erase("t");
    return lines;
  }
};

TEST_F(AutoplayTest, ASeedPlaysOneRunAndAnotherSeedAnother) {
  ASSERT_EQ(play("4", "a.jsonl").status, 0);
  ASSERT_EQ(play("4", "b.jsonl").status, 0);
  ASSERT_EQ(play("5", "c.jsonl").status, 0);
  const auto a = withoutTime("a.jsonl"), b = withoutTime("b.jsonl"), c = withoutTime("c.jsonl");
  ASSERT_GT(a.size(), 50u);
  EXPECT_EQ(a, b) << "the same seed, the same run";
  EXPECT_NE(a, c) << "another seed reacts at other moments";
  // It ends itself once the level is claimed and the next one is up.
  bool passed = false;
  for (const json& e : a)
    passed |= e["event"] == "kv_write" && e["key"] == "Level_2" && e["value"] == 1;
  EXPECT_TRUE(passed);
  json lastMenu;
  for (const json& e : a) {
    if (e["event"] == "menu_shown") lastMenu = e;
  }
  EXPECT_EQ(lastMenu["menu"], "MainMenu") << lastMenu.dump();
  EXPECT_EQ(a.back()["frame"], lastMenu["frame"].get<int>() + 1) << "ended a frame later";
}

TEST_F(AutoplayTest, ARecordedRunReplaysToTheSameEventLogWithoutTheBot) {
  auto r = play("3", "a.jsonl", {"--record", path("rec.json")});
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(path("rec.json"));
  const json rec = json::parse(in, nullptr, false);
  ASSERT_TRUE(rec.is_object());
  for (const json& word : rec["recording"]["options"]) {
    EXPECT_EQ(word.get<std::string>().rfind("--autoplay", 0), std::string::npos)
        << "a replay plays the bot's touches, not the bot again";
  }
  ASSERT_GT(rec["events"].size(), 100u) << "the bot's presses, drags and taps are recorded";

  r = program::run({"--headless", "--data-dir", path("replay.data"), "--input-script",
                    path("rec.json"), "--event-log", path("b.jsonl"), "--assets", assetsDir()});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto a = withoutTime("a.jsonl"), b = withoutTime("b.jsonl");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
}

TEST_F(AutoplayTest, BadOptionsAreRefusedWithWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--autoplay", "soon"}, "option --autoplay: \"soon\" is not a seed"},
      {{"--autoplay", "-3"}, "option --autoplay: \"-3\" is not a seed"},
      {{"--attract-after", "soon"}, "option --attract-after: \"soon\" is not a number of seconds"},
      {{"--attract-after", "-1"}, "option --attract-after: \"-1\" is not a number of seconds"},
      {{"--attract-after", "5s"}, "option --attract-after: \"5s\" is not a number of seconds"},
      {{"--attract-after", " 5"}, "option --attract-after: \" 5\" is not a number of seconds"},
      {{"--attract-after", "nan"}, "option --attract-after: \"nan\" is not a number of seconds"},
      {{"--autoplay", "--autoplay-levels", "0"},
       "option --autoplay-levels: \"0\" is not a number of levels"},
      {{"--autoplay-levels", "2"}, "give --autoplay too"},
      {{"--autoplay-levels"}, "--autoplay-levels"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless", "--frames", "5",        "--data-dir",
                                  path("data"), "--assets", assetsDir()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = program::run(args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // The seed may be left out, also right before another option.
  auto r = program::run({"--headless", "--frames", "5", "--autoplay", "--data-dir", path("data"),
                         "--assets", assetsDir()});
  EXPECT_EQ(r.status, 0) << r.output;
  r = program::run({"--help"});
  EXPECT_NE(r.output.find("--autoplay [SEED]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--autoplay-levels N"), std::string::npos) << r.output;
}

TEST_F(AutoplayTest, TheBotTimesPendulumsAndWeavesTheGauntletWithoutAHit) {
  // The last two levels: swinging balls across the whole road, sliding blocks, and a
  // gauntlet of walls and block stacks that a fever gone early leaves to be woven through.
  for (const char* level : {"11", "12"}) {
    for (int seed = 1; seed <= 8; ++seed) {
      const std::string log = fmt::format("{}-{}.jsonl", level, seed);
      auto r =
          program::run({"--headless", "--frames", "9000", "--level", level, "--autoplay",
                        std::to_string(seed), "--autoplay-levels", "1", "--data-dir",
                        path(log + ".data"), "--event-log", path(log), "--assets", assetsDir()});
      ASSERT_EQ(r.status, 0) << r.output;
      bool passed = false;
      for (const json& e : withoutTime(log)) {
        passed |= e["event"] == "kv_write" && e["key"] == fmt::format("Level_{}", level);
        EXPECT_FALSE(e["event"] == "obstacle" && e["outcome"] == "hit")
            << "level " << level << ", seed " << seed << ": " << e.dump();
      }
      EXPECT_TRUE(passed) << "level " << level << ", seed " << seed << " was not passed";
    }
  }
}

TEST_F(AutoplayTest, OnASlowDeviceTheBotStillPassesBeamsAndMoversUnhit) {
  // A frame's drag is added at every physics step of the frame: at 15 or 20 frames a second
  // the bot's steering, tuned at 60, overshot until it swayed off beams and into movers.
  // The frames' times come from a recording's header, as a slow windowed session leaves them.
  struct Case {
    const char* level;
    const char* frameTime;
    int seed;
  };
  for (const Case& c : {Case{"1", "0.05", 1}, Case{"5", "0.05", 1}, Case{"3", "0.0667", 2},
                        Case{"5", "0.0667", 2}, Case{"11", "0.0667", 2}}) {
    const std::string name = fmt::format("slow-{}-{}", c.level, c.frameTime);
    program::writeFile(path(name + ".json"),
                       fmt::format(R"({{"recording": {{"build": "another", "frames": 2400,
                                   "frameTimes": [{}], "options": ["--level", "{}"]}},
                                   "events": []}})",
                                   c.frameTime, c.level));
    auto r = program::run({"--headless", "--force-replay", "--input-script", path(name + ".json"),
                           "--autoplay", std::to_string(c.seed), "--autoplay-levels", "1",
                           "--data-dir", path(name + ".data"), "--event-log", path(name + ".jsonl"),
                           "--assets", assetsDir()});
    ASSERT_EQ(r.status, 0) << r.output;
    bool passed = false;
    for (const json& e : withoutTime(name + ".jsonl")) {
      passed |= e["event"] == "kv_write" && e["key"] == fmt::format("Level_{}", c.level);
      EXPECT_FALSE(e["event"] == "obstacle" && e["outcome"] == "hit") << name << ": " << e.dump();
      EXPECT_FALSE(e["event"] == "player_mode" && e["mode"] == "Fallen")
          << name << ": " << e.dump();
    }
    EXPECT_TRUE(passed) << name << " was not passed";
  }
}

// Every row of the saved store, read from the file itself.
std::map<std::string, int> storedRows(const std::string& file) {
  std::map<std::string, int> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

TEST_F(AutoplayTest, AnAttractRunLeavesTheSavedProgressAsItWas) {
  // A player past the first ten levels, with cash, half-full meters and a skin, who left
  // level 1's main menu alone: the demo plays it to the end-of-level menu, where cash and the
  // gift meter change.
  const std::string data = path("data");
  {
    auto store = engine::SqliteKeyValueStore::open(data + "/prefs.sqlite3");
    ASSERT_TRUE(store);
    const std::map<std::string, int> player{{"globalSettingsInitialized", 1},
                                            {"soundOn", 1},
                                            {"vibrationOn", 1},
                                            {"currentLevel", 1},
                                            {"totalLevelsPassed", 10},
                                            {"CashAmount", 77},
                                            {"GiftFilledPercent", 20},
                                            {"SilhouetteFilledPercent", 40},
                                            {"SilhouetteIndex", 1},
                                            {"ModelSkin_3", 1},
                                            {"ModelSkinSelected", 3}};
    for (const auto& [key, value] : player) store->setInt(key, value);
    for (int i = 1; i <= 10; ++i) store->setInt("Level_" + std::to_string(i), 1);
  }
  const auto before = storedRows(data + "/prefs.sqlite3");
  ASSERT_EQ(before.at("CashAmount"), 77);

  auto r =
      program::run({"--headless", "--frames", "3000", "--level", "1", "--attract-after", "1",
                    "--data-dir", data, "--event-log", path("log.jsonl"), "--assets", assetsDir()});
  ASSERT_EQ(r.status, 0) << r.output;
  bool ended = false, earned = false, filled = false;
  for (const json& e : withoutTime("log.jsonl")) {
    ended |= e["event"] == "menu_shown" && e["menu"] == "EndLevelMenu";
    // The demo's run is not the player's: nothing reports it, and no advert plays for nobody.
    EXPECT_FALSE(e["event"] == "analytics" && e["call"] == "progression") << e.dump();
    // Vibration is on, and the device is in nobody's hand.
    EXPECT_NE(e["event"], "haptic") << e.dump();
    if (e["event"] == "publisher") {
      for (const char* call : {"missionStarted", "levelUp", "showInterstitial", "showRewarded"})
        EXPECT_NE(e["call"], call) << e.dump();
    }
    if (e["event"] != "kv_write" || !e.value("overlay", false)) continue;
    earned |= e["key"] == "CashAmount" && e["value"].get<int>() > 77;
    filled |= e["key"] == "GiftFilledPercent" && e["value"].get<int>() > 20;
  }
  ASSERT_TRUE(ended) << "the demo did not play to the end-of-level menu";
  EXPECT_TRUE(earned) << "the demo earned no cash";
  EXPECT_TRUE(filled) << "the demo filled no gift meter";
  EXPECT_EQ(storedRows(data + "/prefs.sqlite3"), before);
}

TEST_F(AutoplayTest, AWindowLeftAloneOnTheMainMenuStartsPlayingByItself) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  // Two seconds on the main menu, then the bot starts the run: no script, no --autoplay.
  // Unpaced: the attract mode counts game time, which --fixed-step makes 1/60 s a frame.
  auto windowed = [&](const std::string& log, const std::string& attractAfter) {
    auto r = program::runProgram("xvfb-run", {"-a",
                                              "-s",
                                              "-screen 0 360x640x24",
                                              program::binary(),
                                              "--fixed-step",
                                              "--frames",
                                              "300",
                                              "--frame-rate",
                                              "0",
                                              "--quality",
                                              "low",
                                              "--level",
                                              "1",
                                              "--attract-after",
                                              attractAfter,
                                              "--data-dir",
                                              path(log + ".data"),
                                              "--event-log",
                                              path(log),
                                              "--assets",
                                              assetsDir()});
    ASSERT_EQ(r.status, 0) << r.output;
  };
  windowed("w.jsonl", "2");
  windowed("off.jsonl", "0");
  const auto lines = withoutTime("w.jsonl");
  int64_t menuAt = -1, runAt = -1;
  for (const json& e : lines) {
    if (menuAt < 0 && e["event"] == "menu_shown" && e["menu"] == "MainMenu") menuAt = e["frame"];
    if (runAt < 0 && e["event"] == "player_mode" && e["mode"] == "Running") runAt = e["frame"];
  }
  ASSERT_GE(menuAt, 0);
  ASSERT_GE(runAt, 0) << "nobody started the run";
  EXPECT_GE(runAt - menuAt, 2 * 60) << "it waits for the menu to be left alone";
  EXPECT_LE(runAt - menuAt, 3 * 60) << "then starts like a person would";
  for (const json& e : withoutTime("off.jsonl")) {
    EXPECT_FALSE(e["event"] == "player_mode" && e["mode"] == "Running")
        << "--attract-after 0 switches the attract mode off";
  }
}

}  // namespace
