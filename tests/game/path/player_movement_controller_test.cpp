// SPDX-License-Identifier: MIT
#include "game/path/player_movement_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/tween/tweens.hpp"
#include "tests/game/path/walker_rig.hpp"
#include "tests/support/log_capture.hpp"

using game::PlayerMovementController;

namespace {

struct MovementRig : hr_test::WalkerRig {
  PlayerMovementController* movement = nullptr;
  explicit MovementRig(float walkerSpeed = 0.0f) : WalkerRig(true, walkerSpeed) {
    movement = &runner->addComponent<PlayerMovementController>();
    movement->setRigidbody(body);
    movement->setWalkerController(walker);
    activate();
  }
};

TEST(PlayerMovementController, NewComponentHasTheDesignDefaults) {
  MovementRig rig;
  EXPECT_EQ(rig.movement->minSpeed(), 0.0f);
  EXPECT_EQ(rig.movement->maxSpeed(), 1.0f);
  EXPECT_EQ(rig.movement->movementDelta(), 1.0f);
  EXPECT_EQ(rig.movement->slowDownDuration(), 1.0f);
  EXPECT_FALSE(rig.movement->slowDownAtActivate());
  EXPECT_FALSE(rig.movement->isSlowedDown());
  EXPECT_EQ(rig.movement->Rigidbody(), rig.body);
  EXPECT_EQ(rig.movement->WalkerController(), rig.walker);
}

// The walker's speed moves towards the maximum by at most delta × dt a frame, then stays.
TEST(PlayerMovementController, SpeedEasesTowardsTheMaximumAtTheMovementDelta) {
  struct Case {
    float start, maxSpeed, delta;
    int frames;
    float expected;
  } cases[] = {
      {0.0f, 6.0f, 3.0f, 60, 3.0f},    // one second at 3/s: half way
      {0.0f, 6.0f, 3.0f, 150, 6.0f},   // reached, and held without overshoot
      {10.0f, 6.0f, 2.0f, 60, 8.0f},   // faster than the maximum: eases down
      {10.0f, 6.0f, 2.0f, 600, 6.0f},  // ... and settles on it
      {2.5f, 6.0f, 0.0f, 300, 2.5f},   // no delta: the scene speed stays for good
      {6.0f, 6.0f, 5.0f, 10, 6.0f},    // already there
  };
  for (const Case& c : cases) {
    MovementRig rig(c.start);
    rig.movement->setSpeeds(0.0f, c.maxSpeed, c.delta);
    rig.world.tick(c.frames);
    EXPECT_NEAR(rig.movement->WalkerSpeed(), c.expected, 1e-3f)
        << "start " << c.start << " max " << c.maxSpeed << " delta " << c.delta;
    EXPECT_EQ(rig.movement->WalkerSpeed(), rig.walker->movementSpeed());
    EXPECT_EQ(rig.movement->targetSpeed(), c.maxSpeed);
  }
}

TEST(PlayerMovementController, SpeedEasingFollowsTheTimeScale) {
  MovementRig rig(0.0f);
  rig.movement->setSpeeds(0.0f, 10.0f, 2.0f);
  engine::Time::setTimeScale(0.5f);
  rig.world.tick(60);
  // One real second at half speed is half a second of game time.
  EXPECT_NEAR(rig.movement->WalkerSpeed(), 1.0f, 1e-3f);
  engine::Time::setTimeScale(1.0f);
}

TEST(PlayerMovementController, SlowDownAimsAtTheMinimumForItsRealTimeDuration) {
  MovementRig rig(5.0f);
  rig.movement->setSpeeds(1.0f, 5.0f, 4.0f);
  rig.movement->setSlowDown(0.5f, false);
  rig.world.tick();
  rig.movement->slowDown();
  EXPECT_TRUE(rig.movement->isSlowedDown());
  rig.world.tick(15);  // a quarter second: speed falls by 1
  EXPECT_EQ(rig.movement->targetSpeed(), 1.0f);
  EXPECT_NEAR(rig.movement->WalkerSpeed(), 4.0f, 1e-3f);
  rig.world.tick(16);  // past half a second
  EXPECT_FALSE(rig.movement->isSlowedDown());
  rig.world.tick(60);
  EXPECT_EQ(rig.movement->targetSpeed(), 5.0f);
  EXPECT_NEAR(rig.movement->WalkerSpeed(), 5.0f, 1e-3f);
}

TEST(PlayerMovementController, ASecondSlowDownRestartsTheFullDuration) {
  MovementRig rig(1.0f);
  rig.movement->setSpeeds(0.0f, 1.0f, 1.0f);
  rig.movement->setSlowDown(1.0f, false);
  rig.movement->slowDown();
  rig.world.tick(45);  // 0.75 s
  rig.movement->slowDown();
  rig.world.tick(45);  // 1.5 s in, 0.75 s after the second: the first must not end it
  EXPECT_TRUE(rig.movement->isSlowedDown());
  rig.world.tick(20);  // 1.08 s after the second
  EXPECT_FALSE(rig.movement->isSlowedDown());
}

TEST(PlayerMovementController, SlowDownDuringSlowMotionEndsOnRealTime) {
  MovementRig rig(1.0f);
  rig.movement->setSlowDown(1.0f, false);
  engine::Time::setTimeScale(0.2f);
  rig.movement->slowDown();
  rig.world.tick(55);
  EXPECT_TRUE(rig.movement->isSlowedDown());
  rig.world.tick(7);  // 62 frames: a little over one real second, a fifth of one in game
  EXPECT_FALSE(rig.movement->isSlowedDown());
  engine::Time::setTimeScale(1.0f);
}

TEST(PlayerMovementController, ActivateAndDeactivateSwitchTheBodyToPhysicsAndBack) {
  struct Case {
    bool slowDownAtActivate;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    MovementRig rig(1.0f);
    rig.movement->setSlowDown(1.0f, c.slowDownAtActivate);
    rig.movement->deactivate();
    EXPECT_TRUE(rig.body->isKinematic());
    EXPECT_FALSE(rig.movement->isSlowedDown());
    rig.movement->activate();
    EXPECT_FALSE(rig.body->isKinematic());
    EXPECT_EQ(rig.movement->isSlowedDown(), c.slowDownAtActivate);
  }
}

TEST(PlayerMovementController, WithoutReferencesItLogsAndDoesNotCrash) {
  engine::test::LogCapture log;
  engine::test::TestWorld world;
  auto& movement = world.create("Lonely")->addComponent<PlayerMovementController>();
  world.tick(5);
  EXPECT_EQ(movement.WalkerSpeed(), 0.0f);
  EXPECT_EQ(movement.targetSpeed(), 1.0f);
  EXPECT_TRUE(log.problems().empty());
  movement.activate();
  EXPECT_TRUE(log.contains("no rigid body to activate"));
  movement.deactivate();
  EXPECT_TRUE(log.contains("no rigid body to deactivate"));
}

TEST(PlayerMovementController, PendingSlowDownDiesWithTheComponent) {
  MovementRig rig(1.0f);
  rig.movement->slowDown();
  EXPECT_EQ(engine::Tweens::activeCount(), 1u);
  engine::destroyImmediate(rig.movement);
  rig.world.tick(90);  // the call would have run here
  EXPECT_EQ(engine::Tweens::activeCount(), 0u);
}

}  // namespace
