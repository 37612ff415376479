// SPDX-License-Identifier: MIT
#include "game/player/player_ik_controller.hpp"

#include <gtest/gtest.h>

#include "engine/anim/fabrik_solver.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "tests/game/hoops/hoops_fixture.hpp"
#include "tests/game/scene_text.hpp"

namespace {

// Checks how the number of carried hoops decides which marker a character's hand reaches for,
// first through the static mapping alone and then in a running world. The world tests build an
// IKRig, change the stack through the carrier's hoops, advance the carrier's world and read the
// result. The count picks a marker, the target travels to that marker at a limited speed, and the
// solver bends the arm until the hand meets the target. Time therefore has to pass between
// changing the stack and checking a position.
TEST(PlayerIKController, MarkerFollowsTheStackHeight) {
  struct Case {
    int hoops;
    int markers;
    int index;
  };
  // Below four hoops, negative counts included, the index stays 0; from four it rises by one for
  // every two hoops, so 4 and 5 give 1, 6 and 7 give 2. The result never passes the last marker:
  // 30 hoops with 4 markers gives 3.
  const Case cases[] = {
      {-2, 4, 0},
      {0, 4, 0},
      {1, 4, 0},
      {3, 4, 0},
      {4, 4, 1},
      {5, 4, 1},
      {6, 4, 2},
      {7, 4, 2},
      {8, 4, 3},
      {30, 4, 3},
      // Fewer markers than heights: the last marker takes every higher stack.
      {6, 2, 1},
      {10, 2, 1},
      {4, 1, 0},
      {8, 6, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::PlayerIKController::markerIndexFor(c.hoops, c.markers), c.index)
        << c.hoops << " hoops, " << c.markers << " markers";
  }
}

// A carrier of hoops with an arm (Shoulder > Elbow > Hand, the solver on the hand), a pole,
// a target and `markers` markers in a row under a holder, 0.2 apart along +X, all within the arm's
// reach.
struct IKRig {
  hoops_test::Carrier carrier{{10, 5, 5}};
  engine::GameObject* root = nullptr;
  game::PlayerIKController* ik = nullptr;
  engine::FabrikSolver* solver = nullptr;
  engine::Transform* target = nullptr;
  engine::Transform* hand = nullptr;

  explicit IKRig(int markers, float speed = 100.0f) {
    std::string points;
    for (int i = 0; i < markers; ++i) {
      // The comma goes before every entry but the first, which keeps the JSON array valid. Marker
      // 2, for example, lands at x 0.4 with a yaw of 60 degrees; the differing yaws let a test
      // tell whether the hand also turned.
      points += std::string(i ? "," : "") + R"({"name": "Point)" + std::to_string(i) +
                R"(", "position": [)" + std::to_string(0.2 * i) +
                R"(, 1.2, 0.3], "rotation": [0, )" + std::to_string(30 * i) +
                R"(, 0], "components": [{"type": "PlayerIKTargetPoint"}]})";
    }
    const std::string text = R"({"objects": [{"name": "Body", "children": [
        {"name": "Shoulder", "position": [0, 1.5, 0], "children": [
          {"name": "Elbow", "position": [0, -0.4, 0], "children": [
            {"name": "Hand", "id": 4, "position": [0, -0.4, 0], "components": [
              {"type": "FabrikSolver"}]}]}]},
        {"name": "Pole", "id": 5, "position": [0, 1, -2]},
        {"name": "Target", "id": 6},
        {"name": "Points", "id": 7, "children": [)" +
                             points + R"(]},
        {"name": "IK", "components": [{"type": "PlayerIKController", "fields": {
          "_ikFabric": {"ref": 4}, "_pole": {"ref": 5},
          "_pointsHolder": {"ref": 7}, "_target": {"ref": 6}, "_targetSpeed": )" +
                             std::to_string(speed) + R"(, "_targetRotationSpeed": 3600}}]}]}]})";
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    std::string error;
    // A constructor cannot use the fatal assertions, which return from the function, so a scene
    // that fails to build is recorded here and the pointers stay null.
    if (!game::test::buildSceneText(text, roots, error)) {
      ADD_FAILURE() << error;
      return;
    }
    // The scene takes ownership of the body; the rig's pointers only observe it.
    root = engine::SceneManager::activeScene().adopt(std::move(roots.at(0)));
    ik = root->getComponentInChildren<game::PlayerIKController>();
    solver = root->getComponentInChildren<engine::FabrikSolver>();
    target = &root->transform().find("Target")->transform();
    hand = &root->transform().find("Shoulder/Elbow/Hand")->transform();
    // The carrier is not part of the scene text, so its hoops cannot be wired by reference and are
    // handed over here.
    ik->setHoopsController(carrier.hoops);
  }
  engine::Transform* point(int i) const {
    return &root->transform().find("Points/Point" + std::to_string(i))->transform();
  }
};

float distance(const engine::Transform* a, const engine::Transform* b) {
  return engine::magnitude(a->position() - b->position());
}

TEST(PlayerIKController, GathersTheMarkersInOrderAndWiresTheSolver) {
  IKRig rig(3);
  ASSERT_EQ(rig.ik->Points().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(&rig.ik->Points()[i]->transform(), rig.point(i));
  // No frame has run and no hoop is carried, yet the first marker is already the chosen one.
  EXPECT_EQ(rig.ik->TargetIKPoint(), rig.ik->Points()[0].get());
  EXPECT_EQ(rig.solver->target(), rig.target);
  EXPECT_EQ(rig.solver->pole()->gameObject().name(), "Pole");
}

TEST(PlayerIKController, WithoutHoopsTheSolverIsOffAndTheTargetWaitsAtTheHand) {
  IKRig rig(4);
  rig.carrier.world.tick(3);
  EXPECT_FALSE(rig.solver->enabled());
  EXPECT_LT(distance(rig.target, rig.hand), 1e-5f);
  // The arm keeps its own pose: the hand hangs straight below the shoulder.
  EXPECT_LT(engine::magnitude(rig.hand->position() - engine::Vector3(0, 0.7f, 0)), 1e-5f);
}

TEST(PlayerIKController, TheHandReachesForTheMarkerOfTheStackHeight) {
  struct Case {
    int hoops;
    int markers;
    int point;
  };
  for (const Case c : {Case{2, 4, 0}, Case{4, 4, 1}, Case{7, 4, 2}, Case{9, 4, 3}, Case{6, 2, 1},
                       Case{10, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.hoops) + " hoops, " + std::to_string(c.markers) + " markers");
    IKRig rig(c.markers);
    rig.carrier.hoops->addHoops(c.hoops, 0.0f);
    rig.carrier.world.run(1.0);
    ASSERT_EQ(rig.carrier.hoops->HoopsCount(), c.hoops);
    EXPECT_TRUE(rig.solver->enabled());
    EXPECT_EQ(&rig.ik->TargetIKPoint()->transform(), rig.point(c.point));
    EXPECT_LT(distance(rig.target, rig.point(c.point)), 1e-4f);
    // The solver closes in on the target step by step, so the hand gets a wider tolerance than the
    // target itself.
    EXPECT_LT(distance(rig.hand, rig.point(c.point)), 0.02f);
    EXPECT_LT(engine::angle(rig.hand->rotation(), rig.point(c.point)->rotation()), 0.5f);
  }
}

TEST(PlayerIKController, ANewMarkerIsApproachedAtTheTargetSpeed) {
  IKRig rig(4, 0.5f);
  rig.carrier.hoops->addHoops(3, 0.0f);
  // At half a unit a second this covers up to 1.5 units, well over the roughly 0.58 from the
  // hanging hand to marker 0.
  rig.carrier.world.run(3.0);
  ASSERT_LT(distance(rig.target, rig.point(0)), 1e-4f);
  rig.carrier.hoops->addHoops(1, 0.0f);
  rig.carrier.world.run(0.25);
  EXPECT_EQ(&rig.ik->TargetIKPoint()->transform(), rig.point(1));
  // 0.2 apart, at half a unit a second: part of the way after a quarter of a second.
  const float travelled = engine::magnitude(rig.target->position() - rig.point(0)->position());
  EXPECT_GT(travelled, 0.01f);
  // A quarter of a second allows 0.125 of travel, so a target that jumped the full 0.2 would fail
  // here.
  EXPECT_LT(travelled, 0.13f);
  EXPECT_GT(distance(rig.target, rig.point(1)), 0.04f);
  rig.carrier.world.run(0.6);
  EXPECT_LT(distance(rig.target, rig.point(1)), 1e-4f);
}

TEST(PlayerIKController, LosingTheLastHoopSwitchesOffWithinAFifthOfASecond) {
  IKRig rig(4);
  rig.carrier.hoops->addHoops(5, 0.0f);
  rig.carrier.world.run(1.0);
  ASSERT_TRUE(rig.solver->enabled());
  rig.carrier.hoops->detachAllHoops();
  ASSERT_EQ(rig.carrier.hoops->HoopsCount(), 0);
  rig.carrier.world.run(0.2);
  EXPECT_FALSE(rig.solver->enabled());
  // One more frame with the solver off is allowed before the target must be back at the hand.
  rig.carrier.world.tick();
  EXPECT_LT(distance(rig.target, rig.hand), 1e-5f);
}

}  // namespace
