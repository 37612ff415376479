// SPDX-License-Identifier: MIT
// Obstacles, fever and diamonds seen from outside: headless runs of a level laid out for
// each case, driven by an input script, followed through the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

using program::kFramesPerSecond;
using program::kStartedFrame;

// Something placed `distance` along the level's straight track.
std::string placed(const std::string& name, const std::string& prefab, float distance,
                   float offset = 0.0f, const std::string& overrides = "") {
  return program::placed(name, prefab, distance, name, overrides, offset);
}

// A straight level: ground, the track, the character and its finish, and `objects`.
std::string level(const std::vector<std::string>& objects, int feverCount = 40,
                  float feverDuration = 2.0f) {
  program::StraightLevel level;
  level.ground = {{"Ground", 150, 400}};
  level.feverCount = feverCount;
  level.feverDuration = feverDuration;
  level.objects = objects;
  return level.text();
}

struct ObstaclesTest : program::LevelRun {
  // A finger put down at `fromX`, moved by `dx` of the screen's width over `frames`, lifted.
  static std::string slide(int frame, double fromX, double dx, int frames) {
    std::string out = R"({"frame": )" + std::to_string(frame) + R"(, "down": [)" +
                      std::to_string(fromX) + ", 0.3]}";
    for (int i = 1; i <= frames; ++i) {
      out += R"(, {"frame": )" + std::to_string(frame + i) + R"(, "move": [)" +
             std::to_string(fromX + dx * i / frames) + ", 0.3]}";
    }
    return out + R"(, {"frame": )" + std::to_string(frame + frames + 1) + R"(, "up": [)" +
           std::to_string(fromX + dx) + ", 0.3]}";
  }

  std::vector<std::string> outcomes() const {
    std::vector<std::string> out;
    for (const auto& e : ofKind("obstacle")) out.push_back(e["outcome"]);
    return out;
  }
};

TEST_F(ObstaclesTest, AHitEmptiesTheStackAndTheRunGoesOnUntilAHitWithNoHoopFailsTheLevel) {
  play(level({placed("Wall", "prefabs/obstacles/wall", 14),
              placed("Barrier", "prefabs/obstacles/barrier", 40)}),
       12 * kFramesPerSecond);
  EXPECT_EQ(outcomes(), (std::vector<std::string>{"hit", "hit"}));
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "Hit", "Running", "Fallen"}));
  for (const auto& e : ofKind("player_mode")) {
    if (e["mode"] == "Hit") {
      EXPECT_EQ(e["hoops"], 0) << "the start hoop is gone";
    }
  }
  const int fallen = frameOfMode("Fallen");
  ASSERT_GT(fallen, 0);
  auto inter = find("publisher", "location", "LevelFailed");
  ASSERT_TRUE(inter) << "an interstitial before the restart menu";
  EXPECT_GE(frameOf(*inter), fallen + 2 * kFramesPerSecond - 1);
  auto restart = find("menu_shown", "menu", "RestartMenu");
  ASSERT_TRUE(restart);
  EXPECT_GE(frameOf(*restart), frameOf(*inter));
  // Past the first wall, short of the barrier, and there it stays.
  const json last = lastPlayer();
  ASSERT_FALSE(last.is_null());
  EXPECT_GT(last["position"][2].get<double>(), 30.0);
  EXPECT_LT(last["position"][2].get<double>(), 40.0);
}

TEST_F(ObstaclesTest, FeverLastsItsRealTimeSmashesWhatItMeetsAndComesOnceALevel) {
  // The first pickup starts fever (count 1); the stack and smash tests follow from there.
  play(level({placed("Pickup_1", "prefabs/hoop_pickup", 6),
              placed("Stack", "prefabs/obstacles/block_stack", 14),
              placed("Wall", "prefabs/obstacles/wall", 22),
              placed("Pickup_2", "prefabs/hoop_pickup", 60),
              placed("Pickup_3", "prefabs/hoop_pickup", 66)},
             /*feverCount=*/1, /*feverDuration=*/2.5f),
       14 * kFramesPerSecond);
  EXPECT_EQ(outcomes(), (std::vector<std::string>{"smashed", "smashed"}));
  const std::vector<std::string> m = modes();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 4),
            (std::vector<std::string>{"Waiting", "Running", "Fever", "Running"}));
  EXPECT_EQ(std::count(m.begin(), m.end(), "Fever"), 1) << "once a level";
  const int start = frameOfMode("Fever");
  const int end = frameOfMode("Running", 1);
  EXPECT_NEAR(end - start, 2.5 * kFramesPerSecond, 2);
  bool sawFever = false;
  for (const auto& s : ofKind("state")) {
    const int frame = s["frame"];
    if (s["player"].is_null()) continue;
    if (frame > start && frame < end) {
      EXPECT_TRUE(s["player"]["fever"].get<bool>()) << "frame " << frame;
      sawFever = true;
    }
    if (frame > end) {
      EXPECT_FALSE(s["player"]["fever"].get<bool>()) << "frame " << frame;
    }
  }
  EXPECT_TRUE(sawFever);
  // The later pickups, past the fever count again, stay on the stack.
  const json last = lastPlayer();
  ASSERT_FALSE(last.is_null());
  EXPECT_EQ(last["hoops"], 2);
  EXPECT_GT(last["position"][2].get<double>(), 66.0) << "nothing stopped the run";
}

TEST_F(ObstaclesTest, ADiamondPaysItsCashOnceAndTheDisplayFollows) {
  play(level({placed("Diamond_1", "prefabs/diamond", 10),
              placed("Diamond_2", "prefabs/diamond", 16, 0.0f,
                     R"({"component": "Diamond", "fields": {"_cashAmount": 25}})")}),
       6 * kFramesPerSecond);
  std::vector<int> cash;
  for (const auto& e : ofKind("kv_write")) {
    if (e["key"] == "CashAmount" && e["frame"].get<int>() > kStartedFrame)
      cash.push_back(e["value"]);
  }
  EXPECT_EQ(cash, (std::vector<int>{10, 35}));
  EXPECT_EQ(ofKind("state").back()["cash"], 35);
  int sparkles = 0;
  for (const auto& e : ofKind("sound")) sparkles += e["name"] == "diamond";
  EXPECT_EQ(sparkles, 2);
}

TEST_F(ObstaclesTest, ACarefulRunThroughTheFirstLevelReachesFeverAndSmashesTheBlockStack) {
  // Down the middle through the first row, left past the first wall for the second row,
  // back to the middle before the bridge: enough hoops for the level's fever count by the
  // fourth row, and fever carries the character through the block stack behind it.
  const int left = kStartedFrame + 230;
  const int back = kStartedFrame + 340;
  run({slide(left, 0.5, -1.0 / 3, 15), slide(back, 0.5, 1.0 / 3, 15)}, 35 * kFramesPerSecond);
  const std::vector<std::string> m = modes();
  EXPECT_EQ(std::count(m.begin(), m.end(), "Fever"), 1);
  EXPECT_EQ(std::count(m.begin(), m.end(), "Fallen"), 0);
  ASSERT_FALSE(outcomes().empty());
  EXPECT_EQ(outcomes().front(), "smashed") << "the first obstacle met is met in fever";
  EXPECT_EQ(m.back(), "DanceFinish") << "level 1 ends on the dance stage";
}

}  // namespace
