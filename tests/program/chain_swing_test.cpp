// SPDX-License-Identifier: MIT
// The swing chain zone seen from outside: headless runs of a straight level with a row of
// pickups before the zone, started by an input script, followed through the event log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : "assets";
}

constexpr int kStartedFrame = 420;
constexpr int kFramesPerSecond = 60;
// The zone stands 45 m down the track: its entry trigger at 31, the wall at 43.8, the grab
// at 45, the pool from 46.5 to 55.5 and the rail's end at 59.95.
constexpr double kZone = 45.0;

// Solid ground all along a straight track, `pickups` hoops from 8 m on, and the zone.
std::string level(int pickups) {
  return R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController"}]},
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 140], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 320]}}]},
    {"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
      "_points": [[0, 0, 0], [0, 0, 50], [0, 0, 100], [0, 0, 150], [0, 0, 200], [0, 0, 250], [0, 0, 300]]}}]},
    {"prefab": "prefabs/player", "id": 3, "name": "Player", "overrides": [
      {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}},
      {"path": "VisualHolder/FeverHoopHolder", "component": "PlayerFeverMode", "fields": {
        "_feverModeHoopsCount": 40}}]},
    {"name": "Finish", "components": [{"type": "PlayerFinishZoneTarget"},
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 0, "_fromEnd": true}}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -9], "rotation": [22, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Row", "components": [{"type": "PathRow", "fields": {"_path": {"ref": 2},
      "_template": "prefabs/hoop_pickup", "_startDistance": 8, "_count": )" +
         std::to_string(pickups) + R"(, "_spacing": 1.5}}]},
    {"name": "ChainAt", "components": [{"type": "PathPlacement", "fields": {
      "_path": {"ref": 2}, "_distance": 45}}], "children": [
      {"prefab": "prefabs/zones/swing_chain", "name": "Chain"}]}]})";
}

struct ChainSwingProgramTest : ::testing::Test {
  std::string dir = program::makeTempDir();
  std::vector<json> events;

  void TearDown() override { program::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  void play(int pickups, int framesAfterStart, const std::string& log = "log.jsonl") {
    namespace fs = std::filesystem;
    if (!fs::exists(path("assets"))) {
      fs::copy(assetsDir(), path("assets"), fs::copy_options::recursive);
      program::writeFile(path("assets/scenes/level_1.json"), level(pickups));
    }
    program::writeFile(
        path("script.json"),
        R"({"events": [{"frame": )" + std::to_string(kStartedFrame) + R"(, "tap": [0.5, 0.45]}]})");
    auto r = program::run(
        {"--headless", "--frames", std::to_string(kStartedFrame + framesAfterStart), "--data-dir",
         path("data"), "--event-log", path(log), "--input-script", path("script.json"), "--assets",
         path("assets"), "--state-every", "5", "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.output;
    events = program::readEventLog(path(log));
    ASSERT_FALSE(events.empty());
  }
  std::vector<json> ofKind(const std::string& kind) const {
    std::vector<json> out;
    for (const auto& e : events) {
      if (e["event"] == kind) out.push_back(e);
    }
    return out;
  }
  std::vector<std::string> modes() const {
    std::vector<std::string> out;
    for (const auto& e : ofKind("player_mode")) out.push_back(e["mode"]);
    return out;
  }
  int count(const std::string& kind, const std::string& field, const std::string& value) const {
    int n = 0;
    for (const auto& e : ofKind(kind)) n += e[field] == value ? 1 : 0;
    return n;
  }
  // Every state line with a character, in order.
  std::vector<json> states() const {
    std::vector<json> out;
    for (const auto& s : ofKind("state")) {
      if (!s["player"].is_null()) out.push_back(s["player"]);
    }
    return out;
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
  for (const json& p : states()) {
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
  const std::vector<json> s = states();
  ASSERT_FALSE(s.empty());
  EXPECT_LT(s.back()["position"][2].get<double>(), kZone - 1.0) << "stopped at the wall";
}

TEST_F(ChainSwingProgramTest, TwoRunsOfTheSameSwingWriteTheSameStates) {
  play(8, 9 * kFramesPerSecond, "first.jsonl");
  const std::vector<json> first = states();
  play(8, 9 * kFramesPerSecond, "second.jsonl");
  const std::vector<json> second = states();
  ASSERT_EQ(first.size(), second.size());
  int swinging = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], second[i]) << "state " << i;
    swinging += first[i]["mode"] == "ChainSwing" ? 1 : 0;
  }
  EXPECT_GT(swinging, 20);
}

}  // namespace
