// SPDX-License-Identifier: MIT
#include "engine/physics/spinner.hpp"

#include "engine/core/time.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

using SpinnerTest = PhysicsTest;

// Spinners are run for a set number of frames or seconds, and their turn is measured against the
// rotation they started from. This helper takes the rotation that leads from a to b and gives its
// size in degrees without a direction, so a backwards turn reads as positive. The first two tests
// use plain frames, and the last one runs the physics as well and finds the turned collider with
// rays.
float angleBetween(const Quaternion& a, const Quaternion& b) {
  return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

TEST_F(SpinnerTest, TurnsAboutItsOwnAxisAtItsRateUnderATurnedParent) {
  struct Case {
    const char* name;
    Vector3 axis;
    float speed;
    float timeScale;
    float expectedDegrees;  // after 0.5 s of frames
  };
  // 30 frames of 1/60 s make 0.5 s. At time scale 0.5 a speed of 90 gives 90 × 0.5 × 0.5 = 22.5
  // degrees. The axis of length 4 must give 30 degrees, not 120, so its length doesn't count.
  const Case cases[] = {
      {"about its up axis", {0, 1, 0}, 90.0f, 1.0f, 45.0f},
      {"an axis that is not unit length", {0, 0, 4}, 60.0f, 1.0f, 30.0f},
      {"backwards", {1, 0, 0}, -40.0f, 1.0f, 20.0f},
      {"slowed by the time scale", {0, 1, 0}, 90.0f, 0.5f, 22.5f},
      {"a zero axis", {0, 0, 0}, 90.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::setTimeScale(c.timeScale);
    GameObject* parent = world.create("Parent");
    // The parent's turn must not enter the result: the arm's local rotation is compared with its
    // local start.
    parent->transform().setRotation(euler(30, 70, 10));
    GameObject* arm = world.create("Arm", &parent->transform());
    const Quaternion rest = euler(0, 0, 25);
    arm->transform().setLocalRotation(rest);
    auto& spinner = arm->addComponent<Spinner>();
    spinner.setAxis(c.axis);
    spinner.setSpeed(c.speed);
    world.tick(30, 1.0 / 60.0);
    const Quaternion now = arm->transform().localRotation();
    EXPECT_NEAR(angleBetween(rest, now), c.expectedDegrees, 0.05f);
    // The zero axis is left out because normalising it would divide by zero.
    if (c.expectedDegrees > 0.0f) {
      // The turn is about the object's own axis, so that axis itself stays put.
      const Vector3 axis = glm::normalize(c.axis);
      const Vector3 before = rest * axis;
      const Vector3 after = now * axis;
      EXPECT_NEAR(glm::length(after - before), 0.0f, 1e-4f);
    }
    // The time scale is global and would carry over into later tests.
    Time::setTimeScale(1.0f);
    destroyImmediate(parent);
  }
}

TEST_F(SpinnerTest, SwitchedOffItHolds) {
  GameObject* arm = world.create("Arm");
  auto& spinner = arm->addComponent<Spinner>();
  world.tick(6, 1.0 / 60.0);
  const Quaternion held = arm->transform().rotation();
  // The quaternion is written w first, so this is no rotation. Six frames are 0.1 s, so the
  // spinner's default speed must be above 10 degrees a second; otherwise the hold below would
  // prove nothing.
  EXPECT_GT(angleBetween(Quaternion{1, 0, 0, 0}, held), 1.0f);
  spinner.setEnabled(false);
  world.tick(30, 1.0 / 60.0);
  EXPECT_NEAR(angleBetween(held, arm->transform().rotation()), 0.0f, 1e-4f);
}

TEST_F(SpinnerTest, AKinematicArmItTurnsIsWhereRaysMeetIt) {
  // A long bar along x, turning about the vertical: after a quarter turn it lies along z.
  GameObject* arm = world.create("Arm");
  arm->addComponent<BoxCollider>().setSize({6, 0.5f, 0.5f});
  auto& rb = arm->addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  auto& spinner = arm->addComponent<Spinner>();
  spinner.setSpeed(90.0f);
  const Vector3 down{0, -1, 0};
  // The bar reaches 3 along x but just 0.25 along z, so of these two points 2.5 from the centre
  // only the one on x lies over it.
  EXPECT_TRUE(Physics::raycast({2.5f, 5, 0}, down, 10.0f));
  EXPECT_FALSE(Physics::raycast({0, 5, 2.5f}, down, 10.0f));
  // 90 degrees a second for one second is the quarter turn. The bar is symmetrical, so the
  // direction of the turn makes no difference to the rays.
  seconds(1.0f);
  EXPECT_FALSE(Physics::raycast({2.5f, 5, 0}, down, 10.0f));
  EXPECT_TRUE(Physics::raycast({0, 5, 2.5f}, down, 10.0f));
}

}  // namespace
}  // namespace engine::test
