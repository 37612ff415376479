// SPDX-License-Identifier: MIT
// The path-following types as scene files name them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/path/path_registration.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/render/render_registration.hpp"
#include "game/game_registration.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/spline_follower.hpp"
#include "game/path/spline_input.hpp"
#include "game/path/walker_keyboard_input.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Loads scene text and checks that the components, settings and references it names arrive in the
// built objects. The first test builds a track and a runner, reads the settings back, then ticks
// once and activates the controller to see the linked parts work together. The second loads scenes
// with one unusable value each and expects a refusal that names the field. References go by object
// id and resolve to a component or transform of that object.
const char* kRunnerScene = R"({"objects": [
  {"name": "Track", "id": 1, "components": [{"type": "BezierPath"}]},
  {"name": "Runner", "id": 2, "position": [0.5, 0, 2], "components": [
    {"type": "SplineFollower", "id": 20, "fields": {
      "_followAtStart": false, "_followSpeed": 7, "_spline": {"ref": 1},
      "_followAs": "Transform", "_splineOffset": 0.5, "_endOfSplineInstruction": "Loop",
      "_rotationOffset": [0, 0, 0], "_rotationTransform": {"ref": 3},
      "_directionLerpSpeed": 4, "_drawGizmos": true, "_gizmosSphereRadius": 0.3,
      "_gizmosSplineDirectionColor": "#ff0000"}},
    {"type": "PlayerKeyboardInput", "id": 21, "fields": {
      "_activateAtStart": false, "_minInputStrength": 1, "_maxInputStrength": 2,
      "_maxMouseDeltaStrength": 0.1, "_autoForwardMovement": true, "_clampXPosition": 2.5,
      "_defaultMovementDelta": 1, "_balanceAngleDelta": 20, "_balanceMovementDelta": 1,
      "_feverModeAngleDelta": 40, "_feverModeMovementDelta": 1,
      "_pathFollower": {"ref": 2}}},
    {"type": "PlayerInputController", "fields": {
      "_splineInput": {"ref": 2}, "_splineFollower": {"ref": 2}}},
    {"type": "WalkerKeyboardInput", "fields": {
      "_useRawInput": false, "_jumpKey": "R", "_verticalInputAxis": "Vertical",
      "_horizontalInputAxis": "Horizontal"}},
    {"type": "SplineInput", "fields": {
      "_splineFollower": {"ref": 2}, "_debug": false, "_debugInput": false,
      "_debugDirection": false}},
    {"type": "PlayerSplineInput", "fields": {"_spline": {"ref": 1}}}],
   "children": [{"name": "Model", "id": 3}]}
]})";

TEST(PathScene, RunnerIsBuiltFromTheFieldNames) {
  engine::test::TestWorld world;
  const auto roots = game::test::loadSceneText(kRunnerScene);
  ASSERT_EQ(roots.size(), 2u);
  engine::GameObject* runner = roots[1];

  auto* follower = runner->getComponent<game::SplineFollower>();
  auto* source = runner->getComponent<game::PlayerKeyboardInput>();
  auto* controller = runner->getComponent<game::PlayerInputController>();
  // Stops the test here if one is missing, since all three are dereferenced below.
  ASSERT_TRUE(follower && source && controller);
  EXPECT_EQ(follower->FollowSpeed(), 7.0f);
  // Follows from _followAtStart being false; following begins only with the activation further
  // down.
  EXPECT_FALSE(follower->CanFollow());
  EXPECT_EQ(follower->SplineOffset(), 0.5f);
  EXPECT_EQ(follower->endOfSplineInstruction(), engine::EndOfPathInstruction::Loop);
  EXPECT_EQ(follower->directionLerpSpeed(), 4.0f);
  // Id 3 belongs to the child Model, which the file lists after the component that refers to it.
  EXPECT_EQ(follower->rotationTransform(), runner->transform().find("Model"));
  EXPECT_EQ(source->pathFollower(), follower);
  EXPECT_EQ(source->tuning().clampXPosition, 2.5f);
  EXPECT_EQ(source->tuning().maxMouseDeltaStrength, 0.1f);
  // The runner also carries a SplineInput and a PlayerSplineInput. Despite the name of the field,
  // the controller must be linked to the PlayerKeyboardInput.
  EXPECT_EQ(controller->SplineInput(), source);
  EXPECT_EQ(controller->splineFollower(), follower);
  EXPECT_EQ(runner->getComponent<game::SplineInput>()->Follower(), follower);
  EXPECT_NE(runner->getComponent<game::PlayerSplineInput>()->Spline(), nullptr);

  // One tick comes before the activation, and the follower must report its spline as initialized
  // by then.
  world.tick();
  EXPECT_TRUE(follower->SplineInitialized());
  controller->activate();
  EXPECT_TRUE(controller->IsActive());
  // The runner already stands at x 0.5 and the follower's offset is 0.5, so placing it on the path
  // must not shift it sideways.
  EXPECT_NEAR(runner->transform().position().x, 0.5f, 1e-4f);
  // The track has no anchors in the file and so keeps the default path, 10 long. The runner stands
  // at z 2, and 2 / 10 = 0.2.
  EXPECT_NEAR(controller->SplineTime(), 0.2f, 1e-3f);
}

// Covers values that have the right JSON type but no meaning, such as an unknown _followAs or key
// name, as well as a boolean where a number belongs and a resource path that begins with "..".
TEST(PathScene, BadFieldValuesAreRefusedByName) {
  engine::test::TestWorld world;
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {R"({"objects": [{"name": "R", "components": [{"type": "SplineFollower",
          "fields": {"_followAs": "Body"}}]}]})",
       "_followAs"},
      {R"({"objects": [{"name": "R", "components": [{"type": "WalkerKeyboardInput",
          "fields": {"_jumpKey": "NoSuchKey"}}]}]})",
       "_jumpKey"},
      {R"({"objects": [{"name": "R", "components": [{"type": "PlayerKeyboardInput",
          "fields": {"_clampXPosition": true}}]}]})",
       "_clampXPosition"},
      {R"({"objects": [{"name": "R", "components": [{"type": "SplineInput",
          "fields": {"_inputSettings": "../outside"}}]}]})",
       "_inputSettings"},
  };
  // The fragment is the field name, so a refusal for some unrelated reason does not pass.
  for (const auto& c : cases) game::test::expectSceneTextRefused(c.text, c.fragment);
}

}  // namespace
