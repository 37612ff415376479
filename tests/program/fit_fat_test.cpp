// SPDX-License-Identifier: MIT
// The fit-and-fat body seen from outside: a headless run of a straight level whose character
// wears it, started by an input script, followed through the event log's body_change lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

// A straight level: the character in its fit-and-fat body, 12 hoops in two rows down the
// middle (fat to thick at 5 carried, thick to fit at 10), a wall across the middle at 60 m
// that throws them all off, then 5 more hoops.
std::string level() {
  program::StraightLevel level;
  level.ground = {{"Ground", 150, 400}};
  level.playerOverrides = {R"({"component": "Player", "fields": {"_takeStoreModel": false}})"};
  level.playerChildren = {R"({"prefab": "prefabs/fit_fat", "name": "FitFat"})"};
  level.objects = {program::pickupRow(8, 6, 2, "RowA"), program::pickupRow(24, 6, 2, "RowB"),
                   program::placed("WallAt", "prefabs/obstacles/wall", 60, "Wall"),
                   program::pickupRow(72, 5, 2, "RowC")};
  return level.text();
}

struct FitFatProgramTest : program::LevelRun {
  void play(int framesAfterStart) { LevelRun::play(level(), framesAfterStart, 10); }
  std::vector<json> bodyChanges(const std::string& stage) const {
    std::vector<json> out;
    for (const auto& e : events) {
      if (e["event"] == "body_change" && e["stage"] == stage) out.push_back(e);
    }
    return out;
  }
};

TEST_F(FitFatProgramTest, BandsConvertOnceEachInOrderAndAHitTakesTheBodyBackReplayingIt) {
  play(900);
  // The wall was met with a full stack, and the run went on.
  ASSERT_TRUE(find("obstacle", "outcome", "hit"));
  EXPECT_FALSE(find("player_mode", "mode", "Fallen"));

  const auto starts = bodyChanges("start");
  std::vector<std::string> seen;
  for (const auto& s : starts)
    seen.push_back(s["from"].get<std::string>() + ">" + s["to"].get<std::string>());
  EXPECT_EQ(seen, (std::vector<std::string>{"Fat>Thick", "Thick>Fit", "Fit>Thick", "Thick>Fat",
                                            "Fat>Thick"}));
  ASSERT_EQ(starts.size(), 5u);
  // Growing replays nothing; the hit replays once, on the first body down.
  const bool replays[] = {false, false, true, false, false};
  const char* causes[] = {"Default", "Default", "Hit", "Hit", "Default"};
  for (size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i]["replay"], replays[i]) << i;
    EXPECT_EQ(starts[i]["hitFallType"], causes[i]) << i;
  }

  // One at a time: each conversion finishes, with the body it started toward, before the
  // next starts; the two the hit queued at once follow each other.
  const auto finishes = bodyChanges("finish");
  ASSERT_EQ(finishes.size(), starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(finishes[i]["to"], starts[i]["to"]) << i;
    EXPECT_GT(finishes[i]["frame"].get<int>(), starts[i]["frame"].get<int>()) << i;
    if (i + 1 < starts.size()) {
      EXPECT_GE(starts[i + 1]["frame"].get<int>(), finishes[i]["frame"].get<int>()) << i;
    }
  }
  EXPECT_LE(starts[3]["frame"].get<int>() - finishes[2]["frame"].get<int>(), 10);

  // The animator's state survives every change: the running body carries on running, with
  // the input on and the stack it carries.
  for (size_t i : {0u, 1u, 4u}) {
    EXPECT_EQ(finishes[i]["state"], "Run") << i;
    EXPECT_TRUE(finishes[i]["parameters"]["InputActivated"].get<bool>()) << i;
    EXPECT_GE(finishes[i]["parameters"]["HoopsCount"].get<int>(), 5) << i;
  }
  for (size_t i : {2u, 3u})
    EXPECT_TRUE(finishes[i]["parameters"]["InputActivated"].get<bool>()) << i;

  // Each change is said in the log as it starts.
  int said = 0;
  for (const auto& e : events) {
    if (e["event"] == "log" && e["message"] == "From: Fit, to: Thick") ++said;
  }
  EXPECT_EQ(said, 1);
}

}  // namespace
