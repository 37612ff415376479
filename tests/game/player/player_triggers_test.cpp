// SPDX-License-Identifier: MIT
// A run through what a level lays on the track: rows of pickups, player triggers bound to
// the character's switches, and a restart zone.
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "game/hoops/pickable_hoops_trigger.hpp"
#include "game/level/restart_trigger_zone.hpp"
#include "game/path/path_placement.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using Mode = game::Player::Mode;
using player_test::PlayerRun;
using player_test::trackScene;

// Three pickups in the character's way, three beside it, a balance trigger the character
// sets off, one that only hoops set off, and a restart zone further on.
const std::string kCourse = R"(
  {"name": "Row", "id": 10, "components": [{"type": "PathRow", "fields": {
    "_path": {"ref": 2}, "_template": "prefabs/hoop_pickup", "_startDistance": 10,
    "_count": 3, "_spacing": 3}}]},
  {"name": "SideRow", "id": 11, "components": [{"type": "PathRow", "fields": {
    "_path": {"ref": 2}, "_template": "prefabs/hoop_pickup", "_startDistance": 10,
    "_count": 3, "_spacing": 3, "_offset": 2.5}}]},
  {"name": "HoopsOnly", "id": 12, "layer": "Trigger", "components": [
    {"type": "BoxCollider", "fields": {"size": [8, 4, 1], "center": [0, 1, 0]}},
    {"type": "PlayerTrigger", "fields": {"_layerMask": ["Hoop"], "_onTriggerEnter": [
      {"target": {"ref": 3}, "component": "Player", "operation": "activateShortcut", "argument": true}]}},
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 22}}]},
  {"name": "Beam", "id": 13, "layer": "Trigger", "components": [
    {"type": "BoxCollider", "fields": {"size": [8, 4, 1], "center": [0, 1, 0]}},
    {"type": "PlayerTrigger", "fields": {"_layerMask": ["Player"], "_deactivateOnTrigger": true,
      "_onTriggerEnter": [
      {"target": {"ref": 3}, "component": "Player", "operation": "activateBalance", "argument": true}]}},
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 26}}]},
  {"name": "Gap", "id": 14, "layer": "Trigger", "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [8, 4, 2], "center": [0, 1, 0]}},
    {"type": "RestartTriggerZone", "fields": {"_fallFlatAnimation": true}},
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 40}}]})";

TEST(TrackObjects, RowsArePlacedByDistanceAndSidewaysOffset) {
  PlayerRun r(trackScene(kCourse));
  auto rows = engine::findObjectsOfType<game::PathRow>();
  ASSERT_EQ(rows.size(), 2u);
  auto pickups = engine::findObjectsOfType<game::PickableHoopsTrigger>();
  // Two rows of three copies each.
  ASSERT_EQ(pickups.size(), 6u);
  std::vector<engine::Vector3> inRow;
  for (auto* p : pickups) {
    // The copies are children of the object that carries their PathRow, which is how the row in
    // the way is told from the one beside it.
    if (p->transform().parent()->gameObject().name() == "Row") {
      inRow.push_back(p->transform().position());
    }
  }
  ASSERT_EQ(inRow.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(inRow[i].x, 0.0f, 1e-3f);
    // The copies stand at 10, 13 and 16: start distance plus index times spacing. The track runs
    // straight along z, so distance and z agree. The loop also relies on the search returning the
    // copies in the order they were laid.
    EXPECT_NEAR(inRow[i].z, 10.0f + 3.0f * static_cast<float>(i), 1e-2f);
  }
  auto* gap = engine::findObjectOfType<game::RestartTriggerZone>();
  ASSERT_TRUE(gap);
  EXPECT_NEAR(gap->transform().position().z, 40.0f, 1e-2f);
}

TEST(TrackObjects, ARunTakesTheRowInItsWaySetsOffItsTriggersAndFallsAtTheGap) {
  PlayerRun r(trackScene(kCourse));
  r.player->activate();
  int taken = 0;
  // Added after the start, so the starting hoop is not counted: three taken, four on the stack.
  r.hoops().AddHoopEvent.add([&](game::Hoop*) { ++taken; });
  // Stops at z = 20, past the last pickup at 16 and short of the first trigger at 22, so the stack
  // is counted before any zone has acted. The frame limit ends the loop if the character gets
  // stuck; the counts below then fail instead of the test hanging.
  while (r.player->transform().position().z < 20 && engine::Time::frameCount() < 600) {
    r.world.tick();
  }
  EXPECT_EQ(taken, 3) << "the side row is out of the way";
  EXPECT_EQ(r.hoops().HoopsCount(), 4);
  // Enough to pass the triggers at 22 and 26 and reach the gap at 40.
  r.world.run(6.0);
  EXPECT_FALSE(r.input().ShortcutActivated()) << "that trigger takes hoops only";
  // Still set after the fall: failing does not clear the steering's balance flag.
  EXPECT_TRUE(r.input().BalanceActivated());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen) << "the restart zone comes after the beam";
  EXPECT_TRUE(r.player->PreviousCollisionData().FallFlatAnimation);
  const std::vector<std::string> modes = r.modes();
  // The whole log in order. A shortcut set off by mistake, or a return to Running between the beam
  // and the gap, would add an entry and fail here.
  EXPECT_EQ(modes, (std::vector<std::string>{"Waiting", "Running", "Balance", "Fallen"}));
}

}  // namespace

namespace {

TEST(TrackObjects, RowsGoDiagonallyAndInArcsToTheSideAndUpwards) {
  struct Case {
    // Spliced into the row's JSON after the shared fields, so it must be a list of members without
    // braces.
    const char* fields;
    float x[3];  // sideways of the three copies
    float y[3];  // height above the track
  };
  // The shift is spread over the row from first copy to last: -1 with a shift of 2 gives -1, 0 and
  // 1. An arc is zero at both ends and full in the middle, so 1.5 gives 0, 1.5 and 0. The arc's
  // height is added to the plain height: 0.5 + 1.2 = 1.7 for the middle copy.
  const Case cases[] = {
      {R"("_offset": -1, "_offsetShift": 2)", {-1, 0, 1}, {0, 0, 0}},
      {R"("_arcOffset": 1.5)", {0, 1.5f, 0}, {0, 0, 0}},
      {R"("_arcHeight": 1.2, "_height": 0.5)", {0, 0, 0}, {0.5f, 1.7f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    PlayerRun r(trackScene(std::string(R"({"name": "Row", "components": [{"type": "PathRow",
        "fields": {"_path": {"ref": 2}, "_template": "prefabs/hoop_pickup",
        "_startDistance": 30, "_count": 3, "_spacing": 4, )") +
                           c.fields + "}}]}"));
    auto pickups = engine::findObjectsOfType<game::PickableHoopsTrigger>();
    ASSERT_EQ(pickups.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const engine::Vector3 p = pickups[i]->transform().position();
      EXPECT_NEAR(p.x, c.x[i], 1e-3f) << i;
      EXPECT_NEAR(p.y, c.y[i], 1e-3f) << i;
      // Offsets and arcs leave the distance along the track alone: the copies stay at 30, 34 and
      // 38 in every case.
      EXPECT_NEAR(p.z, 30.0f + 4.0f * static_cast<float>(i), 1e-2f) << i;
    }
  }
}

TEST(TrackObjects, APlacementWithoutAPathSaysSoAndStaysPut) {
  // The capture has to be in place before the scene is built, because the message is logged while
  // the run is being set up.
  engine::test::LogCapture log;
  PlayerRun r(trackScene(R"({"name": "Lost", "position": [5, 0, 5], "components": [
      {"type": "PathPlacement", "fields": {"_distance": 10}}]})"));
  EXPECT_TRUE(log.contains("no path (_path) to place it on"));
  game::PathPlacement* lost = nullptr;
  for (auto* p : engine::findObjectsOfType<game::PathPlacement>()) {
    // Picked by name, so that another placement in the scene cannot be taken for this one.
    if (p->gameObject().name() == "Lost") lost = p;
  }
  ASSERT_TRUE(lost);
  // The position written in the scene text is kept. Had the distance been used without a path, the
  // object would have left (5, 0, 5).
  EXPECT_EQ(lost->transform().position(), engine::Vector3(5, 0, 5));
}

}  // namespace
