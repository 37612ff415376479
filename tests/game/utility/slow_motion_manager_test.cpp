// SPDX-License-Identifier: MIT
#include "game/utility/slow_motion_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/support/test_world.hpp"

using engine::Time;

namespace {

struct SlowMotionTest : ::testing::Test {
  engine::test::TestWorld world;
  SlowMotionTest() { world.engine().addModule<engine::TweenModule>(); }
  ~SlowMotionTest() override { Time::setTimeScale(1.0f); }
};

TEST_F(SlowMotionTest, CreationPutsTheTimeScaleBackToNormal) {
  Time::setTimeScale(0.2f);
  world.create("SlowMotion")->addComponent<game::SlowMotionManager>();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, EasesBackToOneInRealTimeWithThePhysicsStepFollowing) {
  auto& slow = world.create("SlowMotion")->addComponent<game::SlowMotionManager>();
  slow.slowMotion(1.0f);
  world.tick();
  // Linear from 0.5 to 1: after the first real frame it is just above the start value.
  EXPECT_NEAR(Time::timeScale(), 0.5f + 0.5f / 60.0f, 0.01f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * Time::timeScale());
  world.tick(29);
  // Half a real second, although less game time has gone by.
  EXPECT_NEAR(Time::timeScale(), 0.75f, 0.01f);
  world.tick(31);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(slow.IsSlowingDown());
}

TEST_F(SlowMotionTest, ASecondCallRestartsFromItsStartValue) {
  auto& slow = world.create("SlowMotion")->addComponent<game::SlowMotionManager>();
  slow.slowMotion(1.0f);
  world.tick(45);
  EXPECT_GT(Time::timeScale(), 0.85f);
  slow.slowMotion(2.0f, 0.2f);
  world.tick();
  EXPECT_NEAR(Time::timeScale(), 0.2f + 0.8f / 120.0f, 0.01f);
  // The first tween is gone: a second later the new one is only half way.
  world.tick(59);
  EXPECT_NEAR(Time::timeScale(), 0.6f, 0.01f);
  world.tick(61);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, TheEaseBackOutlivesTheManager) {
  // A scene change in the middle of a slow motion takes the level's manager away.
  engine::GameObject* holder = world.create("SlowMotion");
  holder->addComponent<game::SlowMotionManager>().slowMotion(1.0f);
  world.tick(2);
  engine::destroy(holder);
  world.tick(70);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

}  // namespace
