// SPDX-License-Identifier: MIT
#include "game/utility/routine_extension.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.hpp"
#include "tests/support/test_world.hpp"

using game::RoutineExtension;

namespace {

// Checks how routines are counted per named group: parallel starts a routine on a component and
// counts it in, and the count must drop by one however that routine ends, whether it runs out, is
// stopped with its parent or never gets going. Each test steps its own world with tick and reads
// the result through inProcess and runners. Those are static calls that don't go through the
// world, so each test uses group names that no other test uses. waitFrames supplies the routines
// and yields once for each frame asked for.
engine::Routine waitFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::nextFrame();
}

struct Host : engine::Component {};

TEST(RoutineExtension, GroupIsInProcessUntilItsLastRoutineEnds) {
  engine::test::TestWorld world;
  auto& host = world.create("Host")->addComponent<Host>();
  EXPECT_FALSE(RoutineExtension::inProcess("never used"));
  RoutineExtension::parallel(waitFrames(2), host, "swing");
  // The shared name joins both routines in one group: 2 after the starts, 1 after three ticks when
  // the shorter has ended, 0 after six.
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
  // With 0 frames the loop in waitFrames is never entered, so the routine is over before parallel
  // returns and no tick is needed.
  RoutineExtension::parallel(waitFrames(0), host, "instant");
  EXPECT_FALSE(RoutineExtension::inProcess("instant"));
}

// The engine stops a component's routines when it is disabled, deactivated or destroyed;
// a group whose routines were all stopped so is no longer in process.
TEST(RoutineExtension, ARoutineStoppedWithItsParentLeavesItsGroup) {
  struct Case {
    const char* group;
    std::function<void(engine::GameObject&, Host&)> stop;
  };
  const Case cases[] = {
      {"disabled", [](engine::GameObject&, Host& h) { h.setEnabled(false); }},
      {"deactivated", [](engine::GameObject& o, Host&) { o.setActive(false); }},
      {"destroyed", [](engine::GameObject& o, Host&) { engine::destroy(&o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    engine::test::TestWorld world;
    engine::GameObject* object = world.create(c.group);
    auto& host = object->addComponent<Host>();
    auto& other = world.create("Other")->addComponent<Host>();
    RoutineExtension::parallel(waitFrames(30), host, c.group);
    // This routine hangs on another object, so stopping the first parent must take the count from
    // 2 to 1 and not clear the group. The case lasts five ticks in all, so the 30-frame routine
    // can leave only by being stopped.
    RoutineExtension::parallel(waitFrames(3), other, c.group);
    world.tick();
    c.stop(*object, host);
    world.tick();
    EXPECT_TRUE(RoutineExtension::inProcess(c.group)) << "the other parent's routine runs on";
    EXPECT_EQ(RoutineExtension::runners().at(c.group), 1);
    world.tick(3);
    EXPECT_FALSE(RoutineExtension::inProcess(c.group));
    EXPECT_EQ(RoutineExtension::runners().at(c.group), 0) << "counted down once, never below";
  }
}

TEST(RoutineExtension, EnablingTheParentAgainNeitherRestartsNorCountsTwice) {
  engine::test::TestWorld world;
  auto& host = world.create("Host")->addComponent<Host>();
  RoutineExtension::parallel(waitFrames(3), host, "re-enabled");
  world.tick();
  // The routine still has frames left here. A second countdown after the parent is enabled again
  // would show as -1 at the end.
  host.setEnabled(false);
  host.setEnabled(true);
  world.tick(10);
  EXPECT_EQ(RoutineExtension::runners().at("re-enabled"), 0);
}

TEST(RoutineExtension, AParentThatCannotRunRoutinesLeavesNoGroupInProcess) {
  engine::test::TestWorld world;
  engine::GameObject* object = world.create("Inactive");
  auto& host = object->addComponent<Host>();
  object->setActive(false);
  RoutineExtension::parallel(waitFrames(3), host, "never-started");
  EXPECT_FALSE(RoutineExtension::inProcess("never-started"));
  world.tick(5);
  EXPECT_EQ(RoutineExtension::runners().at("never-started"), 0);
}

}  // namespace
