// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/tween/tween_fixture.hpp"

using engine::Component;
using engine::Time;
using engine::Tween;
using engine::Tweens;
using engine::test::TweenFixture;

namespace {

using DelayedCall = TweenFixture;

// Asks for a 0-second delayed call from its first update, noting the frames involved.
class Asker : public Component {
 public:
  // Both fields use -1 for "not yet", so a frame number of 0 or more proves that the event
  // happened.
  int64_t askedIn = -1;
  int64_t ranIn = -1;

 protected:
  void update() override {
    // Asks only once. Without this check each later update would queue another call, and ranIn
    // would keep moving on.
    if (askedIn >= 0) return;
    askedIn = Time::frameCount();
    Tweens::delayedCall(
        Tweens::noTarget, 0, [this] { ranIn = Time::frameCount(); }, true);
  }
};

TEST_F(DelayedCall, ZeroSecondsRunsAtTheNextFramesUpdateNotTheSameFrame) {
  // Registers the component through the fixture's object, so its update runs as part of the ticks
  // that also advance the tweens.
  Asker& asker = object->addComponent<Asker>();
  frames(1);
  EXPECT_GE(asker.askedIn, 1);
  EXPECT_EQ(asker.ranIn, -1);
  frames(1);
  EXPECT_EQ(asker.ranIn, asker.askedIn + 1);
}

TEST_F(DelayedCall, RealTimeIsNotStretchedBySlowMotion) {
  int gameFrame = -1, realFrame = -1;
  Tweens::delayedCall(Tweens::noTarget, 1.0f,
                      [&] { gameFrame = static_cast<int>(Time::frameCount()); });
  Tweens::delayedCall(
      Tweens::noTarget, 1.0f, [&] { realFrame = static_cast<int>(Time::frameCount()); }, true);
  // Set after both calls exist, and it still governs them. Each tick now gives 1/120 s of game
  // time, so 1 s takes 120 ticks, while the call made with a trailing true counts real time and is
  // due at 60.
  Time::setTimeScale(0.5f);
  frames(130);
  EXPECT_EQ(realFrame, 60);
  EXPECT_EQ(gameFrame, 120);
}

TEST_F(DelayedCall, GameTimeCallsWaitWhileTimeIsStopped) {
  int game = 0, real = 0;
  Tweens::delayedCall(Tweens::noTarget, 0.5f, [&] { ++game; });
  Tweens::delayedCall(
      Tweens::noTarget, 0.5f, [&] { ++real; }, true);
  Time::setTimeScale(0.0f);
  // 120 ticks are 2 s of real time, four times the wait, yet they add nothing to game time.
  frames(120);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  Time::setTimeScale(1.0f);
  // 0.5 s is 30 ticks, and the extra one absorbs rounding in the summed frame times.
  frames(31);
  EXPECT_EQ(game, 1);
}

TEST_F(DelayedCall, RunsOnceAndCanBeCancelled) {
  int runs = 0, cancelled = 0;
  Tween t = Tweens::delayedCall(Tweens::noTarget, 0.25f, [&] { ++runs; });
  Tween c = Tweens::delayedCall(Tweens::noTarget, 0.25f, [&] { ++cancelled; });
  EXPECT_TRUE(c.isActive());
  c.kill();
  frames(60);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(t.isActive());
}

TEST_F(DelayedCall, CompletingItEarlyRunsTheCall) {
  int runs = 0;
  Tween t = Tweens::delayedCall(Tweens::noTarget, 10.0f, [&] { ++runs; });
  frames(2);
  // The callback runs inside complete() itself, so the count is checked with no tick in between.
  t.complete();
  EXPECT_EQ(runs, 1);
  // Goes past frame 600, where the 10 s would have run out, to show that the call does not run a
  // second time.
  frames(700);
  EXPECT_EQ(runs, 1);
}

TEST_F(DelayedCall, AFreshCallIsNotRunByTheUpdateThatMadeIt) {
  // A call made inside another call waits for the next frame, even at 0 seconds.
  std::vector<int64_t> frameOf;
  Tweens::delayedCall(Tweens::noTarget, 0, [&] {
    frameOf.push_back(Time::frameCount());
    Tweens::delayedCall(Tweens::noTarget, 0, [&] { frameOf.push_back(Time::frameCount()); });
  });
  frames(3);
  ASSERT_EQ(frameOf.size(), 2u);
  EXPECT_EQ(frameOf[1], frameOf[0] + 1);
}

}  // namespace
