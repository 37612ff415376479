// SPDX-License-Identifier: MIT
// The zones that change how the character crosses a stretch: a gap crossed on pieces made
// of its own hoops, and a balance beam.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/hoops/hoop.hpp"
#include "game/level/restart_trigger_zone.hpp"
#include "game/path/shortcut_controller.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using engine::Color;
using engine::Vector3;
using Mode = game::Player::Mode;
using player_test::PlayerRun;

// [SECTION] Shortcut

// The shortcut template's step (_spawnOffsetDelta) and how far ahead a piece goes
// (_spawnZOffset): a piece is laid once the character is a step past the last one.
constexpr float kStep = 1.8f;
// Each piece lies kStep + kAhead = 3.4 m past the one before: with the last piece at z 31.6, laid
// when the character was at z 30, the next is due at z 31.8 and goes down at z 33.4 if the step
// counts from the spot where the character stood, and the spacing checks below depend on exactly
// that.
constexpr float kAhead = 1.6f;

// White must match on all four channels to count: half-transparent white and a red of 0.99 both
// keep the hoop's own colour.
TEST(ShortcutPieceColor, WhiteTakesTheShortcutsColourAnyOtherStays) {
  const Color green(0, 1, 0, 1);
  struct Case {
    Color hoop;
    Color piece;
  };
  for (const Case& c :
       {Case{{1, 1, 1, 1}, green}, Case{{1, 0, 0, 1}, {1, 0, 0, 1}},
        Case{{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}}, Case{{0.99f, 1, 1, 1}, {0.99f, 1, 1, 1}}}) {
    EXPECT_EQ(game::shortcutPieceColor(c.hoop, green), c.piece)
        << c.hoop.r << " " << c.hoop.g << " " << c.hoop.b << " " << c.hoop.a;
  }
}

// The fixture's straight track with ground up to z 30 and again from z 46: the shortcut
// template (16 m long) bridges the gap between.
// `shortcutFields` overrides fields of the template's ShortcutController.
std::string gapScene(const std::string& shortcutFields = "") {
  // This text is spliced into the prefab entry right after its name, hence the leading comma. An
  // empty argument adds nothing and leaves the template's own values in force.
  const std::string overrides =
      shortcutFields.empty()
          ? ""
          : R"(, "overrides": [{"component": "ShortcutController", "fields": {)" + shortcutFields +
                "}}]";
  // The far ground is 214 m long and centred at z 153, so it spans z 46 to 260. The shortcut is a
  // child of an object placed 30 m along the path, which puts its start at the near edge of the
  // gap.
  std::string s = player_test::trackScene(R"(
  {"name": "GroundAfter", "layer": "Ground", "position": [0, -0.5, 153], "components": [
    {"type": "BoxCollider", "fields": {"size": [60, 1, 214]}}]},
  {"name": "ShortcutAt", "components": [
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 30}}], "children": [
    {"prefab": "prefabs/track/shortcut", "name": "Shortcut")" +
                                          overrides + "}]}");
  // This must match the fixture's text character for character, line break and indentation
  // included. That ground spans z -100 to 300 and would fill the gap if it stayed.
  const std::string ground = R"("position": [0, -0.5, 100], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]})";
  const auto at = s.find(ground);
  // An ASSERT macro can't be used in a function that returns a value, so this records the failure
  // and carries on; with npos, the replace below then throws std::out_of_range.
  EXPECT_NE(at, std::string::npos) << "the fixture's ground changed";
  // Centred at z 10 and 40 m long, the near ground ends at z 30. Together with GroundAfter this
  // leaves the 16 m gap from 30 to 46.
  return s.replace(at, ground.size(), R"("position": [0, -0.5, 10], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 40]}}]})");
}

// Adds access to the shortcut's parts on top of PlayerRun. The base is constructed before the
// members are initialised, so the scene is built by the time the shortcut is looked up. The
// pointer is null if the scene has none, which the first test checks.
struct ShortcutRun : PlayerRun {
  game::ShortcutController* shortcut = engine::findObjectOfType<game::ShortcutController>();
  std::vector<int> hoopsWhenLaid;

  explicit ShortcutRun(const std::string& shortcutFields = "")
      : PlayerRun(gapScene(shortcutFields)) {}

  // Neither lookup is checked, so the template must keep a child named Floor that carries a
  // BoxCollider.
  engine::BoxCollider& floor() const {
    return *shortcut->transform().find("Floor")->gameObject().getComponent<engine::BoxCollider>();
  }
  // The lookup has to find an inactive child too, because the zone starts hidden and the tests
  // read its activeSelf through this.
  engine::GameObject& restartZone() const {
    return shortcut->transform().find("RestartZone")->gameObject();
  }
  // The pieces laid so far, in the order they were laid.
  std::vector<engine::Transform*> pieces() const {
    std::vector<engine::Transform*> out;
    // Laid pieces become children of the shortcut itself, next to its Floor and RestartZone, so
    // the name prefix tells them apart and the child order gives the order of laying.
    for (size_t i = 0; i < shortcut->transform().childCount(); ++i) {
      engine::Transform* c = shortcut->transform().getChild(i);
      if (c->gameObject().name().starts_with("ShortcutPiece")) out.push_back(c);
    }
    return out;
  }
  // Ticks until the character reaches z, falls, or uses up maxFrames. The allowance counts from
  // the call, so consecutive calls each get a full one. Nothing tells the caller which condition
  // ended the loop, so the tests check position and mode afterwards.
  void runUntil(float z, int maxFrames = 1500) {
    const int64_t end = engine::Time::frameCount() + maxFrames;
    while (player->transform().position().z < z && engine::Time::frameCount() < end &&
           player->CurrentMode() != Mode::Fallen) {
      world.tick();
    }
  }
};

TEST(Shortcut, EnoughHoopsLayAPieceEveryStepInTheirColoursAndTheCharacterCrosses) {
  ShortcutRun r;
  ASSERT_TRUE(r.shortcut);
  EXPECT_FALSE(r.restartZone().activeSelf()) << "hidden until the hoops run out";
  r.addHoops(14);
  r.world.run(0.5);
  // The character already carries one hoop before any are added, so 14 more make 15.
  ASSERT_EQ(r.hoops().HoopsCount(), 15);
  // takeLast spends the newest first.
  std::vector<Color> colours;
  // Inserting at the front reverses the stack's order, so colours[i] belongs to the hoop spent on
  // piece i. It has to be read before the run, while the stack is still whole.
  for (game::Hoop* h : r.hoops().Hoops()) colours.insert(colours.begin(), h->Color());

  r.player->activate();
  r.runUntil(29.0f);
  // One metre past the edge at z 30, the character is over the gap and the crossing must be under
  // way.
  r.runUntil(31.0f);
  EXPECT_TRUE(r.shortcut->IsSpawning());
  EXPECT_TRUE(r.input().ShortcutActivated());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Shortcut);
  r.runUntil(60.0f);
  r.world.run(1.0);  // the last flights land

  EXPECT_FALSE(r.shortcut->IsSpawning());
  EXPECT_FALSE(r.input().ShortcutActivated());
  EXPECT_NE(r.player->CurrentMode(), Mode::Fallen);
  EXPECT_GT(r.player->transform().position().z, 60.0f) << "it ran on past the gap";
  // With hoops to spare the floor collider stays on and the restart zone stays hidden; the test
  // with too few hoops expects the reverse of both.
  EXPECT_TRUE(r.floor().enabled());
  EXPECT_FALSE(r.restartZone().activeSelf());

  const auto pieces = r.pieces();
  // From 1.5 m before the gap to its far end, at one piece every step and a bit.
  ASSERT_GE(pieces.size(), 4u);
  // From z 28.5 to 46 is 17.5 m, and 17.5 / 3.4 is about 5.1 pieces, so the range leaves one
  // either way for where the first and last fall.
  ASSERT_LE(pieces.size(), 6u);
  EXPECT_EQ(r.hoops().HoopsCount(), 15 - static_cast<int>(pieces.size())) << "one hoop a piece";
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3 p = pieces[i]->position();
    EXPECT_GT(p.z, 29.0f);
    // A piece goes 1.6 m ahead of the character, so one laid just before z 46 can end up near
    // 47.6, past the gap's edge but inside this bound.
    EXPECT_LT(p.z, 48.5f);
    if (i > 0) {
      const Vector3 prev = pieces[i - 1]->position();
      // Frames of running add up to one step's worth of slack.
      EXPECT_NEAR(p.z - prev.z, kStep + kAhead, 0.25f);
      // The step is added to the character's height, and the character may already stand on
      // the piece before: at least a step higher, never a visible one.
      EXPECT_GE(p.y - prev.y, 0.001f - 1e-5f) << "each a little above the one before";
      EXPECT_LT(p.y - prev.y, 0.01f);
    }
    EXPECT_NEAR(pieces[i]->localScale().x, 1.0f, 1e-3f) << "grown to the template's size";
    auto* renderer = pieces[i]->gameObject().getComponentInChildren<engine::MeshRenderer>();
    ASSERT_TRUE(renderer);
    // Comparing by index also checks that the hoops are spent newest first. The second argument is
    // the shortcut's own colour, which a white hoop's piece takes.
    EXPECT_EQ(renderer->material()->color(),
              game::shortcutPieceColor(colours[i],
                                       Color(0x3f / 255.0f, 0xd1 / 255.0f, 0x6c / 255.0f, 1.0f)));
  }
  const std::vector<std::string> modes = r.modes();
  // The search for Running below starts from this entry, so the running done before the gap can't
  // satisfy it.
  const auto shortcut = std::find(modes.begin(), modes.end(), "Shortcut");
  ASSERT_NE(shortcut, modes.end());
  EXPECT_NE(std::find(shortcut, modes.end(), "Running"), modes.end()) << "and back";
}

// A piece goes ahead of the character: laid as far ahead as a step or further, it must not
// make the next piece due at once (which emptied the stack within a few frames and dropped
// the character into the gap). Pieces then come a step past the last one, as for a
// shorter offset.
TEST(Shortcut, APieceLaidAStepAheadOrFurtherNeverDrainsTheStack) {
  // The two template fields under test: how far ahead of the character a piece goes, and how far
  // the character moves between pieces.
  struct Case {
    const char* what;
    float ahead;
    float step;
  };
  // The spacing is the sum of both values, 2 m and 4.8 m. Over about 18 m that allows at most 9 +
  // 2 = 11 pieces in the first case and 3 + 2 = 5 in the second, both well under the 20 hoops
  // carried, so a stack that empties points to pieces laid too early.
  const Case cases[] = {
      {"as far ahead as a step (the defaults)", 1.0f, 1.0f},
      {"further ahead than a step", 3.0f, 1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShortcutRun r(fmt::format(R"("_spawnZOffset": {}, "_spawnOffsetDelta": {})", c.ahead, c.step));
    r.addHoops(19);
    r.world.run(0.5);
    ASSERT_EQ(r.hoops().HoopsCount(), 20);
    r.player->activate();
    r.runUntil(60.0f);
    r.world.run(1.0);
    EXPECT_NE(r.player->CurrentMode(), Mode::Fallen);
    EXPECT_GT(r.player->transform().position().z, 60.0f) << "it ran on past the gap";
    const auto pieces = r.pieces();
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(r.hoops().HoopsCount(), 20 - static_cast<int>(pieces.size()));
    // About 18 m from the entry to the far end of the gap, a piece every step and offset.
    EXPECT_LE(pieces.size(), static_cast<size_t>(18.0f / (c.step + c.ahead)) + 2);
    for (size_t i = 1; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(pieces[i]->position().z - pieces[i - 1]->position().z, c.step + c.ahead, 0.25f);
    }
  }
}

// Two hoops buy two pieces, about 6.8 m of the 16 m gap. When the next piece is due with no hoop
// left, the floor collider goes off and the restart zone comes on to catch the fall.
TEST(Shortcut, TooFewHoopsOpenTheFloorAndTheCharacterFallsToTheRestartZone) {
  ShortcutRun r;
  r.addHoops(1);
  r.world.run(0.5);
  ASSERT_EQ(r.hoops().HoopsCount(), 2);
  r.player->activate();
  // The target lies beyond the gap, so here the loop is expected to end on the Fallen mode
  // instead.
  r.runUntil(60.0f);
  r.world.run(1.0);
  EXPECT_EQ(r.pieces().size(), 2u);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
  EXPECT_FALSE(r.floor().enabled());
  EXPECT_TRUE(r.restartZone().activeSelf());
  EXPECT_FALSE(r.shortcut->IsSpawning());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
  EXPECT_LT(r.player->transform().position().z, 46.0f) << "it fell in the gap";
  EXPECT_TRUE(r.player->RestartPending());
}

TEST(Shortcut, WithNoHoopTheFloorGoesOnceTheCharacterHasMovedOneStepFromTheEntry) {
  ShortcutRun r;
  // The hoop the character starts with has to go too, or it would pay for a first piece.
  r.hoops().detachAllHoops();
  ASSERT_EQ(r.hoops().HoopsCount(), 0);
  r.player->activate();
  while (!r.shortcut->IsSpawning() && engine::Time::frameCount() < 900) r.world.tick();
  ASSERT_TRUE(r.shortcut->IsSpawning());
  // Read before any piece exists, this is the point where spawning began, and the first step is
  // measured from it.
  const Vector3 entry = r.shortcut->LastSpawnedPosition();
  while (r.floor().enabled() && engine::Time::frameCount() < 1200) r.world.tick();
  ASSERT_FALSE(r.floor().enabled());
  const float moved = glm::distance(entry, r.player->transform().position());
  // The floor may not open before a full step is covered; the upper bound leaves room for the
  // distance run within the frame that notices it.
  EXPECT_GE(moved, kStep);
  EXPECT_LT(moved, kStep + 0.3f) << "within a frame of the step";
  EXPECT_TRUE(r.pieces().empty());
  r.world.run(2.0);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
}

// Both calls must accept a null character: activating leaves spawning off, and deactivating when
// nothing was started has no effect.
TEST(Shortcut, WithoutACharacterNothingStarts) {
  ShortcutRun r;
  r.shortcut->activateSpawning(nullptr);
  EXPECT_FALSE(r.shortcut->IsSpawning());
  r.shortcut->deActivateSpawning(nullptr);
  r.world.run(0.5);
  EXPECT_TRUE(r.pieces().empty());
}

// The same gap on a straight track laid the other ways round: the pieces go ahead of the
// character along the way it runs, lengthwise, whichever way that is.
std::string turnedGapScene(float yaw) {
  const float rad = glm::radians(yaw);
  // Yaw 0 gives +z, 90 gives +x and 180 gives -z, the same sense as the yaw used for the ground's
  // rotation below.
  const Vector3 dir(std::sin(rad), 0.0f, std::cos(rad));
  // Writes a point `along` metres down the track at height y as a JSON array: for yaw 90, at(10,
  // -0.5) gives x 10, y -0.5 and z about 0.
  auto at = [&](float along, float y = 0.0f) {
    const Vector3 p = dir * along + Vector3(0, y, 0);
    return fmt::format("[{}, {}, {}]", p.x, p.y, p.z);
  };
  std::string points;
  // Seven points 40 m apart, from 0 to 240 m, lie on one line through the origin.
  for (int k = 0; k <= 6; ++k) points += (k ? ", " : "") + at(40.0f * static_cast<float>(k));
  // Doubled braces are literal ones for fmt, and {1} turns both boxes so that their long side
  // follows the track. The near ground covers 10 ± 20 m and the far one 153 ± 107 m, which leaves
  // the gap from 30 to 46 m. The player is given no rotation, so on most of these tracks it starts
  // out facing another way.
  return fmt::format(R"({{"objects": [
    {{"name": "GroundBefore", "layer": "Ground", "position": {0}, "rotation": [0, {1}, 0],
      "components": [{{"type": "BoxCollider", "fields": {{"size": [60, 1, 40]}}}}]}},
    {{"name": "GroundAfter", "layer": "Ground", "position": {2}, "rotation": [0, {1}, 0],
      "components": [{{"type": "BoxCollider", "fields": {{"size": [60, 1, 214]}}}}]}},
    {{"name": "Track", "id": 2, "components": [{{"type": "BezierPath", "fields": {{
      "_points": [{3}]}}}}]}},
    {{"prefab": "prefabs/player", "id": 3, "name": "Player",
      "overrides": [{{"component": "SplineFollower", "fields": {{"_spline": {{"ref": 2}}}}}}]}},
    {{"name": "Finish", "id": 4, "components": [{{"type": "PlayerFinishZoneTarget"}},
      {{"type": "PathPlacement", "fields": {{"_path": {{"ref": 2}}, "_distance": 0, "_fromEnd": true}}}}]}},
    {{"name": "ShortcutAt", "components": [
      {{"type": "PathPlacement", "fields": {{"_path": {{"ref": 2}}, "_distance": 30}}}}], "children": [
      {{"prefab": "prefabs/track/shortcut", "name": "Shortcut"}}]}}]}})",
                     at(10.0f, -0.5f), yaw, at(153.0f, -0.5f), points);
}

TEST(Shortcut, PiecesGoAheadLengthwiseWhicheverWayTheTrackRuns) {
  struct Case {
    const char* way;
    float yaw;
  };
  const Case cases[] = {{"along +z", 0.0f},
                        {"along -z", 180.0f},
                        {"along +x", 90.0f},
                        {"along -x", -90.0f},
                        {"towards +x -z", 135.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    const float rad = glm::radians(c.yaw);
    const Vector3 dir(std::sin(rad), 0.0f, std::cos(rad));
    // ShortcutRun builds its own scene along +z, so the plain PlayerRun is used and the shortcut
    // is looked up by hand.
    PlayerRun r(turnedGapScene(c.yaw));
    auto* shortcut = engine::findObjectOfType<game::ShortcutController>();
    ASSERT_TRUE(r.player && shortcut);
    r.addHoops(14);
    r.world.run(0.5);
    r.player->activate();
    // Distance down the track takes the place of world z, which is also why runUntil, with its
    // fixed z comparison, doesn't serve here.
    auto along = [&](const Vector3& p) { return glm::dot(p, dir); };
    const int64_t end = engine::Time::frameCount() + 1500;
    while (along(r.player->transform().position()) < 60.0f && engine::Time::frameCount() < end &&
           r.player->CurrentMode() != Mode::Fallen) {
      r.world.tick();
    }
    r.world.run(1.0);
    EXPECT_NE(r.player->CurrentMode(), Mode::Fallen);
    EXPECT_GT(along(r.player->transform().position()), 60.0f) << "it ran on past the gap";

    std::vector<engine::Transform*> pieces;
    for (size_t i = 0; i < shortcut->transform().childCount(); ++i) {
      engine::Transform* t = shortcut->transform().getChild(i);
      if (t->gameObject().name().starts_with("ShortcutPiece")) pieces.push_back(t);
    }
    // Every way is checked, whichever fails first.
    if (pieces.size() < 4u || pieces.size() > 6u) {
      ADD_FAILURE() << pieces.size() << " pieces, not 4 to 6";
      continue;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      const Vector3 p = pieces[i]->position();
      EXPECT_GT(along(p), 29.0f);
      EXPECT_LT(along(p), 48.5f);
      // Taking away the part along the track and the height leaves the sideways offset from the
      // centre line.
      EXPECT_LT(glm::length(p - dir * along(p) - Vector3(0, p.y, 0)), 0.5f) << "on the track";
      // A dot product over 0.999 keeps the piece within about 2.6 degrees of the track's heading,
      // and a piece laid back to front would give -1.
      EXPECT_GT(glm::dot(pieces[i]->forward(), dir), 0.999f) << "lengthwise across the gap";
      if (i > 0) {
        EXPECT_NEAR(along(p) - along(pieces[i - 1]->position()), kStep + kAhead, 0.25f);
      }
    }
  }
}

// [SECTION] Balance beam

// The beam template at 20 m; `mask` replaces both triggers' layer mask.
std::string beamScene(const std::string& mask = "") {
  // The mask is JSON text inserted as it stands, such as ["Hoop"]. An empty string leaves out the
  // override, so the triggers keep the template's masks.
  std::string overrides;
  if (!mask.empty()) {
    // Enter and Exit are separate children with a trigger each, so the mask has to be replaced on
    // both.
    overrides = R"(, "overrides": [
      {"path": "Enter", "component": "BalanceZoneTrigger", "fields": {"_triggerLayerMask": )" +
                mask + R"(}},
      {"path": "Exit", "component": "BalanceZoneTrigger", "fields": {"_triggerLayerMask": )" +
                mask + "}}]";
  }
  return player_test::trackScene(R"(
  {"name": "BeamAt", "components": [
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 20}}], "children": [
    {"prefab": "prefabs/track/balance_beam")" +
                                 overrides + "}]}");
}

// Checked at two points: at z 25, 5 m past the beam's start, where balancing must be on, and at z
// 40, past its end. The input flag, the player's mode and the animator's flag must change together
// each time.
TEST(BalanceBeam, TheCharacterBalancesFromTheStartOfTheBeamToItsEnd) {
  PlayerRun r(beamScene());
  r.player->activate();
  while (r.player->transform().position().z < 25 && engine::Time::frameCount() < 900) {
    r.world.tick();
  }
  EXPECT_TRUE(r.input().BalanceActivated());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Balance);
  EXPECT_TRUE(r.animator().getBool("Balancing"));
  while (r.player->transform().position().z < 40 && engine::Time::frameCount() < 1500) {
    r.world.tick();
  }
  EXPECT_FALSE(r.input().BalanceActivated());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Running);
  EXPECT_FALSE(r.animator().getBool("Balancing"));
  // The recorded modes show the order, so Running has to appear after Balance and not just before
  // it.
  const std::vector<std::string> modes = r.modes();
  const auto balance = std::find(modes.begin(), modes.end(), "Balance");
  ASSERT_NE(balance, modes.end());
  EXPECT_NE(std::find(balance, modes.end(), "Running"), modes.end());
}

TEST(BalanceBeam, ObjectsOnOtherLayersOrWithoutACharacterLeaveTheSteeringAlone) {
  {
    SCOPED_TRACE("mask without the character's layer");
    // The mask names a layer other than the character's, so its body passes through both triggers
    // without effect.
    PlayerRun r(beamScene(R"(["Hoop"])"));
    r.player->activate();
    while (r.player->transform().position().z < 36 && engine::Time::frameCount() < 1500) {
      r.world.tick();
    }
    EXPECT_GT(r.player->transform().position().z, 36.0f) << "past both ends";
    // The history is checked because the mode at the end would be Running even if the character
    // had balanced on the way.
    const std::vector<std::string> modes = r.modes();
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "Balance"), 0);
  }
  {
    SCOPED_TRACE("a crate on the character's layer");
    PlayerRun r(beamScene());
    engine::GameObject* crate = r.world.create("Crate");
    // Sharing the character's layer gets the crate through the mask, which leaves the missing
    // character as the reason the trigger ignores it.
    crate->setLayer(r.player->gameObject().layer());
    // It starts 3 m up, just past the beam's start, and drops through the trigger. Lying on ground
    // at y 0, a 0.5 m cube has its centre near 0.25, well under the bound of 1.
    crate->transform().setPosition({0, 3, 20.3f});
    crate->addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    crate->addComponent<engine::Rigidbody>();
    r.world.run(1.5);
    EXPECT_LT(crate->transform().position().y, 1.0f) << "it fell through the trigger";
    EXPECT_FALSE(r.input().BalanceActivated());
    // The character was not activated in this run, so any other mode would have come from the
    // crate.
    EXPECT_EQ(r.player->CurrentMode(), Mode::Waiting);
  }
}

}  // namespace
