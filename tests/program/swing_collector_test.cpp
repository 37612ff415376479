// SPDX-License-Identifier: MIT
// Collector gates seen from outside: headless runs of a straight level with a row of hoops
// and a gate, started by an input script and followed through the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kGateDistance = 40.0f;

// A straight level: `pickups` hoops in a row from 6 m on, then a collector gate at 40 m
// asking for exactly `required` hoops, and the character's fever at `feverCount` hoops.
std::string level(int pickups, int required, int feverCount) {
  return R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController"}]},
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 150], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 320]}}]},
    {"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
      "_points": [[0, 0, 0], [0, 0, 50], [0, 0, 100], [0, 0, 150], [0, 0, 200], [0, 0, 250], [0, 0, 300]]}}]},
    {"prefab": "prefabs/player", "id": 3, "name": "Player", "overrides": [
      {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}},
      {"path": "VisualHolder/FeverHoopHolder", "component": "PlayerFeverMode", "fields": {
        "_feverModeHoopsCount": )" +
         std::to_string(feverCount) + R"(, "_feverModeDuration": 12}}]},
    {"name": "Finish", "components": [{"type": "PlayerFinishZoneTarget"},
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 0, "_fromEnd": true}}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -9], "rotation": [22, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Row", "components": [{"type": "PathRow", "fields": {"_path": {"ref": 2},
      "_template": "prefabs/hoop_pickup", "_startDistance": 6, "_count": )" +
         std::to_string(pickups) + R"(, "_spacing": 1.5}}]},
    {"name": "GateAt", "components": [{"type": "PathPlacement", "fields": {
      "_path": {"ref": 2}, "_distance": )" +
         std::to_string(kGateDistance) + R"(}}], "children": [
      {"prefab": "prefabs/zones/swing_collector", "name": "Gate", "overrides": [
        {"component": "SwingCollector", "fields": {"_swingCollectorDifficulty": "Default",
          "_hoopsToOpenMin": )" +
         std::to_string(required) + R"(, "_hoopsToOpenMax": )" + std::to_string(required) +
         "}}]}]}]}";
}

struct Chunk {
  int trigger, taken, countdown, hoops;
  friend bool operator==(const Chunk&, const Chunk&) = default;
};

std::ostream& operator<<(std::ostream& os, const Chunk& c) {
  return os << "{trigger " << c.trigger << ", taken " << c.taken << ", countdown " << c.countdown
            << ", hoops " << c.hoops << "}";
}

struct SwingCollectorProgramTest : program::LevelRun {
  void play(const std::string& levelText, int framesAfterStart) {
    LevelRun::play(levelText, framesAfterStart, 5);
  }
  std::vector<Chunk> chunks() const {
    std::vector<Chunk> out;
    for (const auto& e : ofKind("collector")) {
      if (e["action"] != "chunk") continue;
      EXPECT_EQ(e["name"], "Gate");
      out.push_back({e["trigger"].get<int>(), e["taken"].get<int>(), e["countdown"].get<int>(),
                     e["hoops"].get<int>()});
    }
    return out;
  }
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& e : ofKind("collector")) out.push_back(e["action"]);
    return out;
  }
  // The character's last state line: how far it got and what it carries.
  json lastPlayer() const {
    const std::vector<json> states = ofKind("state");
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
      if (!(*it)["player"].is_null()) return (*it)["player"];
    }
    return json();
  }
  bool menuShown(const std::string& menu) const {
    for (const auto& e : ofKind("menu_shown")) {
      if (e["menu"] == menu) return true;
    }
    return false;
  }
};

TEST_F(SwingCollectorProgramTest, EnoughHoopsPayTheCountInChunksAndTheDoorsLetTheRunGoOn) {
  // Seven hoops picked up and the skin's one: eight carried, six asked for.
  play(level(7, 6, 40), 9 * kFramesPerSecond);
  EXPECT_EQ(chunks(), (std::vector<Chunk>{{0, 2, 4, 6}, {1, 2, 2, 4}, {2, 2, 0, 2}}));
  EXPECT_EQ(actions(), (std::vector<std::string>{"chunk", "chunk", "chunk", "opened"}));
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running"}));
  const json player = lastPlayer();
  ASSERT_FALSE(player.is_null());
  EXPECT_GT(player["position"][2].get<float>(), kGateDistance + 10) << "well past the doors";
  EXPECT_EQ(player["hoops"], 2);
  EXPECT_TRUE(ofKind("obstacle").empty());
}

TEST_F(SwingCollectorProgramTest, TooFewHoopsLeaveTheDoorsShutAndTheCharacterFallsAtThem) {
  // Four carried, six asked for: one a trigger, then the rest at the last.
  play(level(3, 6, 40), 12 * kFramesPerSecond);
  EXPECT_EQ(chunks(), (std::vector<Chunk>{{0, 1, 5, 3}, {1, 1, 4, 2}, {2, 2, 2, 0}}));
  EXPECT_EQ(actions(), (std::vector<std::string>{"chunk", "chunk", "chunk", "failed"}));
  const std::vector<json> hits = ofKind("obstacle");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["name"], "DoorBlock");
  EXPECT_EQ(hits[0]["outcome"], "hit");
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "Fallen"}));
  const json player = lastPlayer();
  ASSERT_FALSE(player.is_null());
  EXPECT_LT(player["position"][2].get<float>(), kGateDistance) << "stopped at the doors";
  EXPECT_TRUE(menuShown("RestartMenu"));
}

TEST_F(SwingCollectorProgramTest, FeverOpensTheDoorsAtTheFirstTrigger) {
  // The fourth pickup reaches the fever count of five; the rest of the row is smashed
  // through, and the character comes to the gate in fever with nothing carried.
  play(level(7, 6, 5), 9 * kFramesPerSecond);
  const std::vector<Chunk> c = chunks();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), (Chunk{0, 0, 6, 0}));
  const std::vector<std::string> a = actions();
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a[1], "opened") << "right after the first trigger";
  EXPECT_EQ(std::count(a.begin(), a.end(), "opened"), 1);
  EXPECT_EQ(std::count(a.begin(), a.end(), "failed"), 0);
  EXPECT_EQ(modes(), (std::vector<std::string>{"Waiting", "Running", "Fever"}));
  const json player = lastPlayer();
  ASSERT_FALSE(player.is_null());
  EXPECT_GT(player["position"][2].get<float>(), kGateDistance + 10);
  EXPECT_TRUE(ofKind("obstacle").empty());
}

}  // namespace
