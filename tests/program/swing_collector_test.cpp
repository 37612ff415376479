// SPDX-License-Identifier: MIT
// Collector gates seen from outside: headless runs of a straight level with a row of hoops
// and a gate, started by an input script and followed through the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"
#include "tests/program/straight_level.hpp"

using nlohmann::json;

namespace {

using program::kFramesPerSecond;

constexpr float kGateDistance = 40.0f;

// A straight level: `pickups` hoops in a row from 6 m on, then a collector gate at 40 m
// asking for exactly `required` hoops, and the character's fever at `feverCount` hoops.
std::string level(int pickups, int required, int feverCount) {
  program::StraightLevel level;
  level.feverCount = feverCount;
  level.feverDuration = 12;
  const std::string gate = fmt::format(
      R"({{"component": "SwingCollector", "fields": {{"_swingCollectorDifficulty": "Default",
          "_hoopsToOpenMin": {0}, "_hoopsToOpenMax": {0}}}}})",
      required);
  level.objects = {
      program::pickupRow(6, pickups),
      program::placed("GateAt", "prefabs/zones/swing_collector", kGateDistance, "Gate", gate)};
  return level.text();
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
  EXPECT_TRUE(find("menu_shown", "menu", "RestartMenu"));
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
