// SPDX-License-Identifier: MIT
// The swing chain zone seen from outside: headless runs of a straight level with a row of
// pickups before the zone, started by an input script, followed through the event log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

using program::kFramesPerSecond;

// The zone stands 45 m down the track: its entry trigger at 31, the wall at 43.8, the grab
// at 45, the pool from 46.5 to 55.5 and the rail's end at 59.95.
constexpr double kZone = 45.0;

// Solid ground all along the straight track, `pickups` hoops from 8 m on, and the zone.
std::string level(int pickups) {
  program::StraightLevel level;
  level.ground = {{"Ground", 140, 320}};
  level.objects = {program::pickupRow(8, pickups),
                   program::placed("ChainAt", "prefabs/zones/swing_chain", kZone, "Chain")};
  return level.text();
}

struct ChainSwingProgramTest : program::LevelRun {
  ChainSwingProgramTest() { options = {"--seed", "7"}; }
  void play(int pickups, int framesAfterStart) {
    LevelRun::play(level(pickups), framesAfterStart, /*stateEvery=*/5);
  }
  int count(const std::string& kind, const std::string& field, const std::string& value) const {
    int n = 0;
    for (const auto& e : ofKind(kind)) n += e[field] == value ? 1 : 0;
    return n;
  }
};

TEST_F(ChainSwingProgramTest, EnoughHoopsSwingTheCharacterOverThePoolAndGiveItsHoopsBack) {
  play(8, 14 * kFramesPerSecond);
  const std::vector<std::string> m = modes();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 4),
            (std::vector<std::string>{"Waiting", "Running", "ChainSwing", "Running"}));
  EXPECT_EQ(count("obstacle", "name", "Blocker"), 0) << "the wall went away";
  // One clink per hoop that reached a link: nine carried, ten links.
  EXPECT_EQ(count("sound", "name", "chain"), 9);
  EXPECT_GE(count("haptic", "pattern", "light impact"), 9);

  int entering = -1;
  bool swung = false;
  double highest = 0;
  double lowestOverPool = 100;
  int after = 0;
  json last;
  for (const json& p : players()) {
    const double y = p["position"][1].get<double>();
    const double z = p["position"][2].get<double>();
    if (p["mode"] == "Running" && !swung && z < kZone - 14.5) entering = p["hoops"].get<int>();
    if (p["mode"] == "ChainSwing") {
      swung = true;
      highest = std::max(highest, y);
      EXPECT_EQ(p["hoops"].get<int>(), 0) << "all on the chain or thrown off";
      if (z > kZone + 1.5 && z < kZone + 10.5) lowestOverPool = std::min(lowestOverPool, y);
    }
    if (swung && p["mode"] == "Running") {
      ++after;
      last = p;
    }
  }
  EXPECT_EQ(entering, 9);
  EXPECT_GT(lowestOverPool, 0.6) << "carried over the water";
  EXPECT_LT(highest, 8.4) << "never over the rail";
  ASSERT_GT(after, 40);
  EXPECT_NEAR(last["position"][1].get<double>(), 0.0, 0.05) << "landed";
  EXPECT_GT(last["position"][2].get<double>(), kZone + 40) << "and ran on";
  EXPECT_EQ(last["hoops"].get<int>(), 9) << "the hoops it came with, back from the sky";
  for (const auto& e : ofKind("menu_shown")) EXPECT_NE(e["menu"], "RestartMenu");
}

TEST_F(ChainSwingProgramTest, TooFewHoopsLeaveTheWallWhereTheCharacterFalls) {
  play(2, 10 * kFramesPerSecond);
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "Fallen"}));
  const std::vector<json> hits = ofKind("obstacle");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["name"], "Blocker");
  EXPECT_EQ(hits[0]["outcome"], "hit");
  EXPECT_EQ(count("sound", "name", "chain"), 3) << "its three hoops went into the chain";
  EXPECT_EQ(count("menu_shown", "menu", "RestartMenu"), 1);
  const std::vector<json> s = players();
  ASSERT_FALSE(s.empty());
  EXPECT_LT(s.back()["position"][2].get<double>(), kZone - 1.0) << "stopped at the wall";
}

TEST_F(ChainSwingProgramTest, TwoRunsOfTheSameSwingWriteTheSameStates) {
  play(8, 9 * kFramesPerSecond);
  const std::vector<json> first = players();
  play(8, 9 * kFramesPerSecond);
  const std::vector<json> second = players();
  ASSERT_EQ(first.size(), second.size());
  int swinging = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], second[i]) << "state " << i;
    swinging += first[i]["mode"] == "ChainSwing" ? 1 : 0;
  }
  EXPECT_GT(swinging, 20);
}

}  // namespace
