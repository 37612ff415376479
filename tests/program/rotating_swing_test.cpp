// SPDX-License-Identifier: MIT
// The rotating swing seen from outside: headless runs of a straight level with the swing's
// template, started and steered by an input script, followed through the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

constexpr int kCoinCash = 5;  // the template's cash per coin
// The template's tilt limit (30 degrees) over its hang: the carriage to the hook's hands
// and the swing pose's reach below them, 3.2 m.
constexpr double kMostSideways = 3.2 * 0.5;

// Six pickups from 6 m on, `objects` more, and the swing's template 24 m in.
std::string level(int pickups, const std::vector<std::string>& objects = {}) {
  program::StraightLevel level;
  level.objects = {program::pickupRow(6, pickups),
                   program::placed("SwingAt", "prefabs/track/rotating_swing", 24, "RotatingSwing")};
  level.objects.insert(level.objects.end(), objects.begin(), objects.end());
  return level.text();
}

struct RotatingSwingTest : program::LevelRun {
  // `steering` are more script entries, frames counted from the run's first frame.
  void play(const std::string& levelText, const std::vector<std::string>& steering = {}) {
    LevelRun::play(levelText, 540, /*stateEvery=*/5, steering);
  }
  std::vector<json> statesIn(const std::string& mode) const {
    std::vector<json> out;
    for (const auto& s : ofKind("state")) {
      if (!s["player"].is_null() && s["player"]["mode"] == mode) out.push_back(s);
    }
    return out;
  }
  std::vector<int> cashWrites() const {
    std::vector<int> out;
    for (const auto& e : ofKind("kv_write")) {
      if (e["key"] == "CashAmount") out.push_back(e["value"]);
    }
    return out;
  }
};

TEST_F(RotatingSwingTest, TheHoopsArePaidOutACoinEachAndComeBackAfterLettingGo) {
  play(level(6));
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "RotatingSwing", "Running"}));
  const int grabbed = frameOfMode("RotatingSwing");
  ASSERT_GT(grabbed, 0);
  int carried = 0;
  for (const auto& s : ofKind("state")) {
    if (s["frame"].get<int>() < grabbed && !s["player"].is_null()) carried = s["player"]["hoops"];
  }
  ASSERT_EQ(carried, 7) << "the starting hoop and six picked up";
  const std::vector<json> entered = ofKind("zone_entered");
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0]["zone"], "RotatingSwing");
  EXPECT_EQ(entered[0]["hoops"], carried);

  // One coin per hoop, each credited as it lands in the counter, while the character hangs.
  std::vector<int> cash = cashWrites();
  cash.erase(std::remove(cash.begin(), cash.end(), 0), cash.end());
  std::vector<int> expected;
  for (int i = 1; i <= carried; ++i) expected.push_back(i * kCoinCash);
  EXPECT_EQ(cash, expected);
  const std::vector<json> hanging = statesIn("RotatingSwing");
  ASSERT_FALSE(hanging.empty());
  for (const auto& s : hanging) EXPECT_EQ(s["player"]["hoops"], 0);
  EXPECT_EQ(hanging.back()["cash"], carried * kCoinCash);
  EXPECT_GT(hanging.back()["player"]["position"][2].get<double>(),
            hanging.front()["player"]["position"][2].get<double>() + 12.0)
      << "carried along the rail";

  const std::vector<json> after = statesIn("Running");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back()["player"]["hoops"], carried) << "as many hoops back";
  EXPECT_EQ(after.back()["cash"], carried * kCoinCash) << "and the coins kept";
}

TEST_F(RotatingSwingTest, TheSwingFollowsTheSteeringWithinItsLimit) {
  // Dragged hard right soon after the grab, then hard left.
  const std::vector<std::string> steering = {
      R"({"frame": 625, "drag": {"from": [0.5, 0.3], "to": [0.8, 0.3], "frames": 10}})",
      R"({"frame": 680, "drag": {"from": [0.8, 0.3], "to": [0.2, 0.3], "frames": 10}})"};
  play(level(6), steering);
  const std::vector<json> hanging = statesIn("RotatingSwing");
  ASSERT_GE(hanging.size(), 20u);
  double most = 0, least = 0;
  int mostFrame = 0, leastFrame = 0;
  for (const auto& s : hanging) {
    const double x = s["player"]["position"][0];
    EXPECT_LE(std::abs(x), kMostSideways + 0.02) << "frame " << s["frame"];
    if (x > most) {
      most = x;
      mostFrame = s["frame"];
    }
    if (x < least) {
      least = x;
      leastFrame = s["frame"];
    }
  }
  EXPECT_GT(most, kMostSideways - 0.1) << "right up to the limit";
  EXPECT_LT(least, -0.5) << "and back over to the left";
  EXPECT_LT(mostFrame, leastFrame);
}

TEST_F(RotatingSwingTest, WithNoHoopsNothingIsPaidAndNothingComesBack) {
  // A wall in the way takes the one hoop the character starts with.
  play(level(0, {program::placed("WallAt", "prefabs/obstacles/wall", 12)}));
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "Hit", "Running",
                                               "RotatingSwing", "Running"}));
  for (int v : cashWrites()) EXPECT_EQ(v, 0);
  const std::vector<json> after = statesIn("Running");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back()["player"]["hoops"], 0);
  EXPECT_EQ(after.back()["cash"], 0);
}

}  // namespace
