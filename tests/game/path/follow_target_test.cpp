// SPDX-License-Identifier: MIT
#include "game/path/follow_target.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::Vector3;
using game::FollowTarget;

namespace {

// Puts a follower and a target into a small test world, moves the target, and checks where the
// follower stands after the next ticks. The tests that use a target add the component to an
// inactive object, call setTarget, and only then activate it. One test leaves the target unset and
// counts the logged problems. Positions are compared axis by axis with a tolerance of 1e-4.
void expectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The follower keeps its height and its horizontal place beside the target.
TEST(FollowTarget, FollowsTheTargetHorizontallyAtItsOwnHeight) {
  struct Case {
    Vector3 followerStart, targetStart, targetMovedTo, expected;
  } cases[] = {
      {{0, 0.05f, 0}, {0, 1, 0}, {3, 4, -2}, {3, 0.05f, -2}},  // level with the target
      {{1, 0, 2}, {0, 1, 0}, {5, -3, 5}, {6, 0, 7}},           // keeps its side of the target
      {{-2, 7, 0}, {0, 0, 0}, {0, 0, 10}, {-2, 7, 10}},
  };
  for (const Case& c : cases) {
    engine::test::TestWorld world;
    engine::GameObject* target = world.create("Runner");
    target->transform().setPosition(c.targetStart);
    engine::GameObject* shadow = world.create("Shadow");
    // Kept inactive until start position and target are both set, because the offsets are read
    // right after activation, before a tick has run.
    shadow->setActive(false);
    shadow->transform().setPosition(c.followerStart);
    auto& follow = shadow->addComponent<FollowTarget>();
    follow.setTarget(&target->transform());
    shadow->setActive(true);
    EXPECT_EQ(follow.yOffset(), c.followerStart.y);
    EXPECT_EQ(follow.offset().y, 0.0f);

    target->transform().setPosition(c.targetMovedTo);
    world.tick();
    // In the second case the follower starts at x +1 and z +2 from the target, so a target at (5,
    // -3, 5) gives (6, 0, 7), with y still 0.
    expectNear(shadow->transform().position(), c.expected);
    // And it never changes height, however the target moves.
    target->transform().setPosition(c.targetMovedTo + Vector3(1, 20, 1));
    world.tick();
    expectNear(shadow->transform().position(), c.expected + Vector3(1, 0, 1));
  }
}

TEST(FollowTarget, WithoutATargetItStaysAndWarnsOnce) {
  engine::test::LogCapture log;
  engine::test::TestWorld world;
  engine::GameObject* shadow = world.create("Shadow");
  shadow->transform().setPosition({1, 2, 3});
  shadow->addComponent<FollowTarget>();
  // Five ticks, so a warning repeated every frame would show up as more than one logged problem.
  world.tick(5);
  expectNear(shadow->transform().position(), {1, 2, 3});
  ASSERT_EQ(log.problems().size(), 1u);
  EXPECT_TRUE(log.contains("FollowTarget on \"Shadow\": no target to follow"));
}

TEST(FollowTarget, ATargetDestroyedLaterLeavesTheFollowerWhereItWas) {
  engine::test::TestWorld world;
  engine::GameObject* target = world.create("Runner");
  engine::GameObject* shadow = world.create("Shadow");
  shadow->setActive(false);
  auto& follow = shadow->addComponent<FollowTarget>();
  follow.setTarget(&target->transform());
  shadow->setActive(true);
  target->transform().setPosition({4, 0, 4});
  world.tick();
  engine::destroyImmediate(target);
  // Several ticks run after the target is gone; the follower has to keep the place it reached
  // while the target still existed.
  world.tick(3);
  expectNear(shadow->transform().position(), {4, 0, 4});
}

}  // namespace
