// SPDX-License-Identifier: MIT
// The collector gate: its required count per difficulty, the board's colour bands, the
// chunks its triggers take, the doors that open when the count is paid (or at once in
// fever) and stay shut otherwise, and the box the second variant throws its hoops into.
#include "game/zones/swing_collector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/text.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/obstacle.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using game::SwingCollector;
using player_test::PlayerRun;
using player_test::trackScene;
using Difficulty = SwingCollector::SwingCollectorDifficulty;

engine::Color hex(const char* text) { return engine::parseHexColor(text).value(); }

// [SECTION] Arithmetic

TEST(SwingCollector, BoardColourBandsSpreadTwentyOverTheColoursRoundedUp) {
  struct Case {
    int hoopsToOpen, bands, band;
  };
  const Case cases[] = {
      {1, 4, 0},
      {5, 4, 0},
      {6, 4, 1},
      {10, 4, 1},
      {11, 4, 2},
      {15, 4, 2},
      {16, 4, 3},
      {20, 4, 3},
      {21, 4, -1},
      {0, 4, -1},
      {-2, 4, -1},
      // 20 / 3 rounds up to 7: the last band reaches past 20.
      {7, 3, 0},
      {8, 3, 1},
      {21, 3, 2},
      {22, 3, -1},
      // 20 / 6 rounds up to 4: the sixth band covers 21 to 24.
      {4, 6, 0},
      {5, 6, 1},
      {24, 6, 5},
      {25, 6, -1},
      {20, 1, 0},
      {21, 1, -1},
      // No colours at all: nothing to pick, and no division by zero.
      {5, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwingCollector::boardColorBand(c.hoopsToOpen, c.bands), c.band)
        << c.hoopsToOpen << " hoops, " << c.bands << " colours";
  }
}

TEST(SwingCollector, TheChunkSplitsTheCountOverTheTriggersOrIsOneForAShortStack) {
  struct Case {
    int hoopsToOpen, hoops, triggers, size;
    bool canSwing;
  };
  const Case cases[] = {
      {12, 15, 3, 4, true},
      {12, 12, 3, 4, true},
      {10, 10, 3, 4, true},
      {5, 20, 1, 5, true},
      {3, 3, 4, 1, true},
      {12, 11, 3, 1, false},
      {5, 0, 3, 1, false},
      // Nothing required: a chunk of one, never zero.
      {0, 5, 3, 1, true},
      // No trigger under the holder: the whole count in one chunk.
      {7, 9, 0, 7, true},
  };
  for (const Case& c : cases) {
    const SwingCollector::Chunk chunk =
        SwingCollector::detachChunkFor(c.hoopsToOpen, c.hoops, c.triggers);
    EXPECT_EQ(chunk.size, c.size) << c.hoopsToOpen << " of " << c.hoops << " over " << c.triggers;
    EXPECT_EQ(chunk.canSwing, c.canSwing) << c.hoopsToOpen << " of " << c.hoops;
  }
}

// [SECTION] A gate on the fixture's straight track

// The gate template `distance` along the track, its collector's fields overridden by
// `fields`. Its triggers stand 9.5, 6.5 and 3.5 before its doors.
std::string gateAt(float distance, const std::string& fields,
                   const std::string& prefab = "prefabs/zones/swing_collector",
                   const std::string& type = "SwingCollector") {
  return R"({"name": "GatePlace", "id": 10, "components": [
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": )" +
         std::to_string(distance) + R"(}}], "children": [
      {"prefab": ")" +
         prefab +
         R"(", "id": 11, "name": "Gate", "overrides": [
        {"component": ")" +
         type + R"(", "fields": {)" + fields + "}}]}]}";
}

// A required count of exactly `count`: the "Default" range from `count` to `max`, which
// the countdown is also clamped to after each trigger. With `max` below `count` the draw
// is `count` itself (the generator's range gives its lower end when it is empty).
std::string exactly(int count, int max = -1) {
  if (max < 0) max = count;
  EXPECT_LE(max, count) << "a wider range would draw at random";
  return R"("_swingCollectorDifficulty": "Default", "_hoopsToOpenMin": )" + std::to_string(count) +
         R"(, "_hoopsToOpenMax": )" + std::to_string(max);
}

engine::GameObject* gateObject() {
  for (engine::GameObject* root : engine::SceneManager::activeScene().getRootGameObjects()) {
    if (root->name() != "GatePlace") continue;
    if (engine::Transform* gate = root->transform().find("Gate")) return &gate->gameObject();
  }
  return nullptr;
}

SwingCollector& collector() { return *gateObject()->getComponent<SwingCollector>(); }

engine::GameObject& part(const std::string& path) {
  engine::Transform* t = gateObject()->transform().find(path);
  EXPECT_NE(t, nullptr) << path;
  return t->gameObject();
}

engine::Color boardColor() {
  return part("Board").getComponent<engine::MeshRenderer>()->material()->color();
}

engine::Text& label() { return *part("Countdown/Text").getComponent<engine::Text>(); }

bool anyRootNamed(const std::vector<std::string>& names) {
  for (engine::GameObject* root : engine::SceneManager::activeScene().getRootGameObjects()) {
    if (std::find(names.begin(), names.end(), root->name()) != names.end()) return true;
  }
  return false;
}

struct Chunk {
  int trigger, taken, countdown, hoops;
  friend bool operator==(const Chunk&, const Chunk&) = default;
};

std::ostream& operator<<(std::ostream& os, const Chunk& c) {
  return os << "{trigger " << c.trigger << ", taken " << c.taken << ", countdown " << c.countdown
            << ", hoops " << c.hoops << "}";
}

std::vector<Chunk> chunks(const PlayerRun& r) {
  std::vector<Chunk> out;
  for (const auto& e : r.events) {
    if (e.value("event", "") == "collector" && e.value("action", "") == "chunk") {
      out.push_back({e["trigger"].get<int>(), e["taken"].get<int>(), e["countdown"].get<int>(),
                     e["hoops"].get<int>()});
    }
  }
  return out;
}

std::vector<std::string> collectorActions(const PlayerRun& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events) {
    if (e.value("event", "") == "collector") out.push_back(e.value("action", ""));
  }
  return out;
}

TEST(SwingCollector, EachDifficultyRequiresACountInItsRangeBothEndsIncluded) {
  PlayerRun r(trackScene(gateAt(60, exactly(4))));
  struct Case {
    Difficulty difficulty;
    int min, max;
  };
  const Case cases[] = {{Difficulty::Easy, 3, 5},
                        {Difficulty::Medium, 5, 10},
                        {Difficulty::Hard, 10, 20},
                        // The fixture's own range, 4 to 4: always exactly 4.
                        {Difficulty::Default, 4, 4}};
  engine::Random::initState(7);
  for (const Case& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 400; ++i) {
      collector().makeValid(c.difficulty);
      ++seen[collector().HoopsToOpen()];
      ASSERT_EQ(label().text(), std::to_string(collector().HoopsToOpen()));
    }
    EXPECT_EQ(seen.begin()->first, c.min) << static_cast<int>(c.difficulty);
    EXPECT_EQ(seen.rbegin()->first, c.max) << static_cast<int>(c.difficulty);
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min + 1) << "every count in between";
  }
}

TEST(SwingCollector, TheBoardTakesTheBandOfItsCountAndKeepsItsSceneColourAboveTheLast) {
  struct Case {
    int count;
    engine::Color color;
  };
  // The template's bands: green, yellow, orange, red; its board is white.
  const Case cases[] = {{3, hex("#3fd16c")},
                        {8, hex("#ffd23f")},
                        {12, hex("#ff9b3d")},
                        {20, hex("#ff4a4a")},
                        {21, engine::Colors::white}};
  for (const Case& c : cases) {
    PlayerRun r(trackScene(gateAt(60, exactly(c.count))));
    EXPECT_EQ(boardColor(), c.color) << c.count;
    EXPECT_EQ(label().text(), std::to_string(c.count));
  }
}

// Runs the character through a gate 20 along the track, carrying `hoops` in all.
struct GateRun {
  PlayerRun r;
  GateRun(const std::string& fields, int hoops, const std::string& playerOverrides = "")
      : r(trackScene(gateAt(20, fields), playerOverrides)) {
    r.player->activate();
    r.addHoops(hoops - r.hoops().HoopsCount());
  }
  float z() const { return r.player->transform().position().z; }
  // Frame by frame until `done`, for at most five seconds.
  template <class F>
  bool runUntil(F done) {
    for (int frame = 0; frame < 300 && !done(); ++frame) r.world.tick();
    return done();
  }
};

TEST(SwingCollector, APaidCountOpensTheDoorsAtTheTriggerThatReachesZero) {
  struct Case {
    const char* name;
    int required, max, hoops;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"the last trigger takes what is left of the count",
       12,
       12,
       15,
       {{0, 4, 8, 11}, {1, 4, 4, 7}, {2, 4, 0, 3}}},
      {"a countdown clamped to its maximum reaches zero early and the rest is kept",
       12,
       1,
       15,
       {{0, 4, 1, 11}, {1, 4, 0, 7}, {2, 0, 0, 7}}},
      {"exactly the count", 5, 5, 5, {{0, 2, 3, 3}, {1, 2, 1, 1}, {2, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GateRun g(exactly(c.required, c.max), c.hoops);
    ASSERT_EQ(collector().HoopsToOpen(), c.required);
    ASSERT_TRUE(g.runUntil([] { return collector().DoorsAreOpened(); }));
    g.r.world.tick();
    EXPECT_TRUE(anyRootNamed({"EmojiHappy", "EmojiWow"})) << "a happy face over the board";
    g.r.world.run(4.0);
    EXPECT_EQ(chunks(g.r), c.chunks);
    EXPECT_TRUE(collector().CanSwing());
    EXPECT_TRUE(collector().DoorsAreOpened());
    const auto actions = collectorActions(g.r);
    const size_t opened =
        static_cast<size_t>(std::find(actions.begin(), actions.end(), "opened") - actions.begin());
    const size_t lastPaid = c.max < c.required ? 2 : 3;
    EXPECT_EQ(opened, lastPaid) << "opened right after the chunk that paid the count";
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "opened"), 1);
    EXPECT_EQ(g.r.hoops().HoopsCount(), c.chunks.back().hoops);
    EXPECT_GT(g.z(), 22.0f) << "through the doorway";
    const auto modes = g.r.modes();
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "Fallen"), 0);
    EXPECT_FALSE(part("DoorBlock").activeSelf());
    EXPECT_FALSE(part("Board").activeSelf());
    EXPECT_FALSE(part("Countdown/Text").activeSelf());
  }
}

TEST(SwingCollector, TheDoorsSwingAwayFromTheRunnerByTheirAngle) {
  GateRun g(exactly(3), 6);
  g.r.world.run(5.0);
  ASSERT_TRUE(collector().DoorsAreOpened());
  // Each door turned 100 degrees about its vertical: its panel now points along the track,
  // beyond the doorway, and leaves the middle of the track free.
  for (const char* door : {"LeftDoor", "RightDoor"}) {
    const engine::Transform& hinge = part(door).transform();
    const engine::Vector3 panel = part(std::string(door) + "/Panel").transform().position();
    EXPECT_GT(panel.z - hinge.position().z, 1.0f) << door;
    EXPECT_LT(std::abs(panel.x - hinge.position().x), 0.5f) << door;
  }
}

TEST(SwingCollector, AShortStackPaysOneAtATimeThenAllAtTheLastAndHitsTheShutDoors) {
  GateRun g(exactly(5), 3);
  ASSERT_TRUE(g.runUntil([&] { return g.r.player->CurrentMode() == game::Player::Mode::Fallen; }));
  g.r.world.tick();
  EXPECT_TRUE(g.r.player->RestartPending());
  EXPECT_TRUE(anyRootNamed({"EmojiSad"})) << "a sad face over the board";
  g.r.world.run(1.0);
  EXPECT_EQ(chunks(g.r), (std::vector<Chunk>{{0, 1, 4, 2}, {1, 1, 3, 1}, {2, 1, 2, 0}}));
  EXPECT_FALSE(collector().CanSwing());
  EXPECT_FALSE(collector().DoorsAreOpened());
  EXPECT_EQ(collectorActions(g.r), (std::vector<std::string>{"chunk", "chunk", "chunk", "failed"}));
  // The doors are the obstacle: with no hoop left the character falls there.
  EXPECT_EQ(g.r.player->CurrentMode(), game::Player::Mode::Fallen);
  EXPECT_LT(g.z(), 20.0f);
  EXPECT_EQ(boardColor(), hex("#ff4a4a")) << "the failure colour";
  EXPECT_FALSE(part("Countdown/Text").activeSelf());
  EXPECT_TRUE(part("Board").activeSelf());
}

TEST(SwingCollector, RunningOutBeforeTheLastTriggerTakesNothingMoreAndStopsThePulse) {
  // Standing still and calling the triggers by hand, to see the countdown's pulse after
  // each one.
  PlayerRun r(trackScene(gateAt(60, exactly(5))));
  r.addHoops(1);  // two in all
  engine::Transform& text = label().transform();
  std::vector<bool> pulsed;
  for (int i = 0; i < 3; ++i) {
    collector().collectorTrigger(r.player);
    pulsed.push_back(engine::Tweens::isTweening(&text));
    r.world.run(1.5);
  }
  EXPECT_EQ(chunks(r), (std::vector<Chunk>{{0, 1, 4, 1}, {1, 1, 3, 0}, {2, 0, 3, 0}}));
  EXPECT_EQ(pulsed, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(collector().DetachChunk(), 0);
  EXPECT_EQ(label().text(), "3") << "the counter ends on the countdown";
  EXPECT_EQ(text.localScale(), engine::Vector3(1.0f)) << "the pulse ends at rest";
  EXPECT_FALSE(collector().DoorsAreOpened());
}

TEST(SwingCollector, EveryCountOfTheDifficultyScaleSplitsOverThreeTriggers) {
  // From Easy's 3 to Hard's 20: what the template's three triggers take of a stack two
  // more than the count, which then opens the doors; and of a stack one short of it, which
  // pays one a trigger, the rest at the last, and leaves the count one short.
  struct Case {
    int count;
    std::vector<int> taken;
  };
  const Case cases[] = {
      {3, {1, 1, 1}},  {4, {2, 2, 0}},  {5, {2, 2, 1}},  {6, {2, 2, 2}},  {7, {3, 3, 1}},
      {8, {3, 3, 2}},  {9, {3, 3, 3}},  {10, {4, 4, 2}}, {11, {4, 4, 3}}, {12, {4, 4, 4}},
      {13, {5, 5, 3}}, {14, {5, 5, 4}}, {15, {5, 5, 5}}, {16, {6, 6, 4}}, {17, {6, 6, 5}},
      {18, {6, 6, 6}}, {19, {7, 7, 5}}, {20, {7, 7, 6}},
  };
  auto pass = [](int count, int hoops) {
    PlayerRun r(trackScene(gateAt(60, exactly(count))));
    r.addHoops(hoops - r.hoops().HoopsCount());
    for (int i = 0; i < 3; ++i) collector().collectorTrigger(r.player);
    std::vector<int> taken;
    for (const Chunk& c : chunks(r)) taken.push_back(c.taken);
    return std::make_tuple(taken, collector().HoopsToOpen(), collector().DoorsAreOpened(),
                           r.hoops().HoopsCount());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(pass(c.count, c.count + 2), std::make_tuple(c.taken, 0, true, 2));
    EXPECT_EQ(pass(c.count, c.count - 1),
              std::make_tuple(std::vector<int>{1, 1, c.count - 3}, 1, false, 0));
  }
}

TEST(SwingCollector, FeverOpensTheDoorsAtTheFirstTriggerAfterItsHoopsAreTaken) {
  GateRun g(exactly(12), 1, player_test::feverCount(30, 20.0f));
  g.r.player->activateFeverMode(true);
  ASSERT_TRUE(g.r.player->InFeverMode());
  // Fever sheds the stack; these come back by hand, more than a chunk but short of the count.
  g.r.addHoops(3);
  g.r.world.run(5.0);
  const std::vector<Chunk> c = chunks(g.r);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), (Chunk{0, 1, 11, 2})) << "a short stack's chunk of one";
  const auto actions = collectorActions(g.r);
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions[1], "opened");
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "opened"), 1) << "once only";
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "failed"), 0);
  EXPECT_FALSE(collector().CanSwing());
  EXPECT_GT(g.z(), 22.0f);
  EXPECT_TRUE(g.r.player->InFeverMode());
}

// [SECTION] The second variant

TEST(SwingCollectorV2, TakenHoopsJumpIntoTheBoxAndGoAndTheBoxTurnsSolidOnOpening) {
  PlayerRun r(
      trackScene(gateAt(60, exactly(4), "prefabs/zones/swing_collector_v2", "SwingCollectorV2")));
  r.addHoops(5);  // six in all
  auto& gate = *gateObject()->getComponent<game::SwingCollectorV2>();
  engine::BoxCollider& box = *part("Box").getComponent<engine::BoxCollider>();
  ASSERT_TRUE(box.isTrigger());
  const engine::Vector3 centre = box.bounds().center;
  // The template's jump: direction (x, 0.4, z) normalised times a quarter of the box's depth.
  const float reach = box.size().z * 0.25f;

  std::vector<game::Hoop*> carried = r.hoops().Hoops();
  gate.collectorTrigger(r.player);
  ASSERT_EQ(r.hoops().HoopsCount(), 4);
  // The two newest left the stack and fly, no longer carried and not solid.
  std::vector<engine::Ref<game::Hoop>> flying = {carried[5], carried[4]};
  std::map<game::Hoop*, engine::Vector3> lastSeen;
  for (int frame = 0; frame < 60; ++frame) {
    for (auto& h : flying) {
      if (game::Hoop* hoop = h.get()) {
        EXPECT_EQ(hoop->transform().parent(), nullptr);
        lastSeen[hoop] = hoop->transform().position();
      }
    }
    r.world.tick();
  }
  for (auto& h : flying) EXPECT_FALSE(h) << "destroyed on landing";
  ASSERT_EQ(lastSeen.size(), 2u);
  for (const auto& [hoop, at] : lastSeen) {
    EXPECT_LE(glm::distance(at, centre), reach + 0.3f) << "landed in the box";
  }
  gate.collectorTrigger(r.player);
  EXPECT_TRUE(gate.DoorsAreOpened());
  EXPECT_FALSE(box.isTrigger());
  EXPECT_EQ(r.hoops().HoopsCount(), 2);
}

}  // namespace
