// SPDX-License-Identifier: MIT
// Levels 4 and up played headless along their designed routes: each reaches its finish in
// half a minute to a minute without a fall, enters every zone its file places, and a
// platform finish's claim records the level as passed.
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

std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : "assets";
}

json readJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// Where the runner should be across the track: `offset` metres to the right of the middle
// by `distance` metres along the level (along the first track, then on through the lanes and
// tracks after it).
struct Waypoint {
  double distance;
  double offset;
};

// The run starts 60 frames after the main menu; the runner stands 4 m into the track and runs
// at its top speed of 8 m/s. Each change of offset is a drag of 0.03 of the screen a frame,
// which the steering turns into about 0.175 m of offset a frame.
json routeScript(const std::vector<Waypoint>& route) {
  constexpr int kStart = 60;
  constexpr double kSpeed = 8.0, kDragStep = 0.03, kMetresPerFrame = 0.175;
  json events = json::array();
  events.push_back({{"after", "MainMenu"}, {"frame", kStart}, {"tap", {0.5, 0.4}}});
  double offset = 0;
  for (const Waypoint& w : route) {
    const double change = w.offset - offset;
    const int frames = std::max(2, static_cast<int>(std::abs(change) / kMetresPerFrame + 0.5));
    const int end = kStart + static_cast<int>((w.distance - 4.0) / kSpeed * 60.0);
    const double half = kDragStep * frames / 2 * (change > 0 ? 1 : -1);
    events.push_back(
        {{"after", "MainMenu"},
         {"frame", end - frames},
         {"drag", {{"from", {0.5 - half, 0.3}}, {"to", {0.5 + half, 0.3}}, {"frames", frames}}}});
    offset = w.offset;
  }
  return {{"events", events}};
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

  void play(int level, const json& script, int frames) {
    const std::string name = dir + "/level_" + std::to_string(level);
    program::writeFile(name + ".json", script.dump());
    auto r =
        program::run({"--headless", "--frames", std::to_string(frames), "--data-dir",
                      name + "-data", "--event-log", name + ".jsonl", "--input-script",
                      name + ".json", "--assets", assetsDir(), "--level", std::to_string(level)});
    ASSERT_EQ(r.status, 0) << r.output;
    events = program::readEventLog(name + ".jsonl");
  }
};

TEST_F(LevelsTest, EveryDesignedLevelIsFinishedAlongItsRouteInHalfAMinuteToAMinute) {
  struct Case {
    int level;
    std::vector<Waypoint> route;  // empty: the middle of the road is a safe way through
  };
  const std::vector<Case> cases = {
      {4, {}},
      {5, {}},
      {6, {}},
      {7, {}},
      // Through the slaloms, either side of each wall.
      {8,
       {{47, -1.3},
        {55, 1.3},
        {63, -1.3},
        {71, 1.3},
        {79, -1.3},
        {87, 1.3},
        {95, 0},
        {185, 1.3},
        {193, -1.3},
        {201, 1.3},
        {209, -1.3},
        {217, 1.3},
        {225, 0}}},
      {9, {}},
      {10, {}},
      // Round the barrier on the bend, through the slalom, the left lane and past its barrier.
      {11,
       {{100, 0.9},
        {118, 0},
        {160, -1.3},
        {168, 1.3},
        {176, -1.3},
        {184, 0},
        {255, -1.2},
        {290, 1.0},
        {305, 0}}},
      // The slalom, beside the corridor of swinging balls, and the right lane.
      {12,
       {{27, -1.3},
        {35, 1.3},
        {43, -1.3},
        {51, 1.3},
        {58, 0},
        {76, -1.8},
        {100, 0},
        {225, 1.2},
        {245, 0}}},
  };
  const json build = readJson(assetsDir() + "/build.json");
  ASSERT_GE(build["scenes"].size(), 13u) << "the boot scene and twelve levels or more";
  std::set<int> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    covered.insert(c.level);
    const LevelPlan plan = planOf(c.level);
    ASSERT_FALSE(plan.finishMode.empty()) << "the level places a finish line";
    json script = routeScript(c.route);
    // A platform finish opens the end-of-level menu; its claim passes the level.
    script["events"].push_back({{"after", "EndLevelMenu"}, {"frame", 30}, {"tap", {0.5, 0.19}}});
    play(c.level, script, 60 * 66);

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
    if (plan.finishMode == "PlatformFinish") {
      bool passed = false;
      for (size_t i = *finished; i < events.size(); ++i) {
        passed |= events[i]["event"] == "kv_write" &&
                  events[i]["key"] == "Level_" + std::to_string(c.level) && events[i]["value"] == 1;
      }
      EXPECT_TRUE(passed) << "the claim records the level as passed";
    }
  }
  // Every level past the first three is played here.
  for (int level = 4; level < static_cast<int>(build["scenes"].size()); ++level) {
    EXPECT_TRUE(covered.count(level)) << "level " << level << " has no route";
  }
}

}  // namespace
