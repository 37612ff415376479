// SPDX-License-Identifier: MIT
// The walker's movement contract: ground velocity from raw inputs and speed, own or camera
// axes, grounding through the layer mask, gravity, jump and land events, switching off.
#include "engine/movement/walker_controller.hpp"

#include <cmath>
#include <vector>

#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "tests/engine/movement/walker_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine::test {
namespace {

// Each test stands a capsule walker on a box or a road, sets the scripted input, steps the world
// and reads velocity, grounding and events. Input values are held until the test changes them, and
// they belong to the first walker made, so makeWalker has to run before input is used. A few steps
// follow each change, so that contact and velocity have settled before they are checked.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(WalkerTest, ConstantInputMovesAtItsSpeedOnFlatGround) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setMovementSpeed(4.0f);
  input->vertical = 1.0f;
  // Half a second to settle on the ground, so the measured stretch holds steady walking alone: 4
  // m/s over 2 s is 8 m.
  seconds(0.5f);
  ASSERT_TRUE(walker.isGrounded());
  Vector3 before = walker.transform().position();
  seconds(2.0f);
  Vector3 after = walker.transform().position();
  EXPECT_TRUE(walker.isGrounded());
  EXPECT_NEAR(after.z - before.z, 8.0f, 0.05f);
  EXPECT_NEAR(after.x, 0.0f, 1e-3f);
  EXPECT_NEAR(after.y, 0.0f, 0.02f);
  expectNear(walker.velocity(), {0, 0, 4}, 0.01f);
  EXPECT_NEAR(walker.horizontalSpeed(), 4.0f, 0.01f);
  EXPECT_NEAR(walker.verticalSpeed(), 0.0f, 0.01f);
}

struct InputCase {
  float horizontal, vertical;
  Vector3 expected;  // velocity at speed 3
};

TEST_F(WalkerTest, InputsAreNotNormalised) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setMovementSpeed(3.0f);
  steps(5);
  // The value 2 shows that input is not clamped either: 2 × 3 gives 6 m/s.
  const InputCase cases[] = {
      {1, 1, {3, 0, 3}}, {0.5f, 0, {1.5f, 0, 0}}, {-1, 0.5f, {-3, 0, 1.5f}},
      {2, 0, {6, 0, 0}}, {0, -1, {0, 0, -3}},     {0, 0, {0, 0, 0}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.horizontal << ", " << c.vertical);
    input->horizontal = c.horizontal;
    input->vertical = c.vertical;
    steps(3);
    expectNear(walker.velocity(), c.expected, 0.02f);
    // The wanted velocity is plain input times speed and is held tightly; the body's velocity has
    // been through the physics step and gets more room.
    expectNear(walker.desiredVelocity(), c.expected, 1e-5f);
  }
  // (1, 1) is √2 × speed, not speed.
  input->horizontal = input->vertical = 1.0f;
  steps(2);
  EXPECT_NEAR(walker.horizontalSpeed(), std::sqrt(2.0f) * 3.0f, 0.02f);
}

TEST_F(WalkerTest, MovesAlongItsOwnFlattenedAxes) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setMovementSpeed(2.0f);
  // Freeze rotation keeps the pose; forward is then world +X, right world -Z.
  walker.transform().setRotation(angleAxis(90.0f, Vec3::up));
  input->vertical = 1.0f;
  steps(5);
  expectNear(walker.velocity(), {2, 0, 0}, 0.02f);
  // Forward input has to go back to zero first, or the sideways check would see a diagonal.
  input->vertical = 0.0f;
  input->horizontal = 1.0f;
  steps(3);
  expectNear(walker.velocity(), {0, 0, -2}, 0.02f);
}

TEST_F(WalkerTest, CameraAxesAreFlattenedAndNormalised) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setMovementSpeed(5.0f);
  GameObject* camera = world.create("Camera");
  // Looking back (-Z) and 60° down: flattened forward is -Z, right is -X.
  camera->transform().setRotation(euler(60.0f, 180.0f, 0.0f));
  // Pitched 60° down, the camera's forward has a horizontal part of cos 60° = 0.5. Without
  // normalising after flattening, the walker would go at 2.5 m/s rather than 5.
  walker.setCameraTransform(&camera->transform());
  input->vertical = 1.0f;
  steps(5);
  expectNear(walker.velocity(), {0, 0, -5}, 0.02f);
  input->vertical = 0.0f;
  input->horizontal = 1.0f;
  steps(3);
  expectNear(walker.velocity(), {-5, 0, 0}, 0.02f);
  // Straight down: the camera's up gives the way ahead.
  camera->transform().setRotation(euler(90.0f, 0.0f, 0.0f));
  input->horizontal = 0.0f;
  input->vertical = 1.0f;
  steps(3);
  // At a pitch of 90° forward is -Y and flattens to zero length, which gives no direction. The
  // camera's up has by then turned to world +Z, hence the expected heading.
  expectNear(walker.velocity(), {0, 0, 5}, 0.02f);
}

TEST_F(WalkerTest, SpeedChangesAreReadBackAndUsed) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  input->vertical = 1.0f;
  // The speeds jump up and down with a stop between them. Three steps are 0.06 s, so a gradual
  // build-up from 0 to 12 m/s would not pass.
  for (float speed : {1.0f, 7.5f, 0.0f, 12.0f}) {
    walker.setMovementSpeed(speed);
    EXPECT_FLOAT_EQ(walker.movementSpeed(), speed);
    steps(3);
    EXPECT_NEAR(walker.velocity().z, speed, 0.02f);
  }
  walker.setJumpSpeed(6.0f);
  EXPECT_FLOAT_EQ(walker.jumpSpeed(), 6.0f);
}

TEST_F(WalkerTest, InputIsAskedOncePerPhysicsStep) {
  makeGround();
  makeWalker({0, 0, 0});
  steps(10);
  EXPECT_EQ(input->horizontalReads, 10);
  EXPECT_EQ(input->verticalReads, 10);
  // Frames without a physics step ask nothing; a long frame with three asks three times.
  world.tick(1, 0.005);
  // 5 ms is less than one 0.02 s step, so it is carried over to the next frame.
  EXPECT_EQ(input->verticalReads, 10);
  world.tick(1, 0.06);
  // The carried 0.005 s and the new 0.06 s make 0.065 s: three whole steps, with enough to spare
  // that rounding cannot lose the third.
  EXPECT_EQ(input->verticalReads, 13);
}

TEST_F(WalkerTest, FallsUnderItsOwnGravityAndLandsOnce) {
  makeGround();
  WalkerController& walker = makeWalker({0, 3, 0});
  std::vector<Vector3> lands;
  walker.OnLand.add([&](Vector3 v) { lands.push_back(v); });
  steps(10);
  EXPECT_FALSE(walker.isGrounded());
  // 0.2 s of free fall at the walker's own 9.81 m/s².
  EXPECT_NEAR(walker.verticalSpeed(), -9.81f * 0.2f, 0.05f);
  EXPECT_TRUE(lands.empty());
  // The fall from 3 m takes √(2 × 3 / 9.81), about 0.78 s, so this leaves plenty of time to touch
  // down and stand.
  seconds(1.5f);
  EXPECT_TRUE(walker.isGrounded());
  // Stops the test before lands[0] is read from an empty list. The event must carry the falling
  // velocity, about -7.7 m/s, and not the near-zero one left after contact. One step alone changes
  // the speed by 0.2 m/s, hence the wide tolerance.
  ASSERT_EQ(lands.size(), 1u);
  // It came down from 3 m: about √(2 g h) when it touched.
  EXPECT_NEAR(lands[0].y, -std::sqrt(2.0f * 9.81f * 3.0f), 0.6f);
  EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.03f);
  // A further second of standing must not raise the event again.
  seconds(1.0f);
  EXPECT_EQ(lands.size(), 1u);
}

TEST_F(WalkerTest, JumpLeavesTheGroundAndComesBack) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setJumpSpeed(5.0f);
  std::vector<Vector3> jumps, lands;
  walker.OnJump.add([&](Vector3 v) { jumps.push_back(v); });
  walker.OnLand.add([&](Vector3 v) { lands.push_back(v); });
  steps(5);
  ASSERT_TRUE(walker.isGrounded());
  // Standing on the ground from the start is not a landing.
  EXPECT_TRUE(lands.empty());
  // The key is down for a single step. Left down, it could set off a second jump after the landing
  // and spoil the counts at the end.
  input->jump = true;
  input->vertical = 1.0f;
  steps(1);
  input->jump = false;
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_NEAR(jumps[0].y, 5.0f, 1e-4f);
  // The event's velocity holds the whole motion: the jump upwards and the walk forwards.
  EXPECT_NEAR(jumps[0].z, walker.movementSpeed(), 1e-4f);
  // The walker counts as airborne from the jump step itself, while its feet are still close to the
  // ground.
  EXPECT_FALSE(walker.isGrounded());
  steps(10);
  EXPECT_FALSE(walker.isGrounded());
  // About 0.2 s after take-off the height is 5 × 0.2 - ½ × 9.81 × 0.2², roughly 0.8 m.
  EXPECT_GT(walker.transform().position().y, 0.5f);
  // Up for about v/g = 0.51 s and down again.
  seconds(1.5f);
  // The whole flight lasts 2 × 5 / 9.81, about 1.02 s, well within the time just run.
  EXPECT_TRUE(walker.isGrounded());
  EXPECT_EQ(lands.size(), 1u);
  EXPECT_EQ(jumps.size(), 1u);
}

TEST_F(WalkerTest, GroundIsOnlyWhatTheLayerMaskAllows) {
  makeGround(8);
  WalkerController& walker = makeWalker({0, 0, 0});
  walker.setGroundLayers(LayerMask(1u << 8));
  steps(5);
  EXPECT_TRUE(walker.isGrounded());
  // The box stays on layer 8 and the walker stays where it was; the mask alone decides that this
  // no longer counts as ground.
  walker.setGroundLayers(LayerMask(1u << 9));
  steps(2);
  EXPECT_FALSE(walker.isGrounded());
}

TEST_F(WalkerTest, SwitchedOffOrKinematicItLeavesTheBodyAlone) {
  makeGround();
  WalkerController& walker = makeWalker({0, 0, 0});
  input->vertical = 1.0f;
  steps(5);
  walker.setEnabled(false);
  int reads = input->verticalReads;
  // Set across the direction the input asks for. If the disabled walker still wrote to the body,
  // the velocity would swing to +Z.
  walker.rigidbody()->setVelocity({1, 0, 0});
  steps(5);
  EXPECT_EQ(input->verticalReads, reads);
  expectNear(walker.velocity(), {1, 0, 0}, 0.02f);
  walker.setEnabled(true);
  walker.rigidbody()->setIsKinematic(true);
  steps(5);
  // The walker is enabled again here, yet a kinematic body is enough to stop it asking for input.
  EXPECT_EQ(input->verticalReads, reads);
  walker.rigidbody()->setIsKinematic(false);
  steps(3);
  // Back on a dynamic body, the walker takes over within three steps and clears the sideways 1
  // m/s.
  expectNear(walker.velocity(), {0, 0, walker.movementSpeed()}, 0.02f);
}

TEST_F(WalkerTest, WithoutABodyItWarnsOnce) {
  LogCapture log;
  GameObject* lone = world.create("Lone");
  // The input source is present, so the body is the one thing the warning can be about.
  lone->addComponent<ScriptedWalkerInput>();
  lone->addComponent<WalkerController>();
  // Several steps give the warning a chance to repeat.
  steps(5);
  int warnings = 0;
  for (const auto& line : log.lines()) {
    if (line.message.find("no Rigidbody") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(WalkerTest, RunsUpAGeneratedRoadAtItsGroundSpeed) {
  // A straight road climbing 3 m over 30 m, as its collider.
  GameObject* track = world.create("Track");
  auto& path = track->addComponent<BezierPath>();
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 3, 30}}, false));
  track->addComponent<MeshCollider>();
  auto& road = track->addComponent<RoadMeshGenerator>();
  road.setRoadWidth(3.0f);
  road.setPath(&path);
  // The road rises 0.1 m per metre, so at z = 2 its surface is at 0.2 and the walker starts 0.1 m
  // above it.
  WalkerController& walker = makeWalker({0, 0.3f, 2});
  walker.setMovementSpeed(6.0f);
  input->vertical = 1.0f;
  seconds(0.5f);
  ASSERT_TRUE(walker.isGrounded());
  Vector3 before = walker.transform().position();
  seconds(2.0f);
  Vector3 after = walker.transform().position();
  EXPECT_TRUE(walker.isGrounded());
  // The horizontal part is the ground velocity; the climb follows the slope.
  EXPECT_NEAR(after.z - before.z, 12.0f, 0.1f);
  // 12 m forwards at a slope of 0.1 climbs 1.2 m.
  EXPECT_NEAR(after.y - before.y, 1.2f, 0.05f);
  // The feet are compared with the path's height at the nearest point, which shows that the walker
  // neither sinks into the road nor floats above it.
  EXPECT_NEAR(after.y, path.pointAtDistance(path.closestDistance(after)).y, 0.05f);
  EXPECT_NEAR(walker.horizontalSpeed(), 6.0f, 0.05f);
}

}  // namespace
}  // namespace engine::test
