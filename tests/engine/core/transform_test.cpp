// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using engine::test::TestWorld;

namespace {

// Checks rotations, transform hierarchies, seeded random draws and scalar helpers against values
// that can be worked out by hand. The first test fixes the axis conventions, such as a yaw of 90
// turning +Z to +X, and the expected positions in the hierarchy tests follow from them. Those
// tests each build their own world, whereas the random generator is global and is seeded before
// use. Vectors are compared per component within a tolerance, because composed rotations leave
// small rounding errors.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerAngles, RoundTripAndAxisConventions) {
  struct Case {
    Vector3 euler;
    Vector3 forward;  // where +Z ends up
  };
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}},   // yaw right
      {{90, 0, 0}, {0, -1, 0}},  // pitch down
      {{0, 0, 90}, {0, 0, 1}},   // roll keeps forward
      {{30, 45, 60}, {}},        // round trip only
      {{350, 10, 0}, {}},
  };
  for (const auto& c : cases) {
    Quaternion q = engine::euler(c.euler);
    // A zero vector marks a case without an expected direction; no rotation can turn the unit
    // forward axis into it.
    if (c.forward != Vector3(0)) expectNear(q * engine::Vec3::forward, c.forward);
    Vector3 back = engine::eulerAngles(q);
    Quaternion q2 = engine::euler(back);
    // Compares the rotations, not the angle triples, since different triples can describe the same
    // rotation.
    EXPECT_LT(engine::angle(q, q2), 0.01f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Roll then pitch then yaw: +X turned by z=90 is +Y.
  expectNear(engine::euler(0, 0, 90) * engine::Vec3::right, {0, 1, 0});
}

TEST(Transform, WorldPoseComposesThroughParents) {
  TestWorld world;
  GameObject* parent = world.create("P");
  GameObject* child = world.create("C", &parent->transform());
  parent->transform().setLocalPosition({1, 2, 3});
  parent->transform().setLocalRotation(engine::euler(0, 90, 0));
  parent->transform().setLocalScale({2, 2, 2});
  child->transform().setLocalPosition({0, 0, 1});
  // Scale, then rotation, then translation: (0,0,1) doubles to (0,0,2), the yaw turns it to
  // (2,0,0), and adding (1,2,3) gives (3,2,3).
  expectNear(child->transform().position(), {3, 2, 3});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(child->transform().lossyScale(), {2, 2, 2});
  // Runs the same steps backwards: (2,0,0) after subtracting the position, (0,0,2) after undoing
  // the yaw, (0,0,1) after dividing by the scale.
  expectNear(parent->transform().inverseTransformPoint(child->transform().position()), {0, 0, 1});
  // A direction is only rotated, while a vector is also scaled, hence length 1 here and 2 below.
  // Neither picks up the parent's position.
  expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});
  // Moving the parent moves the child (the cache must notice).
  parent->transform().setPosition({0, 0, 0});
  expectNear(child->transform().position(), {2, 0, 0});
  // The setter takes a world position, so it must be converted into the scaled and rotated
  // parent's space to read back unchanged.
  child->transform().setPosition({5, 5, 5});
  expectNear(child->transform().position(), {5, 5, 5});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalPose) {
  TestWorld world;
  GameObject* a = world.create("A");
  GameObject* b = world.create("B");
  a->transform().setPosition({10, 0, 0});
  a->transform().setRotation(engine::euler(0, 90, 0));
  b->transform().setPosition({1, 1, 1});
  // With true the world pose is kept and the local one recomputed; with false, as for C below, the
  // local pose is kept and the object moves in the world.
  b->transform().setParent(&a->transform(), true);
  expectNear(b->transform().position(), {1, 1, 1});
  GameObject* c = world.create("C");
  c->transform().setPosition({1, 1, 1});
  c->transform().setParent(&a->transform(), false);
  expectNear(c->transform().localPosition(), {1, 1, 1});
  // The yaw takes (x,y,z) to (z,y,-x), so (1,1,1) becomes (1,1,-1), and the parent's x of 10 gives
  // (11,1,-1).
  expectNear(c->transform().position(), {11, 1, -1});
  EXPECT_EQ(a->transform().childCount(), 2u);
  EXPECT_EQ(c->transform().siblingIndex(), 1);
  c->transform().setAsFirstSibling();
  EXPECT_EQ(a->transform().getChild(0), &c->transform());
  EXPECT_EQ(a->transform().find("B"), &b->transform());
}

TEST(Transform, RefusesCycles) {
  TestWorld world;
  GameObject* a = world.create("A");
  GameObject* b = world.create("B", &a->transform());
  b->transform().setPosition({0, 0, 0});
  // B is already below A, so this would close a loop. The call must leave both parent links as
  // they were.
  a->transform().setParent(&b->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
  engine::Random::initState(42);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(engine::Random::range(0.0f, 1.0f));
  engine::Random::initState(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(engine::Random::range(0.0f, 1.0f), first[i]);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    // The upper bound of the integer form is exclusive: only 3, 4 and 5 may appear, and both ends
    // must turn up in the 2000 draws.
    int v = engine::Random::range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    sawMin |= v == 3;
    sawMax |= v == 5;
    ASSERT_LE(glm::length(engine::Random::insideUnitSphere()), 1.0f);
  }
  EXPECT_TRUE(sawMin && sawMax);
  // An empty range returns its lower bound.
  EXPECT_EQ(engine::Random::range(5, 5), 5);
  EXPECT_NEAR(glm::length(engine::Random::rotation()), 1.0f, 1e-5f);
}

TEST(MathHelpers, TableOfScalarHelpers) {
  // The shortest signed turn, taken across the wrap at 360: from 350 to 10 is +20, not -340.
  EXPECT_FLOAT_EQ(engine::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(engine::deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(engine::inverseLerp(2, 4, 3), 0.5f);
  // Equal ends would divide by zero; the result is defined as 0.
  EXPECT_FLOAT_EQ(engine::inverseLerp(2, 2, 3), 0.0f);
  EXPECT_FLOAT_EQ(engine::moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  // Negative input wraps upwards into the range: -1 + 3 = 2.
  EXPECT_FLOAT_EQ(engine::repeat(-1.0f, 3.0f), 2.0f);
  // The sign follows the yaw convention: about +Y, turning from +Z to +X is positive, so the
  // reverse is -90.
  EXPECT_FLOAT_EQ(engine::signedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f);
  EXPECT_FLOAT_EQ(engine::signedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f);
  expectNear(engine::lookRotation({1, 0, 0}) * engine::Vec3::forward, {1, 0, 0});
}

}  // namespace
