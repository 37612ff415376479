// SPDX-License-Identifier: MIT
#include "engine/physics/hinge_joint.hpp"

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace engine::test {
namespace {

using HingeJointTest = PhysicsTest;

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
  for (int i = 0; i < 5; ++i) {
    GameObject* l = link(world, "Link" + std::to_string(i), {0, 9.5f - static_cast<float>(i), 0});
    auto& j = l->addComponent<HingeJoint>();
    j.setAxis({0, 0, 1});
    j.setAnchor({0, 0.5f, 0});
    if (i > 0) j.setConnectedBody(&body(links.back()));
    links.push_back(l);
  }
  GameObject* weight = ball("Weight", {0, 4.5f, 0}, 0.4f, 2.0f);
  auto& hang = weight->addComponent<HingeJoint>();
  hang.setAxis({0, 0, 1});
  hang.setAnchor({0, 0.5f, 0});
  hang.setConnectedBody(&body(links.back()));
  EXPECT_TRUE(hang.isConnected());
  EXPECT_NEAR(hang.connectedAnchor().y, -0.5f, 1e-4f) << "computed to hold the current pose";
  EXPECT_EQ(physics.stats().joints, 6u);

  body(weight).setVelocity({4, 0, 0});
  float minX = 0, maxX = 0, lowest = 10;
  for (int i = 0; i < 300; ++i) {
    steps(1);
    Vector3 p = weight->transform().position();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    lowest = std::min(lowest, p.y);
  }
  Vector3 top(0, 10, 0);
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
  auto& j = b->addComponent<HingeJoint>();
  j.setAnchor({0, 1, 0});
  body(b).setVelocity(Vector3(0));
  seconds(1.0f);
  EXPECT_NEAR(b->transform().position().y, before, 0.05f) << "hangs from the point above it";
  destroy(&j);
  seconds(1.0f);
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
  j.setAutoConfigureConnectedAnchor(false);
  j.setConnectedAnchor({0, -2, 0});  // 2 below the anchor body
  j.setAnchor({0, 0, 0});
  j.setAxis({0, 0, 1});
  j.setConnectedBody(&body(anchor));
  seconds(2.0f);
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
  EXPECT_LT(maxAngle, 26.0f);
  EXPECT_GT(maxAngle, 10.0f);
}

TEST_F(HingeJointTest, WithoutARigidbodyItSaysSo) {
  LogCapture log;
  GameObject* o = world.create("Lonely");
  auto& j = o->addComponent<HingeJoint>();
  steps(1);
  EXPECT_FALSE(j.isConnected());
  EXPECT_TRUE(log.contains("needs a Rigidbody"));
}

TEST_F(HingeJointTest, ConnectedBodyDestroyedLeavesTheJointLoose) {
  GameObject* top = link(world, "Top", {0, 9.5f, 0});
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
  EXPECT_LT(low->transform().position().y, 5.0f);
}

}  // namespace
}  // namespace engine::test
