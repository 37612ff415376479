// SPDX-License-Identifier: MIT
// A steady physics step allocates nothing: bodies resting on the ground, a trigger with a
// body inside it sending its stay messages, a destroy waiting for its time. (The contact
// bookkeeping once built a map node and a list of points for every touching pair, every
// step.) This binary's operator new counts every allocation.
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/counting_new.hpp"

namespace engine::test {
namespace {

class SteadyStepTest : public PhysicsTest {
 protected:
  // Allocations in `n` steps.
  long long allocationsIn(int n) {
    const long long before = gAllocations.load();
    steps(n);
    return gAllocations.load() - before;
  }
};

TEST_F(SteadyStepTest, RestingBodiesATriggerOverlapAndAWaitingDestroyAllocateNothing) {
  ground();
  // Two balls on the ground and one on the other: three touching pairs, several points.
  GameObject* a = ball("A", {0, 0.5f, 0});
  ball("B", {3, 0.5f, 0});
  ball("C", {0, 1.5f, 0}, 0.4f);
  a->addComponent<ContactProbe>();
  GameObject* zone = staticBox("Zone", {10, 1, 0}, {4, 2, 4}, true);
  auto& zoneProbe = zone->addComponent<ContactProbe>();
  GameObject* runner = world.create("Runner");
  runner->transform().setPosition({10, 1, 0});
  runner->addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
  runner->addComponent<Rigidbody>().setIsKinematic(true);
  destroy(world.create("Later"), 100.0f);
  steps(120);  // settled; every kept list has grown to its size
  ASSERT_EQ(zoneProbe.count("triggerEnter:Runner"), 1);
  ASSERT_GE(physics.stats().collisionContacts, 3u);
  const int staysBefore = zoneProbe.stays;

  EXPECT_EQ(allocationsIn(100), 0);
  EXPECT_EQ(zoneProbe.stays - staysBefore, 100) << "the stay messages went on being sent";
  EXPECT_GE(physics.stats().collisionContacts, 3u) << "the balls still rest where they were";
  EXPECT_EQ(zoneProbe.count("triggerExit:Runner"), 0);
}

// A contact that begins or ends is news and may allocate; afterwards the steps are quiet
// again, and the messages still carry the points.
TEST_F(SteadyStepTest, AfterAContactComesAndGoesTheStepsAreQuietAgain) {
  ground();
  GameObject* a = ball("A", {0, 0.5f, 0});
  auto& probe = a->addComponent<ContactProbe>();
  GameObject* dropped = ball("Dropped", {0, 3, 0}, 0.3f);
  steps(120);
  ASSERT_EQ(probe.count("collisionEnter:Dropped"), 1);
  ASSERT_FALSE(probe.enters.empty());
  EXPECT_GT(probe.enters.back().contactCount(), 0) << "an enter carries where they touch";
  destroy(dropped);
  steps(5);
  EXPECT_EQ(probe.count("collisionExit:Dropped"), 1);
  EXPECT_EQ(allocationsIn(60), 0);
}

}  // namespace
}  // namespace engine::test
