// SPDX-License-Identifier: MIT
// A walker character described in a scene file: its references and tuning come from the
// file, and it runs as configured.
#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/movement/position_smoothing.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/turn_toward_velocity.hpp"
#include "tests/engine/movement/walker_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine::test {
namespace {

// Loads a walker from JSON, moves it into the active scene and runs it, so that field names,
// references and behavior are checked together. The movement types must be registered before
// parsing, because the loader finds components by name.
class MovementSceneTest : public WalkerTest {
 protected:
  void SetUp() override {
    registerMovementTypes();
    // The scripted input belongs to the test fixture, so it is registered here. Naming its base
    // lets a field that expects a WalkerInputSource refer to it.
    registerComponent<ScriptedWalkerInput>("ScriptedWalkerInput",
                                           [](auto& t) { t.template base<WalkerInputSource>(); });
  }
};

TEST_F(MovementSceneTest, AWalkerLoadsWithItsTuning) {
  makeGround();
  // Created before loading, so the check at the end covers problems logged while loading as well
  // as while running.
  LogCapture log;
  // A "ref" gives the id of an object or component elsewhere in the text. The camera, id 3, is
  // listed after the walker that refers to it, so forward references have to work.
  const char* text = R"({"objects": [
    {"name": "Runner", "id": 1, "components": [
       {"type": "ScriptedWalkerInput", "id": 11},
       {"type": "WalkerController", "fields": {
          "_inputSource": {"ref": 11}, "_cameraTransform": {"ref": 3},
          "_movementSpeed": 6.5, "_jumpSpeed": 4, "_groundLayers": 1,
          "_groundCheckHeight": 0.4, "_groundCheckDistance": 0.2}}],
     "children": [
       {"name": "Visual", "id": 2, "components": [
          {"type": "PositionSmoothing", "fields": {"_smoothingSpeed": 12}},
          {"type": "RotationSmoothing", "fields": {"_target": {"ref": 3}}},
          {"type": "TurnTowardVelocity", "fields": {"_turnSpeed": 360,
                                                    "_velocityThreshold": 0.2}}]}]},
    {"name": "Camera", "id": 3, "rotation": [20, 90, 0]}
  ]})";
  Json doc;
  std::string error;
  std::vector<std::unique_ptr<GameObject>> roots;
  ASSERT_TRUE(SceneLoader::parse(text, "runner.json", doc, error)) << error;
  ASSERT_TRUE(SceneLoader::build(doc, "runner.json", roots, error)) << error;
  // Ownership passes to the scene and the entry in roots is left null, so from here on the object
  // is reached through the returned pointer.
  GameObject* runner = SceneManager::activeScene().adopt(std::move(roots[0]));
  GameObject* camera = SceneManager::activeScene().adopt(std::move(roots[1]));
  // The body is added in code here; a scene would list it with its collider.
  auto& capsule = runner->addComponent<CapsuleCollider>();
  capsule.setCenter({0, 1, 0});
  capsule.setMaterial({0.0f, 0.0f});
  auto& body = runner->addComponent<Rigidbody>();
  body.setUseGravity(false);
  body.setConstraints(RigidbodyConstraints::FreezeRotation);

  auto* walker = runner->getComponent<WalkerController>();
  ASSERT_NE(walker, nullptr);
  EXPECT_FLOAT_EQ(walker->movementSpeed(), 6.5f);
  EXPECT_FLOAT_EQ(walker->jumpSpeed(), 4.0f);
  EXPECT_EQ(walker->groundLayers().value, 1u);
  EXPECT_EQ(walker->cameraTransform(), &camera->transform());
  auto* source = dynamic_cast<ScriptedWalkerInput*>(walker->inputSource());
  ASSERT_NE(source, nullptr);
  GameObject* visual = &runner->transform().find("Visual")->gameObject();
  EXPECT_FLOAT_EQ(visual->getComponent<PositionSmoothing>()->smoothingSpeed(), 12.0f);
  EXPECT_EQ(visual->getComponent<RotationSmoothing>()->target(), &camera->transform());
  // The text gives this component no controller: it finds the walker on its parent by itself.
  EXPECT_EQ(visual->getComponent<TurnTowardVelocity>()->controller(), walker);

  // The camera looks along +X: forward input runs the walker along +X at the loaded speed.
  walker->setRigidbody(&body);
  // A yaw of 90 degrees turns forward from +Z to +X. The camera's downward pitch of 20 must not
  // cost speed, so the full 6.5 is expected on x.
  source->vertical = 1.0f;
  steps(10);
  EXPECT_TRUE(walker->isGrounded());
  EXPECT_NEAR(walker->velocity().x, 6.5f, 0.02f);
  EXPECT_NEAR(walker->velocity().z, 0.0f, 0.02f);
  EXPECT_TRUE(log.problems().empty());
}

}  // namespace
}  // namespace engine::test
