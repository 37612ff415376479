// SPDX-License-Identifier: MIT
// Every level of the build list, played headless by the bot from its main menu to the next
// level: it must be written as passed, with its end screen shown, within its time, without a
// fall, after every zone the level holds was entered; from the fourth level on, a first-time
// player's run lasts the designed half a minute to a minute. The list is read from the build
// list itself, so a new level is tested as soon as it is listed there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : HR_TEST_SOURCE_DIR "/assets";
}

constexpr int kFramesPerSecond = 60;
// A level is designed to last 30 to 60 seconds: from the first step to its finish zone it
// gets 90, and from there to being claimed (the dance, the adverts, the menus) 40 more.
constexpr int kRunSeconds = 90;
constexpr int kEndSeconds = 40;
// From the fourth level on, a first-time player who plays well (the bot) takes the designed
// half a minute to a minute from the start to the finish line, and keeps hoops for it.
constexpr int kDesignedFrom = 4;
constexpr double kShortestSeconds = 30, kLongestSeconds = 60;
constexpr int kHoopsForTheFinish = 2;

struct Level {
  int index = 0;
  std::string name;
  std::string path;
};

std::vector<Level> buildList() {
  std::ifstream in(assetsDir() + "/build.json");
  json doc = json::parse(in, nullptr, false);
  std::vector<Level> levels;
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return levels;
  for (size_t i = 1; i < doc["scenes"].size(); ++i) {
    const json& scene = doc["scenes"][i];
    levels.push_back({static_cast<int>(i), scene.value("name", ""), scene.value("path", "")});
  }
  return levels;
}

// The zones a level can hold, by the template a level places or the component it writes
// out in full, and the kind its entry writes to the event log.
const std::map<std::string, std::string>& zoneTemplates() {
  static const std::map<std::string, std::string> table{
      {"prefabs/track/balance_beam", "BalanceBeam"},
      {"prefabs/track/shortcut", "Shortcut"},
      {"prefabs/track/change_path", "ChangePath"},
      {"prefabs/track/rotating_swing", "RotatingSwing"},
      {"prefabs/finish/dance_stage", "DanceFinish"},
      {"prefabs/finish/platform_finish", "PlatformFinish"},
      // The finish gate, stopping place and stage in one template.
      {"prefabs/finish/dance_finish_line", "DanceFinish"},
      {"prefabs/finish/platform_finish_line", "PlatformFinish"},
      {"prefabs/zones/swing_collector", "SwingCollector"},
      {"prefabs/zones/swing_collector_v2", "SwingCollector"},
      {"prefabs/zones/swing_chain", "SwingChain"},
  };
  return table;
}
const std::map<std::string, std::string>& zoneComponents() {
  static const std::map<std::string, std::string> table{
      {"ShortcutController", "Shortcut"},     {"ChangePathTrigger", "ChangePath"},
      {"SwingControllerV2", "RotatingSwing"}, {"FinishZoneV1", "DanceFinish"},
      {"FinishZoneV2", "PlatformFinish"},     {"SwingCollector", "SwingCollector"},
      {"SwingCollectorV2", "SwingCollector"}, {"SwingController", "SwingChain"},
  };
  return table;
}
// Templates in the zone folders that are parts of a track, not zones.
const std::set<std::string>& trackParts() {
  static const std::set<std::string> parts{
      "prefabs/track/spline_border", "prefabs/track/shortcut_piece",
      "prefabs/track/road",          "prefabs/track/bridge",
      "prefabs/track/chasm",         "prefabs/zones/swing_chain_link"};
  return parts;
}
bool inZoneFolder(const std::string& prefab) {
  for (const char* folder : {"prefabs/track/", "prefabs/finish/", "prefabs/zones/"}) {
    if (prefab.rfind(folder, 0) == 0) return true;
  }
  return false;
}

// How many zones of each kind the scene file holds in its active objects; a template from
// a zone folder that the tables do not know is named in `unknown`.
void countZones(const json& object, std::map<std::string, int>& zones,
                std::set<std::string>& unknown) {
  if (!object.is_object() || !object.value("active", true)) return;
  if (object.contains("prefab") && object["prefab"].is_string()) {
    const std::string prefab = object["prefab"];
    if (auto z = zoneTemplates().find(prefab); z != zoneTemplates().end()) {
      ++zones[z->second];
    } else if (inZoneFolder(prefab) && !trackParts().count(prefab)) {
      unknown.insert(prefab);
    }
  }
  for (const json& c : object.value("components", json::array())) {
    const std::string type = c.value("type", "");
    if (auto z = zoneComponents().find(type); z != zoneComponents().end()) ++zones[z->second];
    if (type == "BalanceZoneTrigger" &&
        c.value("fields", json::object()).value("_activateBalance", false))
      ++zones["BalanceBeam"];
  }
  // A group named "Either…" holds alternatives (the lanes of a fork): a run takes one, so
  // each kind inside counts once.
  const bool alternatives = object.value("name", "").rfind("Either", 0) == 0;
  std::map<std::string, int> inside;
  for (const json& child : object.value("children", json::array()))
    countZones(child, alternatives ? inside : zones, unknown);
  for (const auto& [kind, count] : inside) zones[kind] += count > 0 ? 1 : 0;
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

LevelPlan planOf(const json& scene) {
  std::set<std::string> prefabs;
  for (const json& object : scene.value("objects", json::array())) collectPrefabs(object, prefabs);
  LevelPlan plan;
  if (prefabs.count("prefabs/finish/dance_finish_line")) plan.finishMode = "DanceFinish";
  if (prefabs.count("prefabs/finish/platform_finish_line")) plan.finishMode = "PlatformFinish";
  if (prefabs.count("prefabs/track/balance_beam")) plan.zoneModes.insert("Balance");
  if (prefabs.count("prefabs/track/shortcut")) plan.zoneModes.insert("Shortcut");
  if (prefabs.count("prefabs/track/rotating_swing")) plan.zoneModes.insert("RotatingSwing");
  if (prefabs.count("prefabs/zones/swing_chain")) plan.zoneModes.insert("ChainSwing");
  return plan;
}

// Who plays: a first-time player (a dance finish then hands over to the theme unlocker) or
// one past the first ten levels (every finish then opens the end-of-level menu).
enum class Player { New, Veteran };

struct Case {
  Level level;
  Player player;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.level.name << (c.player == Player::New ? " (new player)" : " (veteran)");
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Level& l : buildList()) {
    for (Player p : {Player::New, Player::Veteran}) all.push_back({l, p});
  }
  return all;
}

struct EveryLevel : ::testing::TestWithParam<Case> {
  std::string dir = program::makeTempDir();
  void TearDown() override { program::removeTree(dir); }
};

std::optional<size_t> findFrom(const std::vector<json>& events, size_t from,
                               const std::function<bool(const json&)>& match) {
  for (size_t i = from; i < events.size(); ++i) {
    if (match(events[i])) return i;
  }
  return std::nullopt;
}

TEST_P(EveryLevel, TheBotFinishesItInTimeThroughEveryZone) {
  const Case c = GetParam();
  const Level& level = c.level;
  std::ifstream sceneFile(assetsDir() + "/" + level.path);
  const json scene = json::parse(sceneFile, nullptr, false);
  ASSERT_TRUE(scene.is_object()) << level.path << " does not parse";
  std::map<std::string, int> zones;
  std::set<std::string> unknown;
  for (const json& o : scene.value("objects", json::array())) countZones(o, zones, unknown);
  for (const std::string& u : unknown) {
    ADD_FAILURE() << level.path << " places " << u
                  << ", which this test does not know: add it to the zone table (the kind its "
                     "entry logs) or to the track parts";
  }

  const std::string data = dir + "/data";
  if (c.player == Player::Veteran) {
    ASSERT_TRUE(program::writePlayerData(data, 10));
  }
  const int frames = (kRunSeconds + kEndSeconds + 20) * kFramesPerSecond;
  auto r = program::run({"--headless", "--frames", std::to_string(frames), "--level",
                         std::to_string(level.index), "--autoplay", std::to_string(level.index),
                         "--autoplay-levels", "1", "--data-dir", data, "--event-log",
                         dir + "/log.jsonl", "--assets", assetsDir()});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<json> events = program::readEventLog(dir + "/log.jsonl");

  const std::string key = fmt::format("Level_{0}", level.index);
  auto passed = findFrom(events, 0, [&](const json& e) {
    return e["event"] == "kv_write" && e["key"] == key && e["value"] == 1;
  });
  ASSERT_TRUE(passed) << key << " was never written as 1 in " << frames << " frames";
  // The attempt that passed: from the last load of the level before the write.
  size_t loaded = 0;
  for (size_t i = 0; i < *passed; ++i) {
    if (events[i]["event"] == "scene_loaded" && events[i]["index"] == level.index) loaded = i;
  }
  auto running = findFrom(events, loaded, [](const json& e) {
    return e["event"] == "player_mode" && e["mode"] == "Running";
  });
  ASSERT_TRUE(running && *running < *passed) << "the run never started";
  const int64_t start = (*running < events.size()) ? events[*running]["frame"].get<int64_t>() : 0;

  for (size_t i = 0; i < events.size(); ++i) {
    const json& e = events[i];
    EXPECT_FALSE(e["event"] == "player_mode" && e["mode"] == "Fallen")
        << "the bot fell at frame " << e["frame"];
    EXPECT_FALSE(e["event"] == "menu_shown" && e["menu"] == "RestartMenu")
        << "the level was lost at frame " << e["frame"];
  }

  std::map<std::string, int> entered;
  std::optional<int64_t> finishFrame;
  int hoopsAtFinish = 0;
  for (size_t i = *running; i < *passed; ++i) {
    const json& e = events[i];
    // The stack the finish plays with: hoops still given back after a swing arrive by then.
    if (e["event"] == "player_mode" &&
        (e["mode"] == "DanceFinish" || e["mode"] == "PlatformFinish"))
      hoopsAtFinish = e["hoops"];
    if (e["event"] != "zone_entered") continue;
    const std::string zone = e["zone"];
    ++entered[zone];
    if (zone == "DanceFinish" || zone == "PlatformFinish") finishFrame = e["frame"].get<int64_t>();
  }
  for (const auto& [zone, count] : zones) {
    EXPECT_GE(entered[zone], count)
        << "the level holds " << count << " " << zone << " but " << entered[zone] << " was entered";
  }
  ASSERT_TRUE(finishFrame) << "no finish zone was entered";
  EXPECT_LE(*finishFrame - start, kRunSeconds * kFramesPerSecond)
      << "the finish came " << (*finishFrame - start) / kFramesPerSecond << " s after the start";
  const int64_t passedFrame = events[*passed]["frame"];
  EXPECT_LE(passedFrame - *finishFrame, kEndSeconds * kFramesPerSecond)
      << "claimed " << (passedFrame - *finishFrame) / kFramesPerSecond << " s after the finish";

  auto endMenu = findFrom(events, *running, [](const json& e) {
    return e["event"] == "menu_shown" && e["menu"] == "EndLevelMenu";
  });
  const bool endMenuShown = endMenu && *endMenu < *passed;
  if (c.player == Player::Veteran || !entered.count("DanceFinish")) {
    EXPECT_TRUE(endMenuShown) << "the end-of-level menu was not shown before the claim";
  } else {
    // A new player's dance finish hands over to the theme unlocker instead of the menu.
    EXPECT_FALSE(endMenuShown) << "a first-time player's dance finish opened the menu";
  }

  if (c.player == Player::New && level.index >= kDesignedFrom) {
    const LevelPlan plan = planOf(scene);
    ASSERT_FALSE(plan.finishMode.empty()) << level.path << " places no finish line";
    auto finished = findFrom(events, *running, [&](const json& e) {
      return e["event"] == "player_mode" && e["mode"] == plan.finishMode;
    });
    ASSERT_TRUE(finished && *finished < *passed) << "the run never took " << plan.finishMode;
    const double seconds =
        static_cast<double>(events[*finished]["frame"].get<int64_t>() - start) / kFramesPerSecond;
    EXPECT_GE(seconds, kShortestSeconds) << "a good player's run to the finish line";
    EXPECT_LE(seconds, kLongestSeconds) << "a good player's run to the finish line";
    std::set<std::string> modes;
    for (size_t i = *running; i < *finished; ++i) {
      if (events[i]["event"] == "player_mode") modes.insert(events[i]["mode"]);
    }
    for (const std::string& zone : plan.zoneModes) {
      EXPECT_TRUE(modes.count(zone)) << "the " << zone << " zone was never entered";
    }
    EXPECT_GE(events[*finished]["hoops"].get<int>(), kHoopsForTheFinish)
        << "hoops left for the finish";
  }

  std::string used;
  for (const auto& [zone, count] : entered) used += (used.empty() ? "" : ", ") + zone;
  std::cout << fmt::format("{} ({}): {:.1f} s to the finish, {} hoops there, zones: {}\n",
                           level.name, c.player == Player::New ? "new player" : "veteran",
                           static_cast<double>(*finishFrame - start) / kFramesPerSecond,
                           hoopsAtFinish, used);
}

INSTANTIATE_TEST_SUITE_P(BuildList, EveryLevel, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return fmt::format(
                               "Level_{}_{}", param.param.level.index,
                               param.param.player == Player::New ? "NewPlayer" : "Veteran");
                         });

TEST(EveryLevelList, TheBuildListHasTwelveLevelsOrMore) {
  EXPECT_GE(buildList().size(), 12u) << assetsDir() << "/build.json";
}

}  // namespace
