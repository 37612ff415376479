// SPDX-License-Identifier: MIT
// The road's triangles as a physics collider: rays land on the top surface where the
// mesh says the road is, and a rebuild reaches the collider. (Kept apart from the render
// side of the road: the two layers' headers cannot share a file.)
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

class RoadColliderTest : public testing::Test {
 protected:
  test::TestWorld world;
  PhysicsWorld& physics = world.engine().addModule<PhysicsWorld>();
  GameObject* track = world.create("Track");
  BezierPath& path = track->addComponent<BezierPath>();
  GameObject* holder = world.create("RoadMesh", &track->transform());
  MeshCollider& collider = holder->addComponent<MeshCollider>();
  RoadMeshGenerator& road = track->addComponent<RoadMeshGenerator>();

  void SetUp() override {
    ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 20}, {10, 1, 30}}, false));
    road.setMeshHolder(holder);
    road.setRoadWidth(1.5f);
    road.setPath(&path);
    world.tick();
  }

  bool rayDown(const Vector3& from, RaycastHit& hit) {
    return Physics::raycast(from, Vec3::down, 20.0f, Physics::kAllLayers, hit);
  }
};

TEST_F(RoadColliderTest, ColliderGetsTheRoadTriangles) {
  ASSERT_NE(collider.mesh(), nullptr);
  EXPECT_EQ(collider.mesh(), road.triangleMesh());
  EXPECT_EQ(collider.mesh()->triangleCount(), road.geometry().triangleCount());
  EXPECT_EQ(collider.mesh()->vertices.size(), road.geometry().vertices.size());
}

TEST_F(RoadColliderTest, RaysHitTheTopSurfaceInsideTheWidthOnly) {
  for (float d : {1.0f, 10.0f, 24.0f, 30.0f}) {
    Vector3 centre = path.pointAtDistance(d, EndOfPathInstruction::Stop);
    Vector3 across = path.normalAtDistance(d, EndOfPathInstruction::Stop);
    for (float side : {-1.4f, 0.0f, 1.4f}) {
      RaycastHit hit;
      SCOPED_TRACE(testing::Message() << "d " << d << " side " << side);
      ASSERT_TRUE(rayDown(centre + across * side + Vector3(0, 5, 0), hit));
      EXPECT_NEAR(hit.point.y, centre.y, 0.02f);
      EXPECT_GT(hit.normal.y, 0.9f);
      EXPECT_EQ(hit.collider, &collider);
    }
    RaycastHit miss;
    EXPECT_FALSE(rayDown(centre + across * 1.7f + Vector3(0, 5, 0), miss)) << "d " << d;
  }
}

TEST_F(RoadColliderTest, ARebuildMovesTheCollider) {
  road.setRoadWidth(3.0f);
  world.tick();
  Vector3 centre = path.pointAtDistance(10.0f, EndOfPathInstruction::Stop);
  RaycastHit hit;
  EXPECT_TRUE(rayDown(centre + path.normalAtDistance(10.0f) * 2.5f + Vector3(0, 5, 0), hit));
}

// A track's collider is made when the level starts, after the road was built: it must not
// wait for a rebuild to be solid, and later rebuilds still reach it.
TEST_F(RoadColliderTest, AColliderAddedAfterTheBuildTakesTheRoadAndFollowsRebuilds) {
  const PhysicsMaterial grip{0.9f, 0.1f};
  MeshCollider& late = road.addMeshCollider(grip);
  EXPECT_EQ(&late.gameObject(), holder);
  EXPECT_FLOAT_EQ(late.material().friction, 0.9f);
  EXPECT_FLOAT_EQ(late.material().bounciness, 0.1f);
  ASSERT_NE(late.mesh(), nullptr);
  EXPECT_EQ(late.mesh(), road.triangleMesh());
  destroy(&collider);
  world.tick();
  Vector3 centre = path.pointAtDistance(10.0f, EndOfPathInstruction::Stop);
  RaycastHit hit;
  ASSERT_TRUE(rayDown(centre + Vector3(0, 5, 0), hit));
  EXPECT_EQ(hit.collider, &late);

  road.setRoadWidth(3.0f);
  world.tick();
  EXPECT_EQ(late.mesh(), road.triangleMesh());
  EXPECT_TRUE(rayDown(centre + path.normalAtDistance(10.0f) * 2.5f + Vector3(0, 5, 0), hit));
}

TEST(RoadColliderBeforeBuild, AColliderAddedBeforeAnyBuildStaysEmptyUntilTheFirst) {
  test::TestWorld world;
  world.engine().addModule<PhysicsWorld>();
  GameObject* track = world.create("Track");
  BezierPath& path = track->addComponent<BezierPath>();
  RoadMeshGenerator& road = track->addComponent<RoadMeshGenerator>();
  MeshCollider& collider = road.addMeshCollider({});
  EXPECT_EQ(collider.mesh(), nullptr);
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 20}}, false));
  road.setPath(&path);
  world.tick();
  ASSERT_NE(collider.mesh(), nullptr);
  EXPECT_EQ(collider.mesh(), road.triangleMesh());
}

}  // namespace
}  // namespace engine
