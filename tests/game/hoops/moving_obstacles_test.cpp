// SPDX-License-Identifier: MIT
// The sliding and swinging obstacles: where they are at given times, that they loop, and
// the random stretch of their timings.
#include "game/hoops/moving_obstacles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Motion {
  engine::test::TestWorld world;
  engine::GameObject* object = nullptr;

  // `object` is one object of scene text: the moving one, under a parent that is moved and
  // turned, so that the motion is seen to be in the parent's space.
  explicit Motion(const std::string& object) {
    world.engine().addModule<engine::TweenModule>();
    const std::string text = R"({"objects": [{"name": "Parent", "position": [10, 0, 5],
        "rotation": [0, 90, 0], "children": [)" +
                             object + "]}]}";
    const auto roots = game::test::loadSceneText(text);
    if (roots.empty()) return;
    this->object = &roots[0]->transform().getChild(0)->gameObject();
  }
  // Runs to `seconds` after the motion was built.
  void runTo(double seconds) {
    world.run(seconds - elapsed);
    elapsed = seconds;
  }
  double elapsed = 0.0;
};

// The local z angle in (-180, 180].
float localZ(const engine::GameObject& o) {
  float z = engine::eulerAngles(o.transform().localRotation()).z;
  return z > 180.0f ? z - 360.0f : z;
}

TEST(BlockMover, SlidesOutPausesComesBackPausesAndStartsAgain) {
  Motion m(R"({"name": "Block", "position": [0, 1, 0], "components": [{"type": "BlockMover",
      "fields": {"_axis": [1, 0, 0], "_offset": 2, "_durationForward": 1, "_durationBack": 0.5,
                 "_startDelay": 0.25, "_upPauseDelay": 0.5, "_downPauseDelay": 0.25}}]})");
  ASSERT_TRUE(m.object);
  const auto* mover = m.object->getComponent<game::BlockMover>();
  EXPECT_FLOAT_EQ(mover->CycleDuration(), 2.5f);
  struct At {
    double time;
    float x;
  };
  // A cycle: 0.25 s start delay, 1 s out, 0.5 s at the far end, 0.5 s back, 0.25 s rest.
  const At table[] = {{0.2, 0.0f},  {0.75, 1.0f}, {1.25, 2.0f}, {1.6, 2.0f},
                      {2.0, 1.0f},  {2.25, 0.0f}, {2.4, 0.0f},  {2.7, 0.0f},
                      {3.25, 1.0f}, {3.75, 2.0f}, {4.5, 1.0f}};
  for (const At& at : table) {
    m.runTo(at.time);
    const engine::Vector3 p = m.object->transform().localPosition();
    EXPECT_NEAR(p.x, at.x, 0.06f) << "at " << at.time << " s";
    EXPECT_FLOAT_EQ(p.y, 1.0f) << "only along the axis";
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  }
  // In the parent's space: the parent is turned a quarter, so local +x is world -z.
  EXPECT_NEAR(m.object->transform().position().z, 5.0f - 1.0f, 0.06f);
}

TEST(BlockMover, RandomizeStretchesEachTimingByUpToHalfAndKeepsZeroAtZero) {
  for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    engine::Random::initState(seed);
    Motion m(R"({"name": "Block", "components": [{"type": "BlockMover", "fields": {
        "_randomize": true, "_axis": [0, 0, 1], "_durationForward": 2, "_durationBack": 1,
        "_startDelay": 0, "_upPauseDelay": 0.4, "_downPauseDelay": 0}}]})");
    const auto* mover = m.object->getComponent<game::BlockMover>();
    EXPECT_GE(mover->DurationForward(), 2.0f);
    EXPECT_LE(mover->DurationForward(), 3.0f);
    EXPECT_GE(mover->DurationBack(), 1.0f);
    EXPECT_LE(mover->DurationBack(), 1.5f);
    EXPECT_GE(mover->UpPauseDelay(), 0.4f);
    EXPECT_LE(mover->UpPauseDelay(), 0.6f);
    EXPECT_EQ(mover->StartDelay(), 0.0f);
    EXPECT_EQ(mover->DownPauseDelay(), 0.0f);
    // The loop runs on the stretched timings: back at the start after one whole cycle.
    m.runTo(mover->DurationForward() + mover->UpPauseDelay());
    EXPECT_NEAR(m.object->transform().localPosition().z, 1.0f, 0.05f);
  }
}

TEST(PendulumLoop, SwingsHalfTheAngleToEachSideOfWhereItStarted) {
  struct Case {
    const char* name;
    float startZ;
    float angle;
    float from, to;  // wrapped ends
    float middle;    // where it passes halfway through a half swing
  };
  const Case cases[] = {
      {"upright", 0, 60, -30, 30, 0},
      {"start at 350", 350, 90, -55, 35, -10},
      {"across the wrap at 180", 170, 40, 150, -170, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Motion m(R"({"name": "Arm", "rotation": [20, 30, )" + std::to_string(c.startZ) +
             R"(], "components": [{"type": "PendulumLoop", "fields": {
        "_angle": )" +
             std::to_string(c.angle) + R"(, "_delay": 0, "_duration": 1}}]})");
    const auto* pendulum = m.object->getComponent<game::PendulumLoop>();
    EXPECT_NEAR(pendulum->FromAngle(), c.from, 1e-3f);
    EXPECT_NEAR(pendulum->ToAngle(), c.to, 1e-3f);
    EXPECT_NEAR(std::remainder(localZ(*m.object) - c.from, 360.0f), 0.0f, 0.01f)
        << "set to one end at once";
    struct At {
      double time;
      float z;
    };
    const At table[] = {{0.5, c.middle}, {1.0, c.to},     {1.5, c.middle},
                        {2.0, c.from},   {2.5, c.middle}, {3.0, c.to}};
    for (const At& at : table) {
      m.runTo(at.time);
      EXPECT_NEAR(std::remainder(localZ(*m.object) - at.z, 360.0f), 0.0f, 1.6f)
          << "at " << at.time << " s";
      const engine::Vector3 e = engine::eulerAngles(m.object->transform().localRotation());
      EXPECT_NEAR(e.x, 20.0f, 0.05f) << "x and y stay";
      EXPECT_NEAR(e.y, 30.0f, 0.05f);
    }
  }
}

TEST(PendulumLoop, RestsAtTheFirstEndForItsStartPauseEveryCycle) {
  engine::Random::initState(3);
  Motion m(R"({"name": "Arm", "components": [{"type": "PendulumLoop", "fields": {
      "_angle": 80, "_delay": 1, "_duration": 0.5}}]})");
  const auto* pendulum = m.object->getComponent<game::PendulumLoop>();
  const float pause = pendulum->StartPause();
  ASSERT_GE(pause, 0.0f);
  ASSERT_LE(pause, 1.0f);
  ASSERT_GT(pause, 0.1f) << "this seed draws a pause long enough to see";
  m.runTo(pause * 0.5);
  EXPECT_NEAR(localZ(*m.object), -40.0f, 0.5f) << "resting";
  m.runTo(pause + 0.5);
  EXPECT_NEAR(localZ(*m.object), 40.0f, 3.0f) << "a frame's swing of the far end";
  m.runTo(pause + 1.0 + pause * 0.5);
  EXPECT_NEAR(localZ(*m.object), -40.0f, 0.5f) << "resting again in the next cycle";
  EXPECT_FLOAT_EQ(pendulum->CycleDuration(), pause + 1.0f) << "the rest and both swings";
}

}  // namespace
