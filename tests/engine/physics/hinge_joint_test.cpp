// SPDX-License-Identifier: MIT
#include "engine/physics/hinge_joint.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/physics_registration.hpp"
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine::test {
namespace {

using HingeJointTest = PhysicsTest;

// Builds small rigs of hinged bodies, steps the world and checks the poses, angles and rates that
// result. This helper makes the usual part, a light upright capsule one metre tall, and the tests
// then hang it by a HingeJoint anchored at its local top, (0, 0.5, 0). A hinge without a connected
// body holds to the world, and one with a connected body chains the two. Bodies are placed before
// they are hinged, because the connected anchor is normally worked out from the current pose.
// Tests that change the global gravity put it back at their end.
GameObject* link(TestWorld& w, const std::string& name, const Vector3& p) {
  GameObject* o = w.create(name);
  o->transform().setPosition(p);
  auto& c = o->addComponent<CapsuleCollider>();
  c.setRadius(0.1f);
  c.setHeight(1.0f);
  o->addComponent<Rigidbody>().setMass(0.2f);
  return o;
}

TEST_F(HingeJointTest, AChainOfFiveLinksHoldsAHangingBodyAndSwings) {
  // Links hang from (0, 10, 0) downwards, one metre apart, each hinged at its top.
  std::vector<GameObject*> links;
  // Link i is centred at 9.5 - i, so its top sits at 10 - i, exactly on the bottom of the link
  // before. The last link ends at y = 5.
  for (int i = 0; i < 5; ++i) {
    GameObject* l = link(world, "Link" + std::to_string(i), {0, 9.5f - static_cast<float>(i), 0});
    auto& j = l->addComponent<HingeJoint>();
    j.setAxis({0, 0, 1});
    j.setAnchor({0, 0.5f, 0});
    // The first link gets no connected body, which pins its top to the world at (0, 10, 0).
    if (i > 0) j.setConnectedBody(&body(links.back()));
    links.push_back(l);
  }
  // Its anchor is at 4.5 + 0.5 = 5, the bottom of the last link. At 2 kg it weighs ten times a
  // link, which strains the chain.
  GameObject* weight = ball("Weight", {0, 4.5f, 0}, 0.4f, 2.0f);
  auto& hang = weight->addComponent<HingeJoint>();
  hang.setAxis({0, 0, 1});
  hang.setAnchor({0, 0.5f, 0});
  hang.setConnectedBody(&body(links.back()));
  EXPECT_TRUE(hang.isConnected());
  // The shared point is y = 5 and the last link is centred at 5.5, hence -0.5 in that link's
  // space.
  EXPECT_NEAR(hang.connectedAnchor().y, -0.5f, 1e-4f) << "computed to hold the current pose";
  // Five link hinges and the weight's own.
  EXPECT_EQ(physics.stats().joints, 6u);

  body(weight).setVelocity({4, 0, 0});
  float minX = 0, maxX = 0, lowest = 10;
  // Six seconds, enough for a pendulum of about 5.5 m to swing out and come back past the middle.
  for (int i = 0; i < 300; ++i) {
    steps(1);
    Vector3 p = weight->transform().position();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    lowest = std::min(lowest, p.y);
  }
  Vector3 top(0, 10, 0);
  // The weight starts 5.5 m below the top, so this allows 0.2 m of stretch over six hinges.
  EXPECT_LT(glm::length(weight->transform().position() - top), 5.7f) << "the chain holds";
  EXPECT_GT(lowest, 4.0f);
  EXPECT_GT(maxX, 1.0f) << "it swings one way";
  EXPECT_LT(minX, -0.5f) << "and back";
  // The hinges turn about z only: nothing leaves the plane of the swing.
  EXPECT_NEAR(weight->transform().position().z, 0.0f, 0.05f);
}

TEST_F(HingeJointTest, ABodyHungAtRunTimeFallsWhenTheJointIsRemoved) {
  GameObject* b = ball("Body", {0, 5, 0});
  seconds(0.2f);  // falling freely
  float before = b->transform().position().y;
  // The hinge is added in mid-fall and pins the body to the world one metre above wherever it is
  // now, so `before` must be read first.
  auto& j = b->addComponent<HingeJoint>();
  j.setAnchor({0, 1, 0});
  // Takes away the speed gained in the fall, which would otherwise pull at the new joint.
  body(b).setVelocity(Vector3(0));
  seconds(1.0f);
  EXPECT_NEAR(b->transform().position().y, before, 0.05f) << "hangs from the point above it";
  destroy(&j);
  seconds(1.0f);
  // A second of free fall is about 4.9 m, so 3 m can't be mere sagging.
  EXPECT_LT(b->transform().position().y, before - 3.0f);
  EXPECT_EQ(physics.stats().joints, 0u);
}

TEST_F(HingeJointTest, ManualConnectedAnchorAndLimits) {
  GameObject* anchor = world.create("Anchor");
  anchor->transform().setPosition({0, 10, 0});
  anchor->addComponent<SphereCollider>().setRadius(0.1f);
  anchor->addComponent<Rigidbody>().setIsKinematic(true);
  GameObject* b = ball("Body", {3, 3, 0}, 0.2f);
  auto& j = b->addComponent<HingeJoint>();
  // With auto configuration left on, the anchor would be fitted to the current pose and the ball
  // would stay near (3, 3, 0).
  j.setAutoConfigureConnectedAnchor(false);
  j.setConnectedAnchor({0, -2, 0});  // 2 below the anchor body
  j.setAnchor({0, 0, 0});
  j.setAxis({0, 0, 1});
  j.setConnectedBody(&body(anchor));
  seconds(2.0f);
  // The anchor body is at y = 10 and the connected anchor 2 below it, so the ball's centre must
  // travel almost 6 m to (0, 8, 0).
  EXPECT_LT(glm::length(b->transform().position() - Vector3(0, 8, 0)), 0.05f)
      << "pulled to the hand-set anchor";

  // A limited hinge stops short of the bottom.
  GameObject* arm = link(world, "Arm", {10, 10, 0});
  auto& h = arm->addComponent<HingeJoint>();
  h.setAxis({0, 0, 1});
  h.setAnchor({0, 0.5f, 0});
  h.setUseLimits(true);
  h.setLimits({-20, 20});
  arm->transform().rotate({0, 0, 1}, 0);
  body(arm).setVelocity({5, 0, 0});
  float maxAngle = 0;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    maxAngle = std::max(maxAngle, std::fabs(h.angle()));
  }
  // The limit is 20; the margin of 6 allows for overshoot when the arm hits the stop. The lower
  // bound below proves that the arm swung at all.
  EXPECT_LT(maxAngle, 26.0f);
  EXPECT_GT(maxAngle, 10.0f);
}

TEST_F(HingeJointTest, WithoutARigidbodyItSaysSo) {
  // Capturing starts before the joint exists, so the message is caught whether it comes on adding
  // or on the first step.
  LogCapture log;
  GameObject* o = world.create("Lonely");
  auto& j = o->addComponent<HingeJoint>();
  steps(1);
  EXPECT_FALSE(j.isConnected());
  EXPECT_TRUE(log.contains("needs a Rigidbody"));
}

TEST_F(HingeJointTest, ConnectedBodyDestroyedLeavesTheJointLoose) {
  GameObject* top = link(world, "Top", {0, 9.5f, 0});
  // Top hangs from the world and Low hangs from Top, so destroying Top takes away Low's only
  // support.
  top->addComponent<HingeJoint>().setAxis({0, 0, 1});
  top->getComponent<HingeJoint>()->setAnchor({0, 0.5f, 0});
  GameObject* low = link(world, "Low", {0, 8.5f, 0});
  auto& j = low->addComponent<HingeJoint>();
  j.setAnchor({0, 0.5f, 0});
  j.setConnectedBody(&body(top));
  seconds(0.5f);
  EXPECT_TRUE(j.isConnected());
  destroy(top);
  seconds(1.0f);
  EXPECT_FALSE(j.isConnected());
  // Free fall from about 8.5 for a second ends near 3.6; a joint that still held would keep it
  // well above 5.
  EXPECT_LT(low->transform().position().y, 5.0f);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// An arm hinged at its top to the world about z, with the hinge's settings from `setUp`.
struct ArmRig {
  GameObject* arm;
  // Points to the component on `arm`, so it dangles once the arm is destroyed.
  HingeJoint* hinge;
};

// With no connected body the arm hangs from the fixed world point half a metre above `at`.
ArmRig hingedArm(TestWorld& w, const Vector3& at) {
  GameObject* arm = link(w, "Arm", at);
  auto& h = arm->addComponent<HingeJoint>();
  h.setAxis({0, 0, 1});
  h.setAnchor({0, 0.5f, 0});
  return {arm, &h};
}

TEST_F(HingeJointTest, TheAngleAndItsRateAgree) {
  ArmRig r = hingedArm(world, {0, 10, 0});
  body(r.arm).setVelocity({3, 0, 0});
  float previous = r.hinge->angle();
  for (int i = 0; i < 20; ++i) {
    steps(1);
    // The mean rate over one 0.02 s step: a change of 1.2 in the angle gives 60 per second.
    const float rate = (r.hinge->angle() - previous) / 0.02f;
    previous = r.hinge->angle();
    // Slow steps are skipped because a ratio of two small rates is mostly noise. Dividing also
    // checks that both rates have the same sign; the 20% covers the gap between a mean and an
    // end-of-step rate.
    if (std::fabs(rate) > 20.0f) {
      EXPECT_NEAR(r.hinge->velocity() / rate, 1.0f, 0.2f) << "step " << i;
    }
  }
}

TEST_F(HingeJointTest, ASpringHoldsItsAngleAgainstGravityAndADamperSettlesIt) {
  // Without gravity's help the spring alone brings the arm to its target; with gravity it
  // hangs a little short of it, and the damper leaves it still.
  struct Case {
    const char* name;
    float target;
    float gravity;
  };
  for (const Case& c : {Case{"no gravity", 40.0f, 0.0f}, Case{"against gravity", 40.0f, -9.81f}}) {
    SCOPED_TRACE(c.name);
    // Set before the arm is made, so that the whole run sees the same gravity.
    Physics::setGravity({0, c.gravity, 0});
    ArmRig r = hingedArm(world, {0, 10, 0});
    r.hinge->setUseSpring(true);
    r.hinge->setSpring({0.1f, 0.02f, c.target});
    seconds(6.0f);
    // Gravity pulls the arm back towards hanging straight, so that case gets 15 of slack where the
    // free spring gets 1.
    EXPECT_NEAR(std::fabs(r.hinge->angle()), c.target, c.gravity == 0.0f ? 1.0f : 15.0f);
    EXPECT_LT(std::fabs(r.hinge->velocity()), 2.0f) << "settled";
    // Removed at once, since the next case puts its arm in the same place.
    destroyImmediate(r.arm);
  }
  // The fixture itself resets only the layers. The checks above are EXPECTs, which don't return
  // early, so a failed one still gets here.
  Physics::setGravity({0, -9.81f, 0});
}

TEST_F(HingeJointTest, AMotorTurnsAtItsSpeedWithinItsForce) {
  // Without gravity only the motor can turn the arms, so their speeds show its force alone.
  Physics::setGravity({0, 0, 0});
  ArmRig strong = hingedArm(world, {0, 10, 0});
  strong.hinge->setUseMotor(true);
  strong.hinge->setMotor({90.0f, 100.0f});
  ArmRig weak = hingedArm(world, {5, 10, 0});
  weak.hinge->setUseMotor(true);
  // Same target speed as the strong arm but a millionth of the force, so the force must cap how
  // fast the speed is reached.
  weak.hinge->setMotor({90.0f, 0.0001f});
  seconds(1.0f);
  EXPECT_NEAR(std::fabs(strong.hinge->velocity()), 90.0f, 3.0f);
  EXPECT_LT(std::fabs(weak.hinge->velocity()), 10.0f) << "too weak to get going";
  strong.hinge->setUseMotor(false);
  // With no gravity or damper set here the arm would coast on. Its centre circles the hinge, so
  // the turning sits in both velocities and both are cleared.
  body(strong.arm).setAngularVelocity({0, 0, 0});
  body(strong.arm).setVelocity({0, 0, 0});
  seconds(0.5f);
  EXPECT_LT(std::fabs(strong.hinge->velocity()), 1.0f) << "off: nothing drives it";
  Physics::setGravity({0, -9.81f, 0});
}

TEST_F(HingeJointTest, MoreSolverRoundsKeepAHeavyEndOnALightChainCloserToItsLength) {
  // Twelve 0.1 kg links under a 1 kg weight, shaken sideways by a fast kinematic anchor.
  auto stretch = [&](int rounds) {
    GameObject* top = world.create("Top");
    top->transform().setPosition({0, 20, 0});
    top->addComponent<SphereCollider>().setRadius(0.05f);
    top->addComponent<Rigidbody>().setIsKinematic(true);
    // The body that the next hinge connects to; it moves down the chain as links are added.
    Rigidbody* previous = &body(top);
    for (int i = 0; i < 12; ++i) {
      GameObject* l = link(world, "L", {0, 19.5f - static_cast<float>(i), 0});
      body(l).setMass(0.1f);
      auto& j = l->addComponent<HingeJoint>();
      j.setAxis({0, 0, 1});
      j.setAnchor({0, 0.5f, 0});
      // Every hinge in the chain, the weight's included, gets the same number of rounds.
      j.setSolverIterations(rounds);
      j.setConnectedBody(previous);
      previous = &body(l);
    }
    // The last link's bottom is at 19.5 - 11 - 0.5 = 8, and the weight's anchor is at 7.7 + 0.3 =
    // 8.
    GameObject* weight = ball("Weight", {0, 7.7f, 0}, 0.3f, 1.0f);
    auto& j = weight->addComponent<HingeJoint>();
    j.setAxis({0, 0, 1});
    j.setAnchor({0, 0.3f, 0});
    j.setSolverIterations(rounds);
    j.setConnectedBody(previous);
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
      // Swings 3 m each way at 5 radians a second (0.1 per 0.02 s step), so the anchor peaks at
      // about 15 m/s.
      top->transform().setPosition({std::sin(static_cast<float>(i) * 0.1f) * 3.0f, 20, 0});
      steps(1);
      worst = std::max(worst,
                       glm::distance(weight->transform().position(), top->transform().position()));
    }
    destroyImmediate(top);
    destroyImmediate(weight);
    // The chain is 20 - 7.7 = 12.3 m long at rest. A straight line can't exceed that unless joints
    // give way, so the excess is pure stretch.
    return worst - 12.3f;
  };
  const float few = stretch(0);
  const float many = stretch(40);
  EXPECT_LT(many, few);
  // Spread over 13 hinges, 0.3 m is about 2.3 cm each.
  EXPECT_LT(many, 0.3f) << "within a few centimetres a link";
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(HingeJointTest, EverySettingAndTheConnectedBodyComeFromASceneFile) {
  // The loader finds component types by name, so they must be registered before the scene is
  // built.
  registerPhysicsTypes();
  const char* text = R"({"objects": [
    {"name": "Top", "id": 1, "position": [0, 10, 0], "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.1}},
      {"type": "Rigidbody", "id": 11, "fields": {"isKinematic": true}}]},
    {"name": "Link", "position": [0, 9, 0], "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.1}},
      {"type": "Rigidbody", "fields": {"mass": 0.5}},
      {"type": "HingeJoint", "fields": {"connectedBody": {"ref": 11}, "anchor": [0, 1, 0],
        "axis": [1, 0, 0], "useLimits": true, "limits": {"min": -30, "max": 45},
        "useSpring": true, "spring": {"spring": 0.5, "damper": 0.1, "targetPosition": 10},
        "useMotor": true, "motor": {"targetVelocity": 20, "force": 3},
        "solverIterations": 25, "enableCollision": true}}]}]})";
  Json doc;
  std::string error;
  std::vector<std::unique_ptr<GameObject>> roots;
  // ASSERT, because the steps below index into `roots` and would read past its end after a failed
  // load.
  ASSERT_TRUE(SceneLoader::parse(text, "chain.json", doc, error)) << error;
  ASSERT_TRUE(SceneLoader::build(doc, "chain.json", roots, error)) << error;
  // Roots come in file order: Top, then Link. Ownership moves to the scene, so only the returned
  // pointers are used from here on.
  GameObject* top = SceneManager::activeScene().adopt(std::move(roots[0]));
  GameObject* l = SceneManager::activeScene().adopt(std::move(roots[1]));
  auto* j = l->getComponent<HingeJoint>();
  ASSERT_NE(j, nullptr);
  // The file's ref 11 is the id of Top's Rigidbody component, not of the Top object, whose id is
  // 1.
  EXPECT_EQ(j->connectedBody(), top->getComponent<Rigidbody>());
  EXPECT_TRUE(j->isConnected()) << "joined to the named body, not to the world";
  EXPECT_EQ(j->axis(), Vector3(1, 0, 0));
  EXPECT_TRUE(j->useLimits());
  EXPECT_FLOAT_EQ(j->limits().min, -30.0f);
  EXPECT_FLOAT_EQ(j->limits().max, 45.0f);
  EXPECT_TRUE(j->useSpring());
  EXPECT_FLOAT_EQ(j->spring().spring, 0.5f);
  EXPECT_FLOAT_EQ(j->spring().damper, 0.1f);
  EXPECT_FLOAT_EQ(j->spring().targetPosition, 10.0f);
  EXPECT_TRUE(j->useMotor());
  EXPECT_FLOAT_EQ(j->motor().targetVelocity, 20.0f);
  EXPECT_FLOAT_EQ(j->motor().force, 3.0f);
  EXPECT_EQ(j->solverIterations(), 25);
  EXPECT_TRUE(j->enableCollision());
  // Moving the named body carries the link with it.
  top->transform().setPosition({0, 10, 4});
  seconds(1.0f);
  // The link's anchor is 1 m from its centre and its axis is x, so it may swing along z. Around an
  // anchor at z = 4 it stays between 3 and 5, and 2 leaves some room.
  EXPECT_GT(l->transform().position().z, 2.0f);
}

}  // namespace
}  // namespace engine::test
