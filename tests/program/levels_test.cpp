// SPDX-License-Identifier: MIT
// Levels 4 and up as they were designed to play: the bot (a good player) reaches each finish
// in half a minute to a minute, carrying hoops for it, after every zone that switches the
// character's mode on the way. The every-level test checks that each is finished and passed;
// this one holds the levels to their designed length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

using program::assetsDir;

json readJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// What a level's file says the run must meet: its finish and the zones that switch the
// character's mode on the way.
struct LevelPlan {
  std::string finishMode;
  std::set<std::string> zoneModes;
};

void collectPrefabs(const json& object, std::set<std::string>& out) {
  if (object.contains("prefab")) out.insert(object["prefab"].get<std::string>());
  if (object.contains("children")) {
    for (const json& child : object["children"]) collectPrefabs(child, out);
  }
}

LevelPlan planOf(int level) {
  const json scene = readJson(assetsDir() + "/scenes/level_" + std::to_string(level) + ".json");
  std::set<std::string> prefabs;
  for (const json& object : scene["objects"]) collectPrefabs(object, prefabs);
  LevelPlan plan;
  if (prefabs.count("prefabs/finish/dance_finish_line")) plan.finishMode = "DanceFinish";
  if (prefabs.count("prefabs/finish/platform_finish_line")) plan.finishMode = "PlatformFinish";
  if (prefabs.count("prefabs/track/balance_beam")) plan.zoneModes.insert("Balance");
  if (prefabs.count("prefabs/track/shortcut")) plan.zoneModes.insert("Shortcut");
  if (prefabs.count("prefabs/track/rotating_swing")) plan.zoneModes.insert("RotatingSwing");
  if (prefabs.count("prefabs/zones/swing_chain")) plan.zoneModes.insert("ChainSwing");
  return plan;
}

struct LevelsTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  std::vector<json> events;

  void TearDown() override { program::removeTree(dir); }

  std::optional<size_t> find(const std::string& kind, const std::string& field, const json& value,
                             size_t from = 0) const {
    for (size_t i = from; i < events.size(); ++i) {
      if (events[i]["event"] == kind && events[i].value(field, json()) == value) return i;
    }
    return std::nullopt;
  }

  // The bot's seed is the level's number, as in the every-level test.
  void play(int level, int frames) {
    const std::string name = dir + "/level_" + std::to_string(level);
    auto r = program::run({"--headless", "--frames", std::to_string(frames), "--data-dir",
                           name + "-data", "--event-log", name + ".jsonl", "--autoplay",
                           std::to_string(level), "--autoplay-levels", "1", "--assets", assetsDir(),
                           "--level", std::to_string(level)});
    ASSERT_EQ(r.status, 0) << r.output;
    events = program::readEventLog(name + ".jsonl");
  }
};

TEST_F(LevelsTest, EveryDesignedLevelLastsHalfAMinuteToAMinuteForAGoodPlayer) {
  const json build = readJson(assetsDir() + "/build.json");
  const int levels = static_cast<int>(build["scenes"].size()) - 1;
  ASSERT_GE(levels, 12) << "twelve levels or more";
  for (int level = 4; level <= levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LevelPlan plan = planOf(level);
    ASSERT_FALSE(plan.finishMode.empty()) << "the level places a finish line";
    play(level, 60 * 66);

    const std::optional<size_t> started = find("player_mode", "mode", "Running");
    const std::optional<size_t> finished = find("player_mode", "mode", plan.finishMode);
    ASSERT_TRUE(started && finished) << "the run reaches the finish";
    const double seconds =
        (events[*finished]["frame"].get<int>() - events[*started]["frame"].get<int>()) / 60.0;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    EXPECT_FALSE(find("player_mode", "mode", "Fallen")) << "never failed on the way";
    std::set<std::string> entered;
    for (size_t i = *started; i < *finished; ++i) {
      if (events[i]["event"] == "player_mode") entered.insert(events[i]["mode"]);
    }
    for (const std::string& zone : plan.zoneModes) {
      EXPECT_TRUE(entered.count(zone)) << "the " << zone << " zone was never entered";
    }
    EXPECT_GE(events[*finished]["hoops"].get<int>(), 2) << "hoops left for the finish";
  }
}

}  // namespace
