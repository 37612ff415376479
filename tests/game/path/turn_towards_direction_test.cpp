// SPDX-License-Identifier: MIT
#include "game/path/turn_towards_direction.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/direction_provider.hpp"
#include "game/path/spline_follower.hpp"
#include "tests/game/path/walker_rig.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::Vector3;
using game::TurnTowardsDirection;

namespace {

// 500 degrees a second over one 1/60 s frame is about 8.33 degrees. The expected angles below are
// written as fractions of it.
constexpr float kStep = 500.0f / 60.0f;  // the default full turn in one frame

// A provider whose direction the test sets.
class FixedDirection final : public game::DirectionProvider {
 public:
  std::string typeName() const override { return "FixedDirection"; }
  // Starts as +Z, which an unturned model already faces, so a test that leaves it alone sees no
  // turning.
  Vector3 value{0, 0, 1};
  Vector3 Direction() const override { return value; }
};

// A horizontal unit vector: 0 is +Z, 90 is +X, and positive angles turn to the right.
Vector3 fromYaw(float degrees) { return engine::euler(0, degrees, 0) * engine::Vec3::forward; }

// A model under a parent, with the provider and the turning component on the same object. The
// world owns the objects; the pointers are plain views into it.
struct Model {
  engine::test::TestWorld world;
  engine::GameObject* parent = nullptr;
  engine::GameObject* model = nullptr;
  FixedDirection* provider = nullptr;
  TurnTowardsDirection* turn = nullptr;

  explicit Model(float startYaw = 0.0f, float parentYaw = 0.0f) {
    parent = world.create("Player");
    parent->transform().setRotation(engine::euler(0, parentYaw, 0));
    model = world.create("Model", &parent->transform());
    // The model stays inactive until its start rotation and provider are in place, because the
    // component reads its yaw when enabled and looks for a provider on its own object.
    model->setActive(false);
    model->transform().setLocalRotation(engine::euler(0, startYaw, 0));
    provider = &model->addComponent<FixedDirection>();
    turn = &model->addComponent<TurnTowardsDirection>();
    model->setActive(true);
  }
};

TEST(TurnTowardsDirection, NewComponentHasTheDesignDefaults) {
  Model m;
  EXPECT_EQ(m.turn->turnSpeed(), 500.0f);
  EXPECT_EQ(m.turn->fallOffAngle(), 90.0f);
  // The fixture doesn't hand over the provider, so this shows the component found it on its own
  // object.
  EXPECT_EQ(m.turn->directionProvider(), m.provider);
}

// One frame of turning from a start yaw towards a direction.
TEST(TurnTowardsDirection, OneFrameTurnsAtTheFallOffRateWithoutOvershoot) {
  // The expected step is the full step times angle / fallOff, capped at 1 and cut off at the
  // target. With 30 degrees to go and a fall-off of 90 that is 8.33 * 30 / 90, about 2.78 degrees.
  // A speed of 100000 would allow some 1667 degrees in a frame, yet the model must stop at 3. A
  // fall-off of 0 must not lead to a division by zero, even when the angle is 0 as well.
  struct Case {
    const char* what;
    float startYaw;
    Vector3 direction;
    float turnSpeed, fallOff;
    float expectedYaw;
  } cases[] = {
      {"a right angle turns at the full rate", 0, {1, 0, 0}, 500, 90, kStep},
      {"to the left turns negative", 0, {-1, 0, 0}, 500, 90, -kStep},
      {"beyond the fall-off angle is still the full rate", 0, fromYaw(135), 500, 90, kStep},
      {"below the fall-off the rate falls linearly", 0, fromYaw(30), 500, 90, kStep * 30 / 90},
      {"a wider fall-off slows it more", 0, fromYaw(30), 500, 180, kStep * 30 / 180},
      {"straight behind turns positive at full rate", 0, {0, 0, -1}, 500, 90, kStep},
      {"no overshoot past the direction", 0, fromYaw(3), 100000, 1, 3},
      {"no overshoot to the left", 0, fromYaw(-3), 100000, 1, -3},
      {"already facing stays", 0, {0, 0, 1}, 500, 90, 0},
      {"only the horizontal part counts", 0, {2, 5, 0}, 500, 90, kStep},
      {"from a start yaw", 40, fromYaw(130), 500, 90, 40 + kStep},
      {"a zero fall-off angle turns at full rate", 0, fromYaw(20), 500, 0, kStep},
      {"a zero fall-off angle stays when facing", 0, {0, 0, 1}, 500, 0, 0},
  };
  for (const Case& c : cases) {
    Model m(c.startYaw);
    m.turn->setTurnSpeed(c.turnSpeed);
    m.turn->setFallOffAngle(c.fallOff);
    m.provider->value = c.direction;
    m.world.tick();
    EXPECT_NEAR(m.turn->currentYRotation(), c.expectedYaw, 1e-3f) << c.what;
    // Pure yaw: pitch and roll stay 0.
    const Vector3 forward = m.model->transform().forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << c.what;
    // The stored yaw and the transform are checked separately, since a right number would not
    // prove the model was turned by it.
    const Vector3 expected = fromYaw(c.expectedYaw);
    EXPECT_NEAR(glm::dot(forward, expected), 1.0f, 1e-5f) << c.what;
  }
}

TEST(TurnTowardsDirection, ShortOrVerticalDirectionsLeaveTheFacingAlone) {
  // What counts is the horizontal length: the third vector has one of about 0.00057, which is
  // still too short to give a direction.
  const Vector3 directions[] = {{0, 0, 0}, {0, 3, 0}, {0.0004f, 0, 0.0004f}, {0, -1, 0}};
  for (const Vector3& d : directions) {
    Model m(25.0f);
    m.provider->value = d;
    // Ten frames let even a small drift per frame add up to something the tolerance catches.
    m.world.tick(10);
    EXPECT_NEAR(m.turn->currentYRotation(), 25.0f, 1e-4f);
    EXPECT_NEAR(m.model->transform().localEulerAngles().y, 25.0f, 1e-3f);
  }
}

TEST(TurnTowardsDirection, SettlesOntoTheDirectionAndStaysThere) {
  Model m;
  m.provider->value = fromYaw(100);
  // Below 90 degrees each frame covers 8.33 / 90, about 9.3 percent, of what remains, so the model
  // nears the direction without landing on it in one go. After 120 frames roughly 0.001 degrees
  // are left, well inside the tolerance.
  m.world.tick(120);
  EXPECT_NEAR(m.turn->currentYRotation(), 100.0f, 0.05f);
  float before = m.turn->currentYRotation();
  m.world.tick(30);
  EXPECT_NEAR(m.turn->currentYRotation(), before, 0.05f);
}

// Each frame's angle is measured about the parent's up: a model whose parent has turned
// compares its own world forward with the world direction.
TEST(TurnTowardsDirection, AnglesAreMeasuredInTheParentsFrame) {
  Model m(0.0f, 90.0f);  // the model faces world +X
  m.provider->value = {1, 0, 0};
  m.world.tick();
  // The yaw is local: the model faces the direction through its parent's turn of 90 degrees, so
  // its own yaw stays 0.
  EXPECT_NEAR(m.turn->currentYRotation(), 0.0f, 1e-4f);
  m.provider->value = {0, 0, 1};  // world +Z is 90 degrees to the model's left
  m.world.tick();
  EXPECT_NEAR(m.turn->currentYRotation(), -kStep, 1e-3f);
}

TEST(TurnTowardsDirection, EnablingTakesUpTheCurrentLocalYaw) {
  Model m;
  m.provider->value = {1, 0, 0};
  m.world.tick(3);
  m.turn->setEnabled(false);
  // The rotation changes while the component is off, so the yaw it had stored from the three
  // frames before is out of date. Enabling must read it afresh or the model would jump back.
  m.model->transform().setLocalRotation(engine::euler(0, 70, 0));
  m.turn->setEnabled(true);
  EXPECT_NEAR(m.turn->currentYRotation(), 70.0f, 1e-3f);
  m.world.tick();
  // From 70 to 90 leaves 20 degrees, under the fall-off, so the step is 8.33 * 20 / 90, about 1.85
  // degrees.
  EXPECT_NEAR(m.turn->currentYRotation(), 70.0f + kStep * 20 / 90, 1e-3f);
}

// At about 4.17 degrees a frame, 200 frames make some 833 degrees, more than two full turns, so
// the yaw has to wrap on the way. The angle between successive forwards must stay the same through
// the wrap.
TEST(TurnTowardsDirection, AYawThatKeepsIncreasingWrapsWithoutAJump) {
  Model m(350.0f);
  // Always 45 degrees ahead: the model spins round and round.
  Vector3 lastForward = m.model->transform().forward();
  float largestYaw = 0.0f;
  bool wrapped = false;
  for (int i = 0; i < 200; ++i) {
    m.provider->value = fromYaw(m.turn->currentYRotation() + 45.0f);
    m.world.tick();
    const float yaw = m.turn->currentYRotation();
    largestYaw = std::max(largestYaw, yaw);
    // Starting from 350 and turning upwards, a value under 10 is taken as the sign of a wrap.
    if (yaw < 10.0f) wrapped = true;
    const Vector3 forward = m.model->transform().forward();
    // 45 degrees ahead turns at half the full rate, and never more.
    EXPECT_NEAR(engine::angle(lastForward, forward), kStep * 45 / 90, 1e-2f);
    lastForward = forward;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_LE(largestYaw, 360.0f);
  EXPECT_GE(m.turn->currentYRotation(), -360.0f);
}

TEST(TurnTowardsDirection, MissingProviderIsReportedAtCreation) {
  // The capture has to exist before the component is added, because the report is made at
  // creation.
  engine::test::LogCapture log;
  engine::test::TestWorld world;
  auto& turn = world.create("Model")->addComponent<TurnTowardsDirection>();
  EXPECT_TRUE(log.contains("Can't find DirectionProvider,Add to current gameObject"));
  EXPECT_TRUE(log.contains("Model"));
  // A missing provider reads as the zero vector, which is too short to turn towards, so the yaw
  // stays at 0 over the frames below.
  EXPECT_EQ(turn.Direction(), engine::Vec3::zero);
  world.tick(3);  // and it keeps running without one
  EXPECT_EQ(turn.currentYRotation(), 0.0f);
}

TEST(DirectionProvider, SplineProviderGivesTheFollowersPathDirection) {
  engine::test::TestWorld world;
  auto& track = world.create("Track")->addComponent<engine::BezierPath>();
  track.fromPoints({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);  // heading +X
  engine::GameObject* runner = world.create("Runner");
  auto& follower = runner->addComponent<game::SplineFollower>();
  follower.setSpline(&track);
  engine::GameObject* model = world.create("Model", &runner->transform());
  model->setActive(false);
  auto& provider = model->addComponent<game::SplineDirectionProvider>();
  provider.setSplineFollower(&follower);
  auto& turn = model->addComponent<TurnTowardsDirection>();
  model->setActive(true);
  // The lookup goes by the DirectionProvider base, so it accepts a spline provider just as it does
  // the test's own class.
  EXPECT_EQ(turn.directionProvider(), &provider);

  world.tick();
  EXPECT_NEAR(glm::length(provider.Direction() - follower.SplineDirection()), 0.0f, 1e-6f);
  EXPECT_NEAR(provider.Direction().x, 1.0f, 1e-3f);
  EXPECT_EQ(turn.Direction(), provider.Direction());
  // The model turns along the track.
  world.tick(180);
  EXPECT_LT(engine::angle(model->transform().forward(), provider.Direction()), 0.5f);
  // The track heads along +X and the runner has not been turned, so the local yaw ends at 90 as
  // well.
  EXPECT_NEAR(turn.currentYRotation(), 90.0f, 0.5f);

  // With no follower set the provider answers zero, which the turning component takes as no
  // direction.
  game::SplineDirectionProvider empty;
  EXPECT_EQ(empty.Direction(), engine::Vec3::zero);
}

TEST(DirectionProvider, WalkerProviderGivesTheWalkersVelocity) {
  hr_test::WalkerRig rig;
  rig.input->horizontal = 1.0f;  // sideways, to the walker's right (+X)
  engine::GameObject* model = rig.world.create("Model", &rig.runner->transform());
  auto& provider = model->addComponent<game::WalkerDirectionProvider>();
  provider.setController(rig.walker);
  auto& turn = model->addComponent<TurnTowardsDirection>();
  // Activated once the model's components are attached and the provider has its walker.
  rig.activate();
  rig.world.tick(10);
  EXPECT_EQ(provider.Direction(), rig.walker->velocity());
  EXPECT_NEAR(provider.Direction().x, 4.0f, 0.05f);
  // With the first ten, that makes 70 frames, enough for the easing to bring 90 degrees down to
  // around 0.1, inside the tolerance of 0.5.
  rig.world.tick(60);
  EXPECT_NEAR(turn.currentYRotation(), 90.0f, 0.5f);

  game::WalkerDirectionProvider empty;
  EXPECT_EQ(empty.Direction(), engine::Vec3::zero);
}

}  // namespace
