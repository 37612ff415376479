// SPDX-License-Identifier: MIT
// The movement, facing and light path-following types as scene files name them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_registration.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/path/path_registration.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/game_registration.hpp"
#include "game/path/direction_provider.hpp"
#include "game/path/follow_target.hpp"
#include "game/path/player_movement_controller.hpp"
#include "game/path/player_path_follower.hpp"
#include "game/path/turn_towards_direction.hpp"
#include "game/path/turn_towards_path_follower.hpp"
#include "game/path/walker_animator_controller.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace {

// A runner whose path heading ends in a slow-down, bound in the file as a designer would.
const char* kScene = R"({"objects": [
  {"name": "Track", "id": 1, "components": [{"type": "BezierPath"}]},
  {"name": "Runner", "id": 2, "components": [
    {"type": "Rigidbody"},
    {"type": "WalkerController", "id": 21},
    {"type": "SplineFollower", "id": 22, "fields": {"_spline": {"ref": 1}}},
    {"type": "PlayerMovementController", "fields": {
      "_rigidbody": {"ref": 2}, "_walkerController": {"ref": 2}, "_minSpeed": 2,
      "_maxSpeed": 8, "_movementDelta": 3, "_slowDownDuration": 0.5,
      "_slowDownAtActivate": true}},
    {"type": "WalkerAnimatorController", "fields": {
      "_controller": {"ref": 2}, "_smoothingFactor": 0.3}},
    {"type": "PlayerPathFollower", "fields": {
      "_pathSource": {"ref": 1}, "_pathOffset": 0.25, "_followAtStart": false, "Speed": 4,
      "_rotationSpeed": 45, "_rotationTransform": {"ref": 3},
      "PathEnded": [{"target": {"ref": 2}, "component": "PlayerMovementController",
                     "operation": "slowDown"}]}}],
   "children": [
     {"name": "Model", "id": 3, "components": [
       {"type": "SplineDirectionProvider", "fields": {"_splineFollower": {"ref": 2}}},
       {"type": "TurnTowardsDirection", "fields": {"_turnSpeed": 250, "_fallOffAngle": 45}}]},
     {"name": "Arrow", "components": [
       {"type": "WalkerDirectionProvider", "fields": {"_controller": {"ref": 2}}},
       {"type": "TurnTowardsPathFollower", "fields": {
         "controller": {"ref": 2}, "turnSpeed": 90, "fallOffAngle": 30}}]}]},
  {"name": "Shadow", "position": [0, 0.02, 0], "components": [
    {"type": "FollowTarget", "fields": {"_target": {"ref": 2}}}]}
]})";

// Loads the whole scene once and reads every setting back through the components. The file refers
// to objects by id, so these checks cover plain values as well as the step that turns an object id
// into a component pointer.
TEST(MovementScene, ComponentsAreBuiltFromTheFieldNames) {
  engine::test::TestWorld world;
  world.engine().addModule<engine::TweenModule>();
  const auto roots = game::test::loadSceneText(kScene);
  // Only Track, Runner and Shadow are top-level objects; Model and Arrow are children of Runner.
  // The assertion also guards the indexing below, which relies on the roots keeping the order of
  // the file.
  ASSERT_EQ(roots.size(), 3u);
  engine::GameObject* runner = roots[1];
  engine::GameObject* shadow = roots[2];

  auto* movement = runner->getComponent<game::PlayerMovementController>();
  ASSERT_NE(movement, nullptr);
  // The file gives id 2, the Runner object itself, for both references. Each must resolve to the
  // component on that object that fits the type of the field.
  EXPECT_EQ(movement->Rigidbody(), runner->getComponent<engine::Rigidbody>());
  EXPECT_EQ(movement->WalkerController(), runner->getComponent<engine::WalkerController>());
  // The four numbers differ from one another, so a value bound to the wrong field would fail here.
  EXPECT_EQ(movement->minSpeed(), 2.0f);
  EXPECT_EQ(movement->maxSpeed(), 8.0f);
  EXPECT_EQ(movement->movementDelta(), 3.0f);
  EXPECT_EQ(movement->slowDownDuration(), 0.5f);
  EXPECT_TRUE(movement->slowDownAtActivate());

  auto* feed = runner->getComponent<game::WalkerAnimatorController>();
  ASSERT_NE(feed, nullptr);
  // Reached through another component's reference to the same id, so both must end at one
  // WalkerController.
  EXPECT_EQ(feed->controller(), movement->WalkerController());
  EXPECT_EQ(feed->smoothingFactor(), 0.3f);

  auto* follower = runner->getComponent<game::PlayerPathFollower>();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->Offset(), 0.25f);
  // A public field, named in the file without the leading underscore that the neighbouring fields
  // carry.
  EXPECT_EQ(follower->Speed, 4.0f);
  EXPECT_EQ(follower->rotationSpeed(), 45.0f);
  // The reference to id 3 stands in the file before the child that carries that id, so references
  // may only be resolved once the children exist too.
  EXPECT_EQ(follower->rotationTransform(),
            &runner->transform().find("Model")->gameObject().transform());

  engine::GameObject* model = &runner->transform().find("Model")->gameObject();
  auto* turn = model->getComponent<game::TurnTowardsDirection>();
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->turnSpeed(), 250.0f);
  EXPECT_EQ(turn->fallOffAngle(), 45.0f);
  // The file sets no provider on TurnTowardsDirection. It has to come from the
  // SplineDirectionProvider on the same object.
  EXPECT_EQ(turn->directionProvider(), model->getComponent<game::SplineDirectionProvider>());
  EXPECT_EQ(model->getComponent<game::SplineDirectionProvider>()->splineFollower(),
            runner->getComponent<game::SplineFollower>());

  engine::GameObject* arrow = &runner->transform().find("Arrow")->gameObject();
  auto* arrowTurn = arrow->getComponent<game::TurnTowardsPathFollower>();
  ASSERT_NE(arrowTurn, nullptr);
  // This id 2 must lead to the PlayerPathFollower, although the Runner also carries a
  // SplineFollower and a WalkerController.
  EXPECT_EQ(arrowTurn->controller.get(), follower);
  EXPECT_EQ(arrowTurn->turnSpeed, 90.0f);
  EXPECT_EQ(arrowTurn->fallOffAngle(), 30.0f);
  EXPECT_EQ(arrow->getComponent<game::WalkerDirectionProvider>()->controller(),
            movement->WalkerController());

  auto* follow = shadow->getComponent<game::FollowTarget>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target(), &runner->transform());
  // The file gives no height field: 0.02 is the y of Shadow's own position. No tick has run, so
  // the height must already have been taken when the scene was loaded.
  EXPECT_FLOAT_EQ(follow->yOffset(), 0.02f);

  // The bound listener: the path's end starts the slow-down.
  EXPECT_FALSE(movement->isSlowedDown());
  // Raised by hand rather than by walking the path. No tick follows, so the listener has to run
  // inside this call. The check before it also shows that _slowDownAtActivate alone does not slow
  // a movement that was never activated.
  follower->PathEnded.raise();
  EXPECT_TRUE(movement->isSlowedDown());
}

// Each scene holds one mistake, and the refusal is checked against the name of the field or type
// at fault. The cases are a string and an array where a number belongs, a reference to an id that
// no object has, an unknown field name, and a DirectionProvider, which a scene may not create
// directly.
TEST(MovementScene, BadFieldValuesAreRefusedByName) {
  engine::test::TestWorld world;
  // The spelling _traget is deliberate. Corrected, that case would no longer test an unknown field
  // name but a reference to a missing id, which the case before it covers.
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"objects": [{"name": "R", "components": [{"type": "PlayerMovementController",
          "fields": {"_maxSpeed": "fast"}}]}]})",
       "_maxSpeed"},
      {R"({"objects": [{"name": "R", "components": [{"type": "TurnTowardsDirection",
          "fields": {"_turnSpeed": [1, 2]}}]}]})",
       "_turnSpeed"},
      {R"({"objects": [{"name": "R", "components": [{"type": "PlayerPathFollower",
          "fields": {"_pathSource": {"ref": 99}}}]}]})",
       "_pathSource"},
      {R"({"objects": [{"name": "R", "components": [{"type": "FollowTarget",
          "fields": {"_traget": {"ref": 1}}}]}]})",
       "_traget"},
      {R"({"objects": [{"name": "R", "components": [{"type": "DirectionProvider"}]}]})",
       "DirectionProvider"},
  };
  for (const auto& c : cases) game::test::expectSceneTextRefused(c.text, c.fragment);
}

}  // namespace
