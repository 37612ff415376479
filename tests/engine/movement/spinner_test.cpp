// SPDX-License-Identifier: MIT
// The spinner: a steady turn about the object's own axis, in game or real time, carrying a
// kinematic body and what hangs on it.
#include "engine/movement/spinner.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/movement_registration.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

// The tests put a Spinner on an object, by code or from scene text, run frames of a sixtieth of a
// second, and measure the turn or read the fields back. The table test compares local rotation
// before and after a known number of frames. The hinge test goes one step further: the spinner
// turns a kinematic body, and a hinge passes that motion on to a free ball.
constexpr double kFrame = 1.0 / 60.0;

struct SpinCase {
  const char* name;
  Vector3 axis;
  float speed;
  float seconds;
  float timeScale;
  bool ignoreTimeScale;
  Quaternion expected;  // local rotation after `seconds` of real frames
};

class SpinnerTest : public PhysicsTest {
 protected:
  // The time scale is static, so a case that ends early in slow motion would otherwise slow the
  // tests that follow.
  ~SpinnerTest() override { Time::setTimeScale(1.0f); }
};

TEST_F(SpinnerTest, TurnsAboutItsLocalAxisAtItsRate) {
  const SpinCase cases[] = {
      {"quarter turn about up", {0, 1, 0}, 90, 1, 1, false, angleAxis(90, Vec3::up)},
      {"axis length does not matter", {0, 0, 5}, 45, 2, 1, false, angleAxis(90, Vec3::forward)},
      {"negative speed turns back", {1, 0, 0}, -30, 1, 1, false, angleAxis(-30, Vec3::right)},
      {"slow motion slows it", {0, 1, 0}, 90, 1, 0.5f, false, angleAxis(45, Vec3::up)},
      {"unless it keeps real time", {0, 1, 0}, 90, 1, 0.5f, true, angleAxis(90, Vec3::up)},
      {"a zero axis turns nothing", {0, 0, 0}, 90, 1, 1, false, identityRotation()},
  };
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = world.create("Parent");
    // The tilted parent turns the arm's local up to world +Z. A spin about world up would then
    // give a different local rotation and fail.
    parent->transform().setRotation(angleAxis(90, Vec3::right));
    GameObject* arm = world.create("Arm", &parent->transform());
    auto& spinner = arm->addComponent<Spinner>();
    spinner.setAxis(c.axis);
    spinner.setSpeed(c.speed);
    spinner.setIgnoreTimeScale(c.ignoreTimeScale);
    Time::setTimeScale(c.timeScale);
    world.tick(1, kFrame);  // start
    // Read after the start frame, so a turn made during that frame is not counted.
    const Quaternion before = arm->transform().localRotation();
    // Adding a half rounds to the nearest frame: 2 s gives 120.5, cut to 120 frames, and 45°/s
    // over them makes 90°.
    world.tick(static_cast<int>(c.seconds * 60 + 0.5f), kFrame);
    const Quaternion turned = glm::inverse(before) * arm->transform().localRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot is
    // the cosine of half the error angle, so 0.99999 allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(turned, c.expected)), 0.99999f);
    Time::setTimeScale(1.0f);
    destroyImmediate(parent);
  }
}

TEST_F(SpinnerTest, AKinematicArmCarriesABodyHungFromItsEnd) {
  // An arm 3 m long spinning about world up at 90°/s, with a ball hinged under its tip.
  GameObject* arm = world.create("Arm");
  arm->transform().setPosition({0, 10, 0});
  arm->addComponent<BoxCollider>().setSize({6, 0.2f, 0.2f});
  arm->addComponent<Rigidbody>().setIsKinematic(true);
  arm->addComponent<Spinner>().setSpeed(90);
  GameObject* weight = ball("Weight", {3, 8, 0}, 0.3f);
  auto& hinge = weight->addComponent<HingeJoint>();
  hinge.setAxis({0, 0, 1});
  // The anchor is in the ball's own frame: (3, 8, 0) plus (0, 2, 0) is (3, 10, 0), the arm's tip,
  // which leaves the ball 2 m below the hinge.
  hinge.setAnchor({0, 2, 0});
  hinge.setConnectedBody(&body(arm));
  world.tick(60, kFrame);
  // A quarter turn later the tip is at (0, 10, -3): the ball has been carried round with
  // it, a little behind, below the arm.
  const Vector3 p = weight->transform().position();
  const Vector3 tip = arm->transform().transformPoint({3, 0, 0});
  EXPECT_NEAR(tip.z, -3.0f, 0.05f);
  // Measured from +X towards -Z, so the tip itself stands at 90°. The window below leaves room for
  // the ball to lag or swing slightly ahead.
  const float bearing = std::atan2(-p.z, p.x) * kRad2Deg;
  EXPECT_GT(bearing, 45.0f);
  EXPECT_LT(bearing, 100.0f);
  EXPECT_LT(p.y, 10.0f);
  EXPECT_NEAR(glm::distance(p, tip), 2.0f, 0.1f) << "the hinge holds its length";
}

TEST_F(SpinnerTest, LoadsFromASceneFile) {
  registerMovementTypes();
  const char* text = R"({"objects": [{"name": "Fan", "components": [
    {"type": "Spinner", "fields": {"_axis": [0, 0, 1], "_speed": -120, "_ignoreTimeScale": true}}]}]})";
  Json doc;
  std::string error;
  std::vector<std::unique_ptr<GameObject>> roots;
  ASSERT_TRUE(SceneLoader::parse(text, "fan.json", doc, error)) << error;
  ASSERT_TRUE(SceneLoader::build(doc, "fan.json", roots, error)) << error;
  // The scene takes ownership from the moved pointer; fan only borrows the object.
  GameObject* fan = SceneManager::activeScene().adopt(std::move(roots[0]));
  auto* spinner = fan->getComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->axis(), Vector3(0, 0, 1));
  EXPECT_FLOAT_EQ(spinner->speed(), -120.0f);
  EXPECT_TRUE(spinner->ignoreTimeScale());
}

}  // namespace
}  // namespace engine::test
