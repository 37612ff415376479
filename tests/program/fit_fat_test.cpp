// SPDX-License-Identifier: MIT
// The fit-and-fat body seen from outside: a headless run of a straight level whose character
// wears it, started by an input script, followed through the event log's body_change lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

std::string row(const std::string& name, float from, int count) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "PathRow", "fields": {
      "_path": {"ref": 2}, "_template": "prefabs/hoop_pickup", "_startDistance": )" +
         std::to_string(from) + R"(, "_count": )" + std::to_string(count) +
         R"(, "_spacing": 2}}]})";
}

// A straight level: the character in its fit-and-fat body, 12 hoops in two rows down the
// middle (fat to thick at 5 carried, thick to fit at 10), a wall across the middle at 60 m
// that throws them all off, then 5 more hoops.
std::string level() {
  return R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController"}]},
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 150], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
    {"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
      "_points": [[0, 0, 0], [0, 0, 50], [0, 0, 100], [0, 0, 150], [0, 0, 200], [0, 0, 250], [0, 0, 300]]}}]},
    {"prefab": "prefabs/player", "id": 3, "name": "Player", "overrides": [
      {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}},
      {"component": "Player", "fields": {"_takeStoreModel": false}},
      {"path": "VisualHolder/FeverHoopHolder", "component": "PlayerFeverMode", "fields": {
        "_feverModeHoopsCount": 40}}],
     "children": [{"prefab": "prefabs/fit_fat", "name": "FitFat"}]},
    {"name": "Finish", "components": [{"type": "PlayerFinishZoneTarget"},
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 0, "_fromEnd": true}}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -9], "rotation": [22, 0, 0],
     "components": [{"type": "Camera"}]},
    )" + row("RowA", 8, 6) +
         ",\n    " + row("RowB", 24, 6) + R"(,
    {"name": "WallAt", "components": [{"type": "PathPlacement", "fields": {
      "_path": {"ref": 2}, "_distance": 60}}], "children": [
      {"prefab": "prefabs/obstacles/wall", "name": "Wall"}]},
    )" + row("RowC", 72, 5) +
         "]}";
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
  int frameOf(const std::string& kind, const std::string& field, const std::string& value) const {
    for (const auto& e : events) {
      if (e["event"] == kind && e.value(field, "") == value) return e["frame"];
    }
    return -1;
  }
};

TEST_F(FitFatProgramTest, BandsConvertOnceEachInOrderAndAHitTakesTheBodyBackReplayingIt) {
  play(900);
  // The wall was met with a full stack, and the run went on.
  ASSERT_NE(frameOf("obstacle", "outcome", "hit"), -1);
  EXPECT_EQ(frameOf("player_mode", "mode", "Fallen"), -1);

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
