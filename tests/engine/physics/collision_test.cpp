// SPDX-License-Identifier: MIT
// onCollisionEnter/Exit: both sides, the first contact, the speed of the impact.
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

using CollisionTest = PhysicsTest;

// Drops, pushes and disables colliders through the PhysicsTest fixture, then reads what each side
// was told from ContactProbe's log and its stored Collision copies. Most checks come in pairs,
// because both objects in a contact get a message with the normal and relative velocity seen from
// their own side. Messages arrive while the world is stepped, except that disabling a touching
// collider reports the exit at once. The last test changes the colliders from inside a handler.
TEST_F(CollisionTest, EnterReportsTheOtherSideTheFirstContactAndTheImpactSpeed) {
  GameObject* floor = ground();
  auto& floorProbe = floor->addComponent<ContactProbe>();
  GameObject* b = ball("Ball", {1, 2, 0});
  auto& ballProbe = b->addComponent<ContactProbe>();
  seconds(1.0f);
  ASSERT_EQ(ballProbe.log, std::vector<std::string>{"collisionEnter:Ground"});
  ASSERT_EQ(floorProbe.log, std::vector<std::string>{"collisionEnter:Ball"});

  // The log ASSERTs above make front() valid, since the probe fills log and enters in the same
  // handler. Use the reference before stepping again, as another enter could reallocate the
  // vector.
  const Collision& seenByBall = ballProbe.enters.front();
  EXPECT_EQ(seenByBall.collider(), floor->getComponent<BoxCollider>());
  // The ground has a collider but no Rigidbody.
  EXPECT_EQ(seenByBall.rigidbody(), nullptr);
  ASSERT_GE(seenByBall.contactCount(), 1);
  ContactPoint first = seenByBall.getContact(0);
  EXPECT_NEAR(first.point.x, 1.0f, 0.05f);
  EXPECT_NEAR(first.point.y, 0.0f, 0.05f);
  EXPECT_NEAR(first.normal.y, 1.0f, 1e-3f) << "from the ground towards the ball";
  EXPECT_EQ(first.thisCollider, b->getComponent<SphereCollider>());
  // The ball fell 1.5 m: about 5.4 m/s; the ground moves up relative to the ball.
  EXPECT_NEAR(seenByBall.relativeVelocity().y, 5.4f, 0.4f);

  const Collision& seenByFloor = floorProbe.enters.front();
  EXPECT_EQ(seenByFloor.rigidbody(), &body(b));
  EXPECT_NEAR(seenByFloor.getContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(seenByFloor.relativeVelocity().y, -5.4f, 0.4f);
  // An index past the last contact gives an empty contact point, not a failure.
  EXPECT_EQ(seenByFloor.getContact(99).otherCollider, nullptr);

  // Resting: no more enters. Lifted away: one exit on each side.
  seconds(1.0f);
  EXPECT_EQ(ballProbe.count("collisionEnter:Ground"), 1);
  b->transform().setPosition({1, 5, 0});
  steps(2);
  EXPECT_EQ(ballProbe.count("collisionExit:Ground"), 1);
  EXPECT_EQ(floorProbe.count("collisionExit:Ball"), 1);
}

TEST_F(CollisionTest, DisablingAColliderInContactSendsExitToTheOtherSide) {
  ground();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  // The crate's near face is at x = 0.8 - 0.35 = 0.45 and the ball reaches 0.5, so they touch from
  // the start.
  GameObject* crate = staticBox("Crate", {0.8f, 0.5f, 0}, {0.7f, 1, 1});
  auto& crateProbe = crate->addComponent<ContactProbe>();
  body(b).setVelocity({3, 0, 0});
  seconds(0.5f);
  ASSERT_EQ(crateProbe.count("collisionEnter:Ball"), 1);
  b->getComponent<SphereCollider>()->setEnabled(false);
  // No step runs in between: the exit must be sent from within setEnabled.
  EXPECT_EQ(crateProbe.count("collisionExit:Ball"), 1);
}

TEST_F(CollisionTest, KinematicAgainstStaticIsNotACollision) {
  GameObject* wall = staticBox("Wall", {0, 0, 0}, {1, 1, 1});
  auto& probe = wall->addComponent<ContactProbe>();
  GameObject* k = world.create("Mover");
  k->addComponent<BoxCollider>();
  k->addComponent<Rigidbody>().setIsKinematic(true);
  // The mover's centre lies on the wall's face at x = 0.5, so the two overlap whatever the mover's
  // size.
  k->transform().setPosition({0.5f, 0, 0});
  steps(3);
  EXPECT_TRUE(probe.log.empty());
}

// Stops colliding after the first hit, the way an obstacle does.
class DeactivateOnHit : public Component {
 public:
  int hits = 0;

 protected:
  void onCollisionEnter(Collision&) override {
    ++hits;
    for (Collider* c : gameObject().getComponents<Collider>()) c->setEnabled(false);
  }
};

TEST_F(CollisionTest, AHandlerSwitchingCollidersOffLetsTheBodyThrough) {
  ground();
  GameObject* obstacle = staticBox("Obstacle", {2, 1, 0}, {0.5f, 2, 4});
  // A second, offset box on the same object: the handler must switch off both, and the pair must
  // still count as one hit.
  auto& extra = obstacle->addComponent<BoxCollider>();
  extra.setSize({0.5f, 2, 4});
  extra.setCenter({0.1f, 0, 0});
  auto& guard = obstacle->addComponent<DeactivateOnHit>();
  GameObject* b = ball("Ball", {0, 0.5f, 0});
  body(b).setVelocity({6, 0, 0});
  seconds(0.5f);
  EXPECT_EQ(guard.hits, 1);
  // The hit itself was resolved; from now on nothing is in the way.
  body(b).setVelocity({6, 0, 0});
  seconds(1.0f);
  EXPECT_EQ(guard.hits, 1);
  // The far box ends at x = 2.35; with the ball's radius of 0.5, anything past 2.85 is clear of
  // the obstacle.
  EXPECT_GT(b->transform().position().x, 3.0f);
}

}  // namespace
}  // namespace engine::test
