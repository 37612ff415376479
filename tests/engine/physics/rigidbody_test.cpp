// SPDX-License-Identifier: MIT
#include "engine/physics/rigidbody.hpp"

#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

using RigidbodyTest = PhysicsTest;

// These tests drive rigid bodies through the fixture's fixed steps of 0.02 s and compare speeds
// and positions with hand-worked values. For a dynamic body the simulation moves the body and
// writes the object's transform; for a kinematic one the transform or movePosition leads and the
// body follows. Forces, torques and constraints are mostly applied after a first step and read
// back after the next ones. The last test builds the same pile twice in separate worlds and
// expects identical numbers.
TEST_F(RigidbodyTest, FallsUnderGravityAndWritesItsTransform) {
  GameObject* b = ball("Ball", {0, 10, 0});
  seconds(1.0f);
  // Free fall: 9.81 m/s after one second, about 4.9 m down.
  EXPECT_NEAR(body(b).velocity().y, -9.81f, 0.05f);
  // Bullet updates the speed before the position, so 50 steps fall about 5.0 rather than the exact
  // 4.9; the tolerance of 0.15 has room for that.
  EXPECT_NEAR(b->transform().position().y, 10.0f - 4.9f, 0.15f);
  EXPECT_EQ(b->transform().position(), body(b).position());
}

TEST_F(RigidbodyTest, GravityCanBeSwitchedOffPerBodyAndChangedForTheWorld) {
  GameObject* floating = ball("Floating", {0, 10, 0});
  body(floating).setUseGravity(false);
  GameObject* falling = ball("Falling", {5, 10, 0});
  // World gravity changes after the floating body was switched off, so this also shows that the
  // change doesn't turn gravity back on for that body.
  physics.setGravity({0, -2, 0});
  seconds(1.0f);
  EXPECT_FLOAT_EQ(floating->transform().position().y, 10.0f);
  EXPECT_NEAR(body(falling).velocity().y, -2.0f, 0.01f);
  EXPECT_EQ(Physics::gravity(), Vector3(0, -2, 0));
}

struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // after one 0.02 s step, for 10 units on 2 kg
};

class RigidbodyForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// The mass is 2, so a mode that divides by mass gives a different speed from one that ignores it,
// and with gravity off the push is the only source of speed.
TEST_P(RigidbodyForceModes, ChangeTheVelocityAsTheirUnitsSay) {
  GameObject* b = ball("Ball", {0, 10, 0}, 0.5f, 2.0f);
  body(b).setUseGravity(false);
  steps(1);
  body(b).addForce({10, 0, 0}, GetParam().mode);
  steps(1);
  EXPECT_NEAR(body(b).velocity().x, GetParam().expectedSpeed, 1e-4f);
  EXPECT_NEAR(body(b).velocity().y, 0.0f, 1e-6f);
  // A continuous force lasts one step only.
  steps(1);
  EXPECT_NEAR(body(b).velocity().x, GetParam().expectedSpeed, 1e-4f);
}

// Force and Impulse divide by the mass, Acceleration and VelocityChange don't; Force and
// Acceleration are also scaled by the step. 10 units thus give 0.1, 0.2, 5 and 10.
INSTANTIATE_TEST_SUITE_P(Cases, RigidbodyForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST_F(RigidbodyTest, TorqueModesSpinTheBody) {
  GameObject* a = ball("A", {0, 10, 0}, 0.5f, 2.0f);
  GameObject* b = ball("B", {5, 10, 0}, 0.5f, 2.0f);
  body(a).setUseGravity(false);
  body(b).setUseGravity(false);
  // Angular drag would take a share of the spin during the step and spoil the comparison with
  // exactly 3.
  body(a).setAngularDrag(0);
  body(b).setAngularDrag(0);
  steps(1);
  body(a).addTorque({0, 3, 0}, ForceMode::VelocityChange);
  // A solid ball's inertia is 0.4 m r² = 0.2; an impulse of 0.2 × 3 gives the same spin.
  body(b).addTorque({0, 0.6f, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(body(a).angularVelocity().y, 3.0f, 1e-3f);
  EXPECT_NEAR(body(b).angularVelocity().y, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, DragSlowsTheBody) {
  GameObject* b = ball("Ball", {0, 10, 0});
  body(b).setUseGravity(false);
  body(b).setDrag(1.0f);
  body(b).setVelocity({10, 0, 0});
  seconds(1.0f);
  // (1 - 1 × 0.02)^50 = 0.364
  EXPECT_NEAR(body(b).velocity().x, 3.64f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicBodyIgnoresGravityAndForcesAndFollowsItsTransform) {
  GameObject* k = world.create("Mover");
  k->transform().setPosition({0, 5, 0});
  k->addComponent<BoxCollider>();
  Rigidbody& rb = k->addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  seconds(1.0f);
  // Both pushes are large enough to show at once on a dynamic body, so an unchanged position and a
  // zero speed mean that they had no effect.
  rb.addForce({0, 100, 0}, ForceMode::Impulse);
  rb.addTorque({0, 100, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_EQ(k->transform().position(), Vector3(0, 5, 0));
  EXPECT_EQ(rb.velocity(), Vector3(0));

  // Moving the transform is enough for a kinematic body: after one step the body has the new
  // position.
  k->transform().setPosition({3, 4, 0});
  steps(1);
  EXPECT_EQ(rb.position(), Vector3(3, 4, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({3, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
  // The box is 1 high and now centred at y 4, so a top at 4.5 shows that the collision shape moved
  // too, not just the stored position.
  EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, &rb);
}

TEST_F(RigidbodyTest, KinematicBodyPushesADynamicOneAndMovePositionMovesIt) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  GameObject* k = world.create("Pusher");
  k->transform().setPosition({-2, 0.5f, 0});
  k->addComponent<BoxCollider>();
  Rigidbody& rb = k->addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  // Gives the ball time to settle on the ground before it is pushed.
  seconds(0.5f);
  for (int i = 0; i < 50; ++i) {
    // 0.06 in a 0.02 s step is 3 units a second. Over 50 steps the pusher goes from x -2 to 1 and
    // its front face from -1.5 to 1.5, driving the ball ahead of it.
    rb.movePosition(rb.position() + Vector3(0.06f, 0, 0));
    steps(1);
  }
  EXPECT_NEAR(k->transform().position().x, -2 + 3.0f, 1e-3f);  // movePosition writes back
  EXPECT_GT(b->transform().position().x, 1.0f);
}

TEST_F(RigidbodyTest, KinematicBodyStillTriggersAfterStandingStill) {
  // Bullet puts resting bodies to sleep after two seconds; a kinematic one must not.
  GameObject* zone = staticBox("Zone", {5, 0, 0}, {2, 2, 2}, true);
  auto& probe = zone->addComponent<ContactProbe>();
  GameObject* k = world.create("Runner");
  k->addComponent<SphereCollider>();
  k->addComponent<Rigidbody>().setIsKinematic(true);
  // Three seconds without motion is longer than the two after which a resting body would be put to
  // sleep.
  seconds(3.0f);
  k->transform().setPosition({5, 0, 0});
  // The runner now sits in the middle of the zone for two steps, and still just one enter message
  // may arrive.
  steps(2);
  EXPECT_EQ(probe.count("triggerEnter:Runner"), 1);
}

TEST_F(RigidbodyTest, BodyAddedKinematicFallsOnceMadeDynamic) {
  GameObject* b = world.create("Block");
  b->transform().setPosition({0, 10, 0});
  b->addComponent<BoxCollider>();
  Rigidbody& rb = b->addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  seconds(0.5f);
  EXPECT_FLOAT_EQ(b->transform().position().y, 10.0f);
  // The body joined the world as kinematic, so mass and gravity have to take effect with this
  // switch. A second of free fall from y 10 ends near 5, below the limit of 6.
  rb.setIsKinematic(false);
  seconds(1.0f);
  EXPECT_LT(b->transform().position().y, 6.0f);
}

struct ConstraintCase {
  const char* name;
  // One bit for each frozen axis: 2, 4 and 8 for position x, y and z, then 16, 32 and 64 for
  // rotation. 116 is 4 + 16 + 32 + 64, and 126 is the sum of all six.
  int bits;
  bool moves[3];    // position x, y, z changes
  bool rotates[3];  // rotation about x, y, z happens
};

class RigidbodyConstraintsTest : public PhysicsTest,
                                 public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(RigidbodyConstraintsTest, FrozenAxesDoNotMove) {
  const ConstraintCase& c = GetParam();
  GameObject* o = world.create("Body");
  o->transform().setPosition({0, 5, 0});
  o->addComponent<BoxCollider>();
  Rigidbody& rb = o->addComponent<Rigidbody>();
  rb.setConstraints(c.bits);
  // With no drag an unfrozen axis keeps its spin, so a speed near zero at the end can come only
  // from the constraint.
  rb.setAngularDrag(0);
  steps(1);
  rb.addForce({3, 3, 3}, ForceMode::VelocityChange);
  rb.setAngularVelocity({2, 2, 2});
  // Gravity is on, so the time matters for y: the push lifts a free body by about 1.4 and gravity
  // takes back about 1.3, leaving it some 0.1 above its start. Slightly longer and it would pass y
  // 5 again and look as if it had not moved.
  seconds(0.5f);
  Vector3 p = o->transform().position();
  Vector3 moved = p - Vector3(0, 5, 0);
  Vector3 w = rb.angularVelocity();
  for (int axis = 0; axis < 3; ++axis) {
    // Comparing the two truth values checks both ways: frozen axes must stay still and free ones
    // must move.
    EXPECT_EQ(std::fabs(moved[axis]) > 1e-3f, c.moves[axis]) << "position axis " << axis;
    EXPECT_EQ(std::fabs(w[axis]) > 1e-3f, c.rotates[axis]) << "rotation axis " << axis;
  }
  // Zero spin at the end would not reveal a turn made earlier, so the orientation itself is
  // compared with the starting one.
  if (!c.rotates[0] && !c.rotates[1] && !c.rotates[2]) {
    EXPECT_LT(angle(o->transform().rotation(), identityRotation()), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RigidbodyConstraintsTest,
    ::testing::Values(
        // The character: position y and all rotations frozen, free to run over x and z.
        ConstraintCase{"Character116", 116, {true, false, true}, {false, false, false}},
        ConstraintCase{"None", 0, {true, true, true}, {true, true, true}},
        ConstraintCase{"FreezePositionX", 2, {false, true, true}, {true, true, true}},
        ConstraintCase{"FreezeRotationXZ", 16 | 64, {true, true, true}, {false, true, false}},
        ConstraintCase{"FreezeAll", 126, {false, false, false}, {false, false, false}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RigidbodyTest, ConstraintBitsMatchTheCharacterSetting) {
  EXPECT_EQ(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation, 116);
}

TEST_F(RigidbodyTest, ExplosionPushesBodiesAwayAndUpFallingOffWithDistance) {
  struct Placed {
    GameObject* object;
    Vector3 direction;
  };
  std::vector<Placed> near;
  // Four balls stand 2 from the centre on opposite sides and at its height, so any upward speed
  // has to come from the upward modifier.
  for (Vector3 d : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
    GameObject* b = ball("Near", d * 2.0f + Vector3(0, 1, 0));
    body(b).setUseGravity(false);
    near.push_back({b, d});
  }
  // At distance 6 this ball is within the explosion radius of 10 but gets a weaker push; the one
  // at 20 is beyond it.
  GameObject* far = ball("Far", {0, 1, 6});
  GameObject* outside = ball("Outside", {0, 1, 20});
  body(far).setUseGravity(false);
  body(outside).setUseGravity(false);
  steps(1);
  Vector3 centre(0, 1, 0);
  for (GameObject* o :
       {near[0].object, near[1].object, near[2].object, near[3].object, far, outside}) {
    body(o).addExplosionForce(10, centre, 10, 1.0f, ForceMode::Impulse);
  }
  steps(1);
  for (auto& p : near) {
    Vector3 v = body(p.object).velocity();
    EXPECT_GT(glm::dot(Vector3(v.x, 0, v.z), p.direction), 0.5f);
    EXPECT_GT(v.y, 0.5f) << "the upward modifier lifts";
  }
  // near[2] lies along +z like the far ball, so the two differ in distance alone. Its total speed
  // matches the falloff value although part of it is upward, so the modifier tilts the push
  // without adding to it.
  float nearSpeed = glm::length(body(near[2].object).velocity());
  float farSpeed = glm::length(body(far).velocity());
  EXPECT_GT(farSpeed, 0.0f);
  EXPECT_LT(farSpeed, nearSpeed);
  // The near ball's surface is 1.5 from the centre: 10 × (1 - 0.15) = 8.5 for 1 kg.
  EXPECT_NEAR(nearSpeed, 8.5f, 0.05f);
  EXPECT_EQ(body(outside).velocity(), Vector3(0));
}

TEST_F(RigidbodyTest, AddedAtRunTimeToAnObjectWithAColliderTakesTheColliderAlong) {
  ground();
  GameObject* hoop = staticBox("Hoop", {0, 3, 0}, {1, 0.2f, 1});
  auto& collider = *hoop->getComponent<BoxCollider>();
  steps(5);
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
  // The ground and the hoop both count as static while the hoop has no body.
  EXPECT_EQ(physics.stats().staticColliders, 2u);

  Rigidbody& rb = hoop->addComponent<Rigidbody>();
  // The push comes before the new body has seen a step, and it must not be lost: the z check below
  // depends on it.
  rb.addForce({0, 0, 2}, ForceMode::VelocityChange);
  EXPECT_EQ(collider.attachedRigidbody(), &rb);
  seconds(3.0f);
  // The hoop's collider has left the static set for the body, and the ground remains.
  EXPECT_EQ(physics.stats().staticColliders, 1u);
  EXPECT_NEAR(hoop->transform().position().y, 0.1f, 0.03f) << "it fell and lies on the ground";
  EXPECT_GT(hoop->transform().position().z, 0.5f);
  RaycastHit hit;
  // Casting down at the place where the hoop now lies shows that queries find the same collider
  // there, not at its old position.
  ASSERT_TRUE(Physics::raycast(hoop->transform().position() + Vector3(0, 5, 0), {0, -1, 0}, 10,
                               Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, &collider);
}

TEST_F(RigidbodyTest, CollidersOfChildrenMoveWithTheBody) {
  ground();
  GameObject* root = world.create("Root");
  root->transform().setPosition({0, 5, 0});
  GameObject* leg = world.create("Leg", &root->transform());
  leg->transform().setLocalPosition({0, -1, 0});
  auto& legCollider = leg->addComponent<SphereCollider>();
  // The root has no collider of its own. The body is added after the child's sphere and has to
  // pick it up from below in the hierarchy.
  Rigidbody& rb = root->addComponent<Rigidbody>();
  auto& probe = root->addComponent<ContactProbe>();
  seconds(3.0f);
  EXPECT_EQ(legCollider.attachedRigidbody(), &rb);
  // The body rests on its child's sphere: root 1 above the sphere's centre, 0.5 above ground.
  EXPECT_NEAR(root->transform().position().y, 1.5f, 0.05f);
  EXPECT_EQ(probe.count("collisionEnter:Ground"), 1) << "the body's object hears its child";
}

// A pile of boxes dropped on the ground, run twice from scratch.
std::vector<float> runPile() {
  TestWorld w;
  w.engine().addModule<PhysicsWorld>();
  GameObject* g = w.create("Ground");
  g->transform().setPosition({0, -0.5f, 0});
  g->addComponent<BoxCollider>().setSize({50, 1, 50});
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 10; ++i) {
    GameObject* b = w.create("Box");
    // The uneven offsets make the stack topple, giving many contacts to repeat. Box 4, for
    // example, starts at x 0.3, y 5, z 0.
    b->transform().setPosition({0.3f * static_cast<float>(i % 3), 1.0f + static_cast<float>(i),
                                0.2f * static_cast<float>(i % 2)});
    b->addComponent<BoxCollider>();
    b->addComponent<Rigidbody>();
    boxes.push_back(b);
  }
  w.run(3.0);
  std::vector<float> out;
  for (GameObject* b : boxes) {
    Vector3 p = b->transform().position();
    Quaternion q = b->transform().rotation();
    // Each box adds seven numbers, so box n starts at index 7 × n. Index 1 + 7 × 9 is the height
    // of the last box, which began at y 10.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST(RigidbodyDeterminism, SameInputsGiveTheSameResults) {
  std::vector<float> first = runPile();
  std::vector<float> second = runPile();
  // The floats are compared for exact equality, with no tolerance: a difference in the last digit
  // of one number fails the test.
  EXPECT_EQ(first, second);
  // The pile did something worth comparing.
  EXPECT_LT(first[1 + 7 * 9], 9.0f);
}

}  // namespace
}  // namespace engine::test
