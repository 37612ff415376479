// SPDX-License-Identifier: MIT
#include "engine/physics/physics.hpp"

#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

// These tests cast rays and overlap spheres against a known column of objects and compare the
// names and hit points with the layout. Tests that use the column call build() first, which loads
// the layer names, places the objects and refreshes the physics world. The queries then run
// without a step in between, so the objects are still exactly where they were put. The mesh test
// makes its own road, and the last test queries with no physics world at all.
class PhysicsQueryTest : public PhysicsTest {
 protected:
  // Along the ray down from (0, 10, 0): a box on layer 8 at y 6, a trigger at y 4, a box
  // on layer 9 at y 2 and a dynamic ball on layer 0 at y 0.
  void build() {
    std::string error;
    // A failed ASSERT leaves build() but not the calling test, which would go on without the
    // column.
    ASSERT_TRUE(PhysicsLayers::loadFromText(
        R"({ "layers": { "0": "Default", "2": "Ignore Raycast", "8": "Player", "9": "Ground" } })",
        "t.json", error));
    staticBox("High", {0, 6, 0}, {1, 1, 1})->setLayer(8);
    staticBox("Zone", {0, 4, 0}, {1, 1, 1}, true);
    staticBox("Low", {0, 2, 0}, {1, 1, 1})->setLayer(9);
    GameObject* b = ball("Ball", {0, 0, 0});
    // Without gravity the ball stays at y 0 like the static boxes, even if a test were to step.
    body(b).setUseGravity(false);
    physics.refreshAll();
  }
};

struct RayCase {
  const char* name;
  // Bit n admits layer n, so 1u << 9 lets the ray see layer 9 and nothing else.
  uint32_t mask;
  bool triggers;
  const char* expected;  // object hit, or "" for none
  // The height of the surface that is hit, not of the object's centre: the box at y 6 is 1 high,
  // so its top is at 6.5 and the distance from y 10 is 3.5.
  float y;
};

class PhysicsRaycast : public PhysicsQueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRaycast, RespectsTheLayerMask) {
  build();
  RaycastHit hit;
  bool found =
      Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, GetParam().mask, hit, GetParam().triggers);
  // A case that expects a miss ends here, so the fields of hit are not read when nothing filled
  // them.
  if (std::string(GetParam().expected).empty()) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.collider->name(), GetParam().expected);
  EXPECT_NEAR(hit.point.y, GetParam().y, 1e-3f);
  EXPECT_NEAR(hit.distance, 10 - GetParam().y, 1e-3f);
  // The ray comes straight down onto a top face or the top of the ball, so the normal points up.
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
}

// Zone is given no layer and answers to bit 0, like the ball. With triggers off the ray passes
// through it to the ball's top at 0.5; with triggers on it stops at Zone's top at 4.5. An empty
// mask hits nothing even with triggers on.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRaycast,
    ::testing::Values(RayCase{"All", Physics::kAllLayers, false, "High", 6.5f},
                      RayCase{"GroundOnly", 1u << 9, false, "Low", 2.5f},
                      RayCase{"DefaultOnlySkipsTrigger", 1u << 0, false, "Ball", 0.5f},
                      RayCase{"DefaultWithTriggers", 1u << 0, true, "Zone", 4.5f},
                      RayCase{"NoLayers", 0u, true, "", 0},
                      RayCase{"UnusedLayer", 1u << 20, false, "", 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsQueryTest, RaycastStopsAtMaxDistanceAndGivesTheBody) {
  build();
  RaycastHit hit;
  // The nearest surface is at 6.5, which is 3.5 away and so just out of reach of a ray 3 long.
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 3.0f, Physics::kAllLayers, hit));
  // No trigger argument is passed, and the ray must still go through Zone to the ball: leaving
  // triggers out is the default.
  ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, 1u << 0, hit));
  EXPECT_NE(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform()->gameObject().name(), "Ball");
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, 0, 0}, 20, Physics::kAllLayers, hit))
      << "no direction, no hit";
  // The ray starts at the centre of High and points up, where there is nothing else to hit.
  EXPECT_FALSE(Physics::raycast({0, 6, 0}, {0, 1, 0}, 20, Physics::kAllLayers, hit))
      << "starting inside a box does not hit it";
}

TEST_F(PhysicsQueryTest, RaycastAllGivesEveryColliderNearestFirst) {
  build();
  auto hits = Physics::raycastAll({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, true);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->name());
  EXPECT_EQ(names, (std::vector<std::string>{"High", "Zone", "Low", "Ball"}));

  // Into a kept buffer: the same hits, and what it held before is gone, also after a miss.
  std::vector<RaycastHit> kept(3);
  Physics::raycastAll(kept, {0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, true);
  names.clear();
  for (auto& h : kept) names.push_back(h.collider->name());
  EXPECT_EQ(names, (std::vector<std::string>{"High", "Zone", "Low", "Ball"}));
  Physics::raycastAll(kept, {0, 10, 0}, {0, 1, 0}, 20, Physics::kAllLayers, true);
  EXPECT_TRUE(kept.empty());
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsWhatItTouches) {
  build();
  // The names are sorted so that the comparisons don't depend on the order in which the overlap
  // reports colliders.
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  // The sphere reaches from y 0.4 to 1.6. The ball's top is at 0.5 and Low's underside at 1.5, so
  // it cuts 0.1 into both.
  EXPECT_EQ(names(Physics::overlapSphere({0, 1, 0}, 0.6f)),
            (std::vector<std::string>{"Ball", "Low"}));
  EXPECT_EQ(names(Physics::overlapSphere({0, 1, 0}, 0.6f, 1u << 9)),
            std::vector<std::string>{"Low"});
  // This sphere, from y 3.8 to 4.2, lies wholly inside Zone, which counts only when triggers are
  // asked for.
  EXPECT_EQ(names(Physics::overlapSphere({0, 4, 0}, 0.2f)), std::vector<std::string>{});
  EXPECT_EQ(names(Physics::overlapSphere({0, 4, 0}, 0.2f, Physics::kAllLayers, true)),
            std::vector<std::string>{"Zone"});
}

TEST_F(PhysicsQueryTest, RaycastHitsTheRoadMesh) {
  GameObject* road = world.create("Road");
  road->addComponent<MeshCollider>().setMesh(gridMesh(10, 20, 1.0f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({3.3f, 5, -2.1f}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.collider, road->getComponent<MeshCollider>());
}

// A bare TestWorld is used instead of the physics fixture, and no PhysicsWorld is added to it. The
// queries must then report a miss or an empty list.
TEST(PhysicsWithoutWorld, QueriesFindNothing) {
  TestWorld w;
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
  EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1).empty());
}

}  // namespace
}  // namespace engine::test
