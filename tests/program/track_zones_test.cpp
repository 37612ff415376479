// SPDX-License-Identifier: MIT
// Shortcuts, balance beams and path changes seen from outside: headless runs of a straight
// level laid out for each, started by an input script, followed through the event log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

using program::kFramesPerSecond;

// A straight level with ground up to z 30 and from z 46 on (a gap between, bridged by a
// shortcut), `pickups` hoops in a row before it, and `objects`.
std::string level(int pickups, const std::vector<std::string>& objects) {
  program::StraightLevel level;
  level.ground = {{"GroundBefore", 10, 40}, {"GroundAfter", 173, 254}};
  level.objects = {program::pickupRow(6, pickups),
                   program::placed("ShortcutAt", "prefabs/track/shortcut", 30, "Shortcut")};
  level.objects.insert(level.objects.end(), objects.begin(), objects.end());
  return level.text();
}

struct TrackZonesTest : program::LevelRun {
  void play(const std::string& levelText, int framesAfterStart) {
    LevelRun::play(levelText, framesAfterStart, /*stateEvery=*/5);
  }
  // The state lines' character while it was in `mode`.
  std::vector<json> statesIn(const std::string& mode) const {
    std::vector<json> out;
    for (const json& p : players()) {
      if (p["mode"] == mode) out.push_back(p);
    }
    return out;
  }
};

TEST_F(TrackZonesTest, EnoughHoopsSpendOneAStepAcrossTheGapAndTheRunGoesOn) {
  play(level(12, {}), 14 * kFramesPerSecond);
  const std::vector<std::string> m = modes();
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 4),
            (std::vector<std::string>{"Waiting", "Running", "Shortcut", "Running"}));
  const std::vector<json> crossing = statesIn("Shortcut");
  ASSERT_GE(crossing.size(), 10u);
  // Hoops fall one at a time, never by more than one between two lines 5 frames apart,
  // and only while the character moves on.
  int spent = 0;
  for (size_t i = 1; i < crossing.size(); ++i) {
    const int drop = crossing[i - 1]["hoops"].get<int>() - crossing[i]["hoops"].get<int>();
    EXPECT_GE(drop, 0);
    EXPECT_LE(drop, 1);
    spent += drop;
  }
  EXPECT_GE(spent, 3);
  const std::vector<json> after = statesIn("Running");
  ASSERT_FALSE(after.empty());
  const json& last = after.back();
  EXPECT_GT(last["position"][2].get<double>(), 60.0) << "across and on";
  EXPECT_GT(last["hoops"].get<int>(), 0);
}

TEST_F(TrackZonesTest, TooFewHoopsDropTheCharacterIntoTheGapAndTheRestartMenuFollows) {
  play(level(1, {}), 12 * kFramesPerSecond);
  const std::vector<std::string> m = modes();
  EXPECT_EQ(m, (std::vector<std::string>{"Waiting", "Running", "Shortcut", "Running", "Fallen"}));
  bool restart = false;
  for (const auto& e : ofKind("menu_shown")) restart = restart || e["menu"] == "RestartMenu";
  EXPECT_TRUE(restart);
  const std::vector<json> fallen = statesIn("Fallen");
  ASSERT_FALSE(fallen.empty());
  EXPECT_LT(fallen.back()["position"][1].get<double>(), -1.0) << "down in the gap";
  EXPECT_LT(fallen.back()["position"][2].get<double>(), 46.0);
}

TEST_F(TrackZonesTest, ABalanceBeamSwitchesTheModeOnAndOffAndAPathChangeKeepsProgressRising) {
  const std::string beam = program::placed("BeamAt", "prefabs/track/balance_beam", 60);
  const std::string fork = R"({"name": "Fork", "id": 20, "components": [{"type": "BezierPath",
      "fields": {"_points": [[0, 0, 90], [0, 0, 92], [0, 0, 94], [0, 0, 96], [2, 0, 100],
        [4, 0, 104], [6, 0, 108], [6, 0, 112], [6, 0, 116], [6, 0, 120], [6, 0, 180], [6, 0, 240],
        [6, 0, 300]]}}]})";
  const std::string change =
      program::placed("ChangeAt", "prefabs/track/change_path", 90, "",
                      R"({"component": "ChangePathTrigger", "fields": {"_path": {"ref": 20}}})");
  play(level(12, {beam, fork, change}), 20 * kFramesPerSecond);
  const std::vector<std::string> m = modes();
  ASSERT_GE(m.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 6),
            (std::vector<std::string>{"Waiting", "Running", "Shortcut", "Running", "Balance",
                                      "Running"}));
  for (const json& p : statesIn("Balance")) {
    EXPECT_GT(p["position"][2].get<double>(), 59.0);
    EXPECT_LT(p["position"][2].get<double>(), 75.0);
  }
  double progress = 0;
  double x = 0;
  for (const auto& s : ofKind("state")) {
    if (s["player"].is_null()) continue;
    const json& p = s["player"];
    if (p["position"][2].get<double>() < 92.0 || p["mode"] != "Running") continue;
    EXPECT_GE(p["progress"].get<double>(), progress) << "frame " << s["frame"];
    progress = p["progress"].get<double>();
    x = p["position"][0].get<double>();
  }
  EXPECT_GT(progress, 0.5);
  EXPECT_NEAR(x, 6.0, 0.6) << "along the fork";
}

}  // namespace
