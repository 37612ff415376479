// SPDX-License-Identifier: MIT
#include "game/utility/routine_extension.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "tests/support/test_world.hpp"

using game::RoutineExtension;

namespace {

engine::Routine waitFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::nextFrame();
}

struct Host : engine::Component {};

TEST(RoutineExtension, GroupIsInProcessUntilItsLastRoutineEnds) {
  engine::test::TestWorld world;
  auto& host = world.create("Host")->addComponent<Host>();
  EXPECT_FALSE(RoutineExtension::inProcess("never used"));
  RoutineExtension::parallel(waitFrames(2), host, "swing");
  RoutineExtension::parallel(waitFrames(5), host, "swing");
  EXPECT_TRUE(RoutineExtension::inProcess("swing"));
  EXPECT_EQ(RoutineExtension::runners().at("swing"), 2);
  world.tick(3);
  EXPECT_EQ(RoutineExtension::runners().at("swing"), 1);
  EXPECT_TRUE(RoutineExtension::inProcess("swing"));
  world.tick(3);
  EXPECT_FALSE(RoutineExtension::inProcess("swing"));
  EXPECT_EQ(RoutineExtension::runners().at("swing"), 0) << "the group stays in the table";
}

TEST(RoutineExtension, ARoutineThatEndsInItsFirstStepLeavesTheGroupAtOnce) {
  engine::test::TestWorld world;
  auto& host = world.create("Host")->addComponent<Host>();
  RoutineExtension::parallel(waitFrames(0), host, "instant");
  EXPECT_FALSE(RoutineExtension::inProcess("instant"));
}

TEST(RoutineExtension, AParentDisabledOrDestroyedBeforeTheEndKeepsTheGroupInProcess) {
  engine::test::TestWorld world;
  auto& disabled = world.create("Disabled")->addComponent<Host>();
  auto* destroyed = world.create("Destroyed");
  auto& doomed = destroyed->addComponent<Host>();
  RoutineExtension::parallel(waitFrames(3), disabled, "stuck-disabled");
  RoutineExtension::parallel(waitFrames(3), doomed, "stuck-destroyed");
  world.tick();
  disabled.setEnabled(false);
  engine::destroy(destroyed);
  world.tick(10);
  EXPECT_TRUE(RoutineExtension::inProcess("stuck-disabled"));
  EXPECT_TRUE(RoutineExtension::inProcess("stuck-destroyed"));
  // Enabling again does not bring the stopped routine back.
  disabled.setEnabled(true);
  world.tick(10);
  EXPECT_EQ(RoutineExtension::runners().at("stuck-disabled"), 1);
}

}  // namespace
