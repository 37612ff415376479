// SPDX-License-Identifier: MIT
#include "engine/physics/collider.hpp"

#include "engine/physics/mesh_collider.hpp"
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine::test {
namespace {

using ColliderTest = PhysicsTest;

// The rest test uses all three shapes. The slide test is run with Box and Capsule only, and treats
// whatever is not Box as a capsule.
enum class Shape { Sphere, Box, Capsule };

// One row for the rest test. The height is compared directly with the body's world y, so it holds
// only while the mesh's surface lies at y = 0.
struct RestCase {
  const char* name;
  Shape shape;
  float restHeight;  // of the object's origin above the mesh
};

class ColliderRestsOnMesh : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

// The road has no Rigidbody and stays put, while the body gets one and falls. From y = 4 the drop
// takes under a second, which leaves about three of the four seconds for settling. Height and
// speed are both checked, since a body still bouncing could pass through the right height.
TEST_P(ColliderRestsOnMesh, ABodyFallingOntoAStaticMeshComesToRest) {
  GameObject* road = world.create("Road");
  road->addComponent<MeshCollider>().setMesh(gridMesh(20, 40));
  GameObject* o = world.create("Body");
  o->transform().setPosition({0.3f, 4, 0.7f});
  switch (GetParam().shape) {
    case Shape::Sphere:
      o->addComponent<SphereCollider>();
      break;
    case Shape::Box:
      o->addComponent<BoxCollider>();
      break;
    case Shape::Capsule:
      o->addComponent<CapsuleCollider>();
      break;
  }
  Rigidbody& rb = o->addComponent<Rigidbody>();
  seconds(4.0f);
  EXPECT_NEAR(o->transform().position().y, GetParam().restHeight, 0.05f);
  EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

// The lambda receives gtest's parameter info, so param.param is the RestCase, and its name becomes
// the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, ColliderRestsOnMesh,
                         ::testing::Values(RestCase{"Sphere", Shape::Sphere, 0.5f},
                                           RestCase{"Box", Shape::Box, 0.5f},
                                           RestCase{"Capsule", Shape::Capsule, 1.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

class ColliderSlidesOnMesh : public PhysicsTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(ColliderSlidesOnMesh, WithoutBumpingOnTheMeshsInternalEdges) {
  GameObject* road = world.create("Road");
  auto& mesh = road->addComponent<MeshCollider>();
  mesh.setMesh(gridMesh(100, 200));
  // Friction and bounciness are zero on both colliders, so nothing but a bump on an edge should
  // change the slider's motion.
  mesh.setMaterial({0.0f, 0.0f});
  GameObject* o = world.create("Slider");
  // Off the grid lines, so it crosses edges, diagonals and corners.
  o->transform().setPosition({-60, 0.5f, 0.3f});
  if (GetParam() == Shape::Box) {
    o->addComponent<BoxCollider>().setMaterial({0.0f, 0.0f});
  } else {
    o->addComponent<CapsuleCollider>().setMaterial({0.0f, 0.0f});
    // The capsule reaches 1.0 below its origin where the box reaches 0.5, so it needs a higher
    // start or it would begin sunk into the mesh.
    o->transform().setPosition({-60, 1.0f, 0.3f});
  }
  Rigidbody& rb = o->addComponent<Rigidbody>();
  rb.setConstraints(RigidbodyConstraints::FreezeRotation);  // the character does not tip over
  // Let the body settle first, so that its landing is not counted in maxUp.
  seconds(0.5f);
  rb.setVelocity({12, 0, 0});
  float maxUp = 0;
  for (int i = 0; i < 200; ++i) {
    steps(1);
    // The absolute value also catches a body being pushed down or dropping back after a kick.
    maxUp = std::max(maxUp, std::fabs(rb.velocity().y));
  }
  // At 0.02 s a step, 200 steps at 12 m/s cover 48 m, from -60 to about -12. A body that snagged
  // on an edge would fall short of -15.
  EXPECT_GT(o->transform().position().x, -15.0f) << "it kept sliding";
  // Without the edge fix the edges kick it up at 2.5 to 3.7 m/s; one step of gravity is 0.2.
  EXPECT_LT(maxUp, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColliderSlidesOnMesh, ::testing::Values(Shape::Box, Shape::Capsule),
                         [](const auto& param) {
                           return std::string(param.param == Shape::Box ? "Box" : "Capsule");
                         });

// Three vertices allow indices 0 to 2, so 7 is out of range. The log capture is set up before
// setMesh to catch the message, and the ball then falls past y = 0 because the refused mesh leaves
// no surface.
TEST_F(ColliderTest, AMeshWithBadIndicesIsRefusedWithAMessage) {
  LogCapture log;
  TriangleMesh bad;
  bad.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  bad.indices = {0, 1, 7};
  GameObject* road = world.create("Road");
  road->addComponent<MeshCollider>().setMesh(std::move(bad));
  GameObject* b = ball("Ball", {0.2f, 2, 0.2f});
  seconds(1.0f);
  EXPECT_TRUE(log.contains("index 7")) << "the message names the fault";
  EXPECT_LT(b->transform().position().y, 0.0f) << "nothing to land on";
}

// The first height check proves the floor was holding the ball, so the later drop can only come
// from the switch. The ball has come to rest by then and must start moving again.
TEST_F(ColliderTest, AColliderSwitchedOffStopsColliding) {
  GameObject* floor = ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  seconds(1.0f);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
  floor->getComponent<BoxCollider>()->setEnabled(false);
  seconds(1.0f);
  EXPECT_LT(b->transform().position().y, -2.0f);
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 3.0f));
}

// Each move or rescale is followed by a step before the next ray. The unit box has its top at 0.5,
// and a y scale of 4 raises it to 2.0.
TEST_F(ColliderTest, AStaticColliderFollowsItsTransform) {
  GameObject* wall = staticBox("Wall", {0, 0, 0}, {1, 1, 1});
  steps(1);
  wall->transform().setPosition({10, 0, 0});
  steps(1);
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
  ASSERT_TRUE(Physics::raycast({10, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  // A new scale rebuilds the shape.
  wall->transform().setLocalScale({1, 4, 1});
  steps(1);
  ASSERT_TRUE(Physics::raycast({10, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

// The parent's scale of 2 turns the box size 1, 2, 3 into 2, 4, 6, hence extents 1, 2, 3. Its
// centre is 2 × (0, 1, 0) plus the parent's (1, 0, 0), giving (1, 2, 0). The sphere's radius is
// 0.5 × 3 = 1.5.
TEST_F(ColliderTest, ShapesScaleWithTheTransformAndReportWorldBounds) {
  GameObject* parent = world.create("Parent");
  parent->transform().setLocalScale({2, 2, 2});
  parent->transform().setPosition({1, 0, 0});
  GameObject* o = world.create("Box", &parent->transform());
  auto& box = o->addComponent<BoxCollider>();
  box.setSize({1, 2, 3});
  box.setCenter({0, 1, 0});
  auto& sphere = world.create("Sphere")->addComponent<SphereCollider>();
  sphere.transform().setLocalScale({1, 3, 2});
  sphere.setRadius(0.5f);
  auto& capsule = world.create("Capsule")->addComponent<CapsuleCollider>();
  // Direction 2 is the z axis. The height of 4 includes the round caps, so the z extent is 2.0 and
  // not 2.5.
  capsule.setDirection(2);
  capsule.setHeight(4);
  capsule.setRadius(0.5f);
  steps(1);
  Bounds b = box.bounds();
  EXPECT_NEAR(b.center.x, 1.0f, 1e-3f);
  EXPECT_NEAR(b.center.y, 2.0f, 1e-3f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-3f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-3f);
  EXPECT_NEAR(b.extents.z, 3.0f, 1e-3f);
  EXPECT_NEAR(sphere.bounds().extents.x, 1.5f, 1e-3f) << "a sphere takes the largest scale";
  EXPECT_NEAR(capsule.bounds().extents.z, 2.0f, 1e-3f);
  EXPECT_NEAR(capsule.bounds().extents.x, 0.5f, 1e-3f);
  // The box spans x from 0 to 2, so a point at x = 10 is brought back to the face at 2.
  EXPECT_NEAR(box.closestPoint({10, 2, 0}).x, 2.0f, 1e-3f);
  EXPECT_EQ(box.closestPoint({1, 2, 0}), Vector3(1, 2, 0)) << "inside stays put";
}

// The ball is already resting on the floor when the flag flips, so the enter event must come from
// the change itself, and just once while the ball sinks through.
TEST_F(ColliderTest, TriggerFlagCanChangeAtRunTime) {
  GameObject* floor = ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  auto& probe = floor->addComponent<ContactProbe>();
  seconds(0.5f);
  floor->getComponent<BoxCollider>()->setIsTrigger(true);
  seconds(0.5f);
  EXPECT_LT(b->transform().position().y, 0.0f) << "a trigger does not hold it up";
  EXPECT_EQ(probe.count("triggerEnter:Ball"), 1);
}

TEST_F(ColliderTest, MaterialsBounce) {
  ground();
  GameObject* dead = ball("Dead", {0, 3, 0});
  GameObject* lively = ball("Lively", {5, 3, 0});
  lively->getComponent<SphereCollider>()->setMaterial({0.6f, 1.0f});
  float deadPeak = 0, livelyPeak = 0;
  seconds(1.0f);  // both have hit the ground by now
  // A ball falls 2.5 m before touching, in about 0.7 s, and the lively one tops its bounce shortly
  // after 1 s. The peaks are gathered from there on, so the starting height of 3 is never counted.
  for (int i = 0; i < 50; ++i) {
    steps(1);
    deadPeak = std::max(deadPeak, dead->transform().position().y);
    livelyPeak = std::max(livelyPeak, lively->transform().position().y);
  }
  EXPECT_LT(deadPeak, 0.6f);
  EXPECT_GT(livelyPeak, 0.9f);  // half the energy back: about 1.1
}

}  // namespace
}  // namespace engine::test
