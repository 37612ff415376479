// SPDX-License-Identifier: MIT
// Position and rotation smoothing of visual children, and turning toward a walker's
// velocity.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/movement/position_smoothing.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/turn_toward_velocity.hpp"
#include "tests/engine/movement/walker_fixture.hpp"

namespace engine::test {
namespace {

// Places a visual child under a moving parent, changes the parent in one jump and checks how the
// child follows as frames are ticked. The smoothing tests compare with exponential decay, where
// each frame closes the same share of what is left. The walker tests drive a real controller
// through its input and watch the model turn at a limited rate.
constexpr double kFrame = 1.0 / 60.0;

class SmoothingTest : public ::testing::Test {
 protected:
  // Declared first because the two objects below are created from it, and members are initialized
  // in order of declaration.
  TestWorld world;
  GameObject* body = world.create("Body");
  GameObject* visual = world.create("Visual", &body->transform());
};

TEST_F(SmoothingTest, PositionLagsThenCatchesUpWithTheBody) {
  visual->transform().setLocalPosition({0, 1, 0});
  auto& smoothing = visual->addComponent<PositionSmoothing>();
  smoothing.setSmoothingSpeed(10.0f);
  // Lets the component settle at the starting pose, so that the jump that follows is what gets
  // smoothed.
  world.tick(1, kFrame);
  body->transform().setPosition({2, 0, 0});
  world.tick(1, kFrame);
  // One frame closes 1 - e^(-10/60) of the 2 m jump.
  float expected = 2.0f * (1.0f - std::exp(-10.0f / 60.0f));
  EXPECT_NEAR(visual->transform().position().x, expected, 1e-4f);
  EXPECT_NEAR(visual->transform().position().y, 1.0f, 1e-5f);
  // After 60 more frames about e^-10 of the remaining 1.7 m is left, far below the tolerance.
  world.tick(60, kFrame);
  EXPECT_NEAR(visual->transform().position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(visual->transform().localPosition().y, 1.0f, 1e-3f);
}

TEST_F(SmoothingTest, PositionSmoothingOffRidesWithTheBody) {
  auto& smoothing = visual->addComponent<PositionSmoothing>();
  world.tick(1, kFrame);
  smoothing.setEnabled(false);
  // Clears whatever local offset smoothing had left, so the child should sit exactly on the body.
  visual->transform().setLocalPosition(Vec3::zero);
  body->transform().setPosition({0, 0, 5});
  world.tick(1, kFrame);
  EXPECT_NEAR(visual->transform().position().z, 5.0f, 1e-5f);
  // Switched on again from where it is: no jump.
  smoothing.setEnabled(true);
  world.tick(1, kFrame);
  EXPECT_NEAR(visual->transform().position().z, 5.0f, 1e-5f);
}

TEST_F(SmoothingTest, RotationEasesTowardTheParent) {
  auto& smoothing = visual->addComponent<RotationSmoothing>();
  smoothing.setSmoothingSpeed(8.0f);
  world.tick(1, kFrame);
  body->transform().setRotation(angleAxis(90.0f, Vec3::up));
  world.tick(1, kFrame);
  float turned = angle(identityRotation(), visual->transform().rotation());
  // 1 - e^(-8/60) is about 0.125, so the first frame turns roughly 11.2 of the 90 degrees.
  EXPECT_NEAR(turned, 90.0f * (1.0f - std::exp(-8.0f / 60.0f)), 0.05f);
  world.tick(120, kFrame);
  EXPECT_LT(angle(visual->transform().rotation(), body->transform().rotation()), 0.05f);
}

TEST_F(SmoothingTest, RotationFollowsAGivenTarget) {
  GameObject* target = world.create("Target");
  target->transform().setRotation(angleAxis(-45.0f, Vec3::up));
  auto& smoothing = visual->addComponent<RotationSmoothing>();
  smoothing.setTarget(&target->transform());
  world.tick(120, kFrame);
  EXPECT_LT(angle(visual->transform().rotation(), target->transform().rotation()), 0.05f);
  // Off: it keeps its local rotation and turns with the parent.
  smoothing.setEnabled(false);
  // Taken after switching off, so any later change to the local rotation would come from a
  // component that should be idle.
  Quaternion local = visual->transform().localRotation();
  body->transform().setRotation(angleAxis(30.0f, Vec3::right));
  world.tick(1, kFrame);
  EXPECT_LT(angle(visual->transform().localRotation(), local), 1e-3f);
}

class TurnTowardVelocityTest : public WalkerTest {
 protected:
  void SetUp() override {
    makeGround();
    walker = &makeWalker({0, 0, 0});
    model = world.create("Model", &walker->transform());
    turn = &model->addComponent<TurnTowardVelocity>();
  }
  WalkerController* walker = nullptr;
  GameObject* model = nullptr;
  TurnTowardVelocity* turn = nullptr;
};

TEST_F(TurnTowardVelocityTest, TurnsToTheHorizontalVelocityAtItsRate) {
  turn->setTurnSpeed(90.0f);
  input->horizontal = 1.0f;  // world +X
  steps(1);
  float first = angle(identityRotation(), model->transform().rotation());
  EXPECT_GT(first, 0.0f);
  // One step lasts 0.02 s, so 90 degrees per second allows at most 1.8 degrees.
  EXPECT_LE(first, 90.0f * 0.02f + 1e-3f);
  // The quarter turn needs one second at this rate; two leave time to finish.
  seconds(2.0f);
  Vector3 facing = model->transform().forward();
  EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
  // No test code sets the controller: it is found on the parent.
  EXPECT_EQ(turn->controller(), walker);
}

// An input of 0.3 at a speed of 1 gives 0.3 m/s, below the threshold of 0.5, so the model must not
// turn at all.
TEST_F(TurnTowardVelocityTest, SlowMovementKeepsTheHeading) {
  turn->setVelocityThreshold(0.5f);
  walker->setMovementSpeed(1.0f);
  input->horizontal = -0.3f;  // 0.3 m/s, under the threshold
  seconds(1.0f);
  EXPECT_LT(angle(identityRotation(), model->transform().rotation()), 1e-3f);
  // Switched off it ignores even fast movement.
  turn->setEnabled(false);
  input->horizontal = -1.0f;
  walker->setMovementSpeed(5.0f);
  seconds(1.0f);
  EXPECT_LT(angle(identityRotation(), model->transform().rotation()), 1e-3f);
  // The walker is still running at 5 m/s, so enabling alone is enough to make the model turn to
  // face -X.
  turn->setEnabled(true);
  seconds(1.0f);
  EXPECT_NEAR(model->transform().forward().x, -1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::test
