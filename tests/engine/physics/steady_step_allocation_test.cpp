// SPDX-License-Identifier: MIT
// A steady physics step allocates nothing: bodies resting on the ground, a trigger with a
// body inside it sending its stay messages, a destroy waiting for its time. (The contact
// bookkeeping once built a map node and a list of points for every touching pair, every
// step.) This binary's operator new counts every allocation.
#include "engine/physics/bullet_memory.hpp"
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

// Bodies that meet, part and are destroyed over and over, as a level's hoops and effects
// are: Bullet's blocks for their pairs, contact algorithms and proxies are taken from the
// heap while the most of them at once is growing, and after that they come back from what
// the earlier ones gave back (Bullet once took about six blocks from the heap for each
// pair of bodies that met, every time).
TEST_F(SteadyStepTest, BodiesThatComeAndGoTakeBulletsMemoryFromTheHeapOnlyTheFirstTime) {
  if (!engine::detail::bulletMemoryIsKept()) GTEST_SKIP() << "every block goes to the heap here";
  ground();
  auto round = [&] {
    std::vector<GameObject*> made;
    for (int i = 0; i < 12; ++i) {
      // Close enough to touch each other as they fall and settle.
      made.push_back(
          ball("Ball", {static_cast<float>(i % 4) * 0.9f, 0.5f + (i / 4) * 0.9f, 0.0f}, 0.5f));
    }
    steps(40);
    for (GameObject* o : made) destroy(o);
    steps(2);
  };
  round();
  round();
  const uint64_t heap = physics.stats().bulletAllocations;
  const size_t reserved = engine::detail::bulletReservedBytes();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(physics.stats().bulletAllocations - heap, 0u);
  EXPECT_EQ(engine::detail::bulletReservedBytes(), reserved) << "what is kept stays bounded";
}

}  // namespace
}  // namespace engine::test
