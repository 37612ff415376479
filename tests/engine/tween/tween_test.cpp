// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "tests/engine/tween/tween_fixture.hpp"
#include "tests/support/log_capture.hpp"

using engine::Ease;
using engine::LoopType;
using engine::Time;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::test::TweenFixture;

namespace {

using TweenTest = TweenFixture;

TEST_F(TweenTest, EveryEaseLandsExactlyOnTheTarget) {
  const Vector3 start(0.3f, -0.2f, 9.0f);
  const Vector3 end(0.1f, 0.7f, -3.3f);
  // Turns each index into an Ease, which relies on the values running from 0 to kEaseCount - 1
  // without gaps.
  for (int i = 0; i < engine::kEaseCount; ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(engine::easeName(ease)));
    // The previous round left the transform on the end point, so without this reset every later
    // curve would tween from the end to the end and prove nothing.
    transform.setLocalPosition(start);
    bool done = false;
    Tween t =
        Tweens::localMoveTo(transform, end, 0.25f).setEase(ease).onComplete([&] { done = true; });
    // 0.25 s is 15 ticks, and one more covers rounding in the summed frame time.
    frames(16);
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.isActive());
    // In floats, start + (end - start) can miss the end by a rounding step. The exact comparison
    // therefore needs the target itself to be written on the last frame.
    EXPECT_EQ(transform.localPosition(), end);
  }
}

TEST_F(TweenTest, FollowsTheEaseFromTheValueAtItsStart) {
  transform.setLocalPosition({0, 0, 0});
  Tweens::localMoveTo(transform, {12, 0, 0}, 1.0f).setEase(Ease::InQuad);
  // The start is read when the tween starts, not when it is made.
  transform.setLocalPosition({4, 0, 0});
  // The tween runs from 4 to 12, a span of 8. InQuad is 0.25 at half time and 0.5625 at three
  // quarters, which gives 6 and then 8.5.
  frames(30);
  EXPECT_NEAR(transform.localPosition().x, 4 + 8 * 0.25f, 1e-3);
  frames(15);
  EXPECT_NEAR(transform.localPosition().x, 4 + 8 * 0.5625f, 1e-3);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f);
  frames(30);
  // OutQuad has covered 0.75 of the way at half time, where a linear tween would be at 5.
  EXPECT_NEAR(transform.localPosition().x, 7.5f, 1e-3);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartCallback) {
  transform.setLocalPosition({1, 0, 0});
  int starts = 0;
  Tween t = Tweens::localMoveTo(transform, {3, 0, 0}, 0.5f)
                .setEase(Ease::Linear)
                .setDelay(0.5f)
                .onStart([&] { ++starts; });
  // One tick short of the 0.5 s delay. A waiting tween already counts as playing, but it has not
  // run its start callback or touched the value.
  frames(29);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(transform.localPosition().x, 1.0f);
  EXPECT_TRUE(t.isPlaying());
  // 45 ticks are the delay plus 0.25 s of a 0.5 s move from 1 to 3, hence 2.
  frames(16);  // 0.75 s: half way through
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(transform.localPosition().x, 2.0f, 1e-3);
  frames(16);
  EXPECT_EQ(transform.localPosition().x, 3.0f);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(t.isActive());
}

// One loop setting with the two positions it should produce. For a single loop the half-way value
// is not compared, because that tween ends before the moment of the check.
struct LoopCase {
  int loops;
  LoopType type;
  float expectedEnd;
  float atOneAndAHalfCycles;  // linear, 0 → 10, 0.5 s cycles
};

TEST_F(TweenTest, LoopsEndWhereTheirKindSays) {
  // A yoyo ends at 0 after an even number of cycles and at 10 after an odd one. Restart ends at 10
  // whatever the count. Incremental begins each cycle where the last one ended, so three cycles
  // reach 30, and one and a half reach 15.
  const LoopCase cases[] = {
      {1, LoopType::Yoyo, 10, 10},        {2, LoopType::Yoyo, 0, 5},
      {3, LoopType::Yoyo, 10, 5},         {4, LoopType::Yoyo, 0, 5},
      {2, LoopType::Restart, 10, 5},      {3, LoopType::Restart, 10, 5},
      {3, LoopType::Incremental, 30, 15},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type));
    transform.setLocalPosition({0, 0, 0});
    int completions = 0;
    Tween t = Tweens::localMoveAxisTo(transform, engine::Axis::X, 10, 0.5f)
                  .setEase(Ease::Linear)
                  .setLoops(c.loops, c.type)
                  .onComplete([&] { ++completions; });
    // A cycle is 30 ticks, so this is the middle of the second one.
    frames(45);
    if (c.loops > 1) {
      EXPECT_NEAR(transform.localPosition().x, c.atOneAndAHalfCycles, 1e-3);
    }
    // Brings the total to loops * 30 + 1 ticks. For three loops that is 46 more, 91 in all.
    frames(c.loops * 30 - 45 + 1);
    EXPECT_EQ(transform.localPosition().x, c.expectedEnd);
    // The completion callback belongs to the whole tween, so it runs once however many cycles
    // there are.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.isActive());
    // A failed expectation does not end the loop, so this keeps a tween that is still running from
    // disturbing the next case.
    Tweens::killAll();
    frames(1);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  bool completed = false;
  Tween t = Tweens::scaleTo(transform, 2.0f, 0.1f).setLoops(-1, LoopType::Yoyo).onComplete([&] {
    completed = true;
  });
  // A cycle is 6 ticks, so 603 ticks are 100.5 cycles. Counted from 0, the current one is cycle
  // 100, which is even and plays forward, so completing it ends on scale 2 and not on 1.
  frames(603);  // 10.05 s: half way through cycle 100
  EXPECT_TRUE(t.isActive());
  EXPECT_FALSE(completed);
  // Completing an endless tween finishes the cycle it is in (an even one: forward).
  t.complete();
  EXPECT_TRUE(completed);
  EXPECT_FALSE(t.isActive());
  EXPECT_EQ(transform.localScale(), Vector3(2.0f));
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueAndSkipsTheCallback) {
  int completions = 0;
  Tween t = Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] {
    ++completions;
  });
  frames(30);
  t.kill();
  // Keeps the exact value at the kill, so the later checks can ask for no change at all rather
  // than for a value near 5.
  float x = transform.localPosition().x;
  EXPECT_NEAR(x, 5.0f, 1e-3);
  EXPECT_FALSE(t.isActive());
  EXPECT_FALSE(t.isPlaying());
  frames(60);
  EXPECT_EQ(transform.localPosition().x, x);
  EXPECT_EQ(completions, 0);
  // Every operation on the dead handle is a harmless no-op.
  t.kill(true);
  t.play();
  t.restart();
  // The setters still return a handle that can be chained, but they store nothing. Adding 100
  // makes a wrongly kept callback stand out from the original one, which adds 1.
  t.setDelay(3).setEase(Ease::InBack).onComplete([&] { completions += 100; });
  // Gives play() and restart() above time to show an effect, if either had brought the tween back.
  frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(transform.localPosition().x, x);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsTheCallbackOnce) {
  int completions = 0;
  Tween t = Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).onComplete([&] { ++completions; });
  frames(10);
  // The value and the callback are both in place when this returns, with no tick needed.
  t.kill(true);
  EXPECT_EQ(transform.localPosition().x, 10.0f);
  EXPECT_EQ(completions, 1);
  // The tween ended with the first kill, so neither of these calls may run the callback again, nor
  // may the ticks that pass its natural end.
  t.kill(true);
  t.complete();
  frames(70);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillingItselfFromItsOwnUpdateCallbackIsSafe) {
  // Declared before the tween is made, because the callback captures this handle by reference. It
  // is assigned by the time the first tick runs the callback.
  Tween t;
  int updates = 0;
  t = Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).onUpdate([&] {
    // Ends the tween while the module is still in the middle of updating it. The count must stay
    // at 3 although 17 more ticks follow.
    if (++updates == 3) t.kill();
  });
  frames(20);
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumesFromThePausedPoint) {
  Tween t = Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).setEase(Ease::Linear);
  frames(15);
  t.pause();
  EXPECT_TRUE(t.isActive());
  EXPECT_FALSE(t.isPlaying());
  float x = transform.localPosition().x;
  // Twice the tween's length, so any time counted during the pause would have carried it to the
  // end.
  frames(120);
  EXPECT_EQ(transform.localPosition().x, x);
  t.play();
  EXPECT_TRUE(t.isPlaying());
  // 15 ticks before the pause and 15 after it make 30 played, half of the move.
  frames(15);
  EXPECT_NEAR(transform.localPosition().x, 5.0f, 1e-3);
  // The two toggles cancel out with no tick between them, so the tween goes on from 5 and needs
  // the remaining 30 ticks, plus one spare.
  t.togglePause();
  EXPECT_FALSE(t.isPlaying());
  t.togglePause();
  frames(31);
  EXPECT_EQ(transform.localPosition().x, 10.0f);
  EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, RestartAndRewindGoBackToTheStart) {
  transform.setLocalPosition({0, 0, 0});
  Tween t = Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).setEase(Ease::Linear);
  frames(30);
  // Writes the start value back at once and leaves the tween paused but alive, so that restart()
  // can still use the handle.
  t.rewind();
  EXPECT_EQ(transform.localPosition().x, 0.0f);
  EXPECT_FALSE(t.isPlaying());
  frames(30);
  EXPECT_EQ(transform.localPosition().x, 0.0f);
  t.restart();
  // Half of the move again, which shows that restart() counts from zero and does not add to the 30
  // ticks played before.
  frames(30);
  EXPECT_NEAR(transform.localPosition().x, 5.0f, 1e-3);
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweenSilently) {
  // One counter tells the callbacks apart: each update adds 1 and a completion adds 1000.
  int calls = 0;
  Tween t =
      Tweens::localMoveTo(transform, {10, 0, 0}, 1.0f).onUpdate([&] { ++calls; }).onComplete([&] {
        calls += 1000;
      });
  Tween paused = Tweens::scaleTo(transform, 3.0f, 1.0f).onComplete([&] { calls += 1000; });
  // A paused tween is not advanced, so it shows that a lost target is noticed even for tweens that
  // are not playing.
  paused.pause();
  frames(10);
  EXPECT_EQ(calls, 10);
  // The destroy is deferred to the end of the frame, so the tween still gets its update in tick 11
  // and stops after that.
  engine::destroy(object);
  frames(1);  // the destroy happens at the end of this frame
  EXPECT_EQ(calls, 11);
  frames(1);
  EXPECT_EQ(calls, 11);
  EXPECT_FALSE(t.isActive());
  EXPECT_FALSE(paused.isActive());
  // Completing is refused once the target is gone. Otherwise these calls would add 1000 and write
  // to a destroyed transform.
  t.kill(true);
  paused.complete();
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, AGetterSetterTweenStopsWithTheTargetItWasGiven) {
  engine::GameObject* holder = world.create("Holder");
  float value = 0;
  bool completed = false;
  // The getter and the setter work on a local float and do not touch the holder. It is passed only
  // to tie the tween's life to that object.
  Tween t = Tweens::floatTo(
                *holder, [&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f)
                .onComplete([&] { completed = true; });
  frames(10);
  float seen = value;
  EXPECT_GT(seen, 0.0f);
  engine::destroyImmediate(holder);
  // The tween had 50 ticks left, so this would have finished it if the lost holder had not stopped
  // it.
  frames(100);
  EXPECT_EQ(value, seen);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
  transform.setLocalPosition({2, 1, 0});
  // With setRelative the given vector is an offset: (2, 1, 0) plus (1, 0, -1) is (3, 1, -1).
  Tweens::localMoveTo(transform, {1, 0, -1}, 0.25f).setRelative();
  frames(16);
  EXPECT_EQ(transform.localPosition(), Vector3(3, 1, -1));
}

TEST_F(TweenTest, FromShowsTheGivenValueAtOnceAndEndsOnTheCurrentOne) {
  transform.setLocalScale(Vector3(1));
  // from() swaps the roles: the given 0 becomes the start and the current scale of 1 becomes the
  // end. It writes the start straight away, so the object is not seen at full size before the
  // first tick.
  Tween t = Tweens::scaleTo(transform, 0.0f, 0.5f).setEase(Ease::OutBack).from();
  EXPECT_EQ(transform.localScale(), Vector3(0));
  frames(31);
  EXPECT_EQ(transform.localScale(), Vector3(1));
  EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, KillTweensOfFindsTheTransformThroughItsObject) {
  engine::GameObject* other = world.create("Other");
  std::vector<std::string> done;
  Tweens::localMoveTo(transform, {1, 0, 0}, 1).onComplete([&] { done.push_back("move"); });
  Tweens::scaleTo(transform, 2.0f, 1).onComplete([&] { done.push_back("scale"); });
  Tween keep = Tweens::scaleTo(other->transform(), 2.0f, 1);
  EXPECT_TRUE(Tweens::isTweening(object));
  // The tweens were made on the transform, but the object finds them as well. Passing true
  // completes them, so both callbacks run, in the order the tweens were made, and the return value
  // counts those killed.
  EXPECT_EQ(Tweens::killTweensOf(object, true), 2);
  EXPECT_EQ(done, (std::vector<std::string>{"move", "scale"}));
  EXPECT_EQ(transform.localScale(), Vector3(2));
  EXPECT_FALSE(Tweens::isTweening(&transform));
  // A tween on another object must survive the call.
  EXPECT_TRUE(keep.isActive());
  EXPECT_EQ(Tweens::killTweensOf(&other->transform()), 1);
  EXPECT_FALSE(keep.isActive());
  // With nothing left to kill the count is 0, which is not an error.
  EXPECT_EQ(Tweens::killTweensOf(object), 0);
}

TEST_F(TweenTest, ScaledTweensFollowTheTimeScaleAndRealTimeOnesDoNot) {
  float scaled = 0, real = 0;
  Tweens::floatTo(
      Tweens::noTarget, [&] { return scaled; }, [&](const float& v) { scaled = v; }, 1, 0.5f)
      .setEase(Ease::Linear);
  Tweens::floatTo(
      Tweens::noTarget, [&] { return real; }, [&](const float& v) { real = v; }, 1, 0.5f)
      .setEase(Ease::Linear)
      .setIgnoreTimeScale();
  Time::setTimeScale(0.5f);
  // 30 ticks are 0.5 s of real time but only 0.25 s of game time, so one tween is finished and the
  // other is half way.
  frames(30);
  EXPECT_NEAR(scaled, 0.5f, 1e-3);
  EXPECT_NEAR(real, 1.0f, 1e-6);
  frames(31);
  EXPECT_EQ(scaled, 1.0f);
  Time::setTimeScale(0.0f);
  float before = scaled;
  frames(10);
  EXPECT_EQ(scaled, before);
}

TEST_F(TweenTest, CallbacksRunInOrderAndATweenMadeInOneStartsNextFrame) {
  std::vector<std::string> log;
  float v = 0;
  // A duration of two frames gives exactly two updates. The second one brings the tween to its
  // end, so the completion follows it within the same tick.
  Tweens::floatTo(
      Tweens::noTarget, [&] { return v; }, [&](const float& x) { v = x; }, 1, 2.0f / 60.0f)
      .onStart([&] { log.push_back("start"); })
      .onUpdate([&] { log.push_back("update"); })
      .onComplete([&] {
        log.push_back("complete");
        // Made while the module is updating its tweens, so even a wait of 0 seconds must hold
        // until the next tick.
        Tweens::delayedCall(Tweens::noTarget, 0, [&] { log.push_back("next"); });
      });
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "complete"}));
  frames(1);
  EXPECT_EQ(log.back(), "next");
}

TEST(TweenHandles, AHandleFromAnEarlierEngineNeverFindsALaterTween) {
  // Declared outside the block so that the handle outlives the engine that issued it. This test
  // and the next build their own worlds, since the fixture provides one with the module already
  // added.
  Tween old;
  {
    engine::test::TestWorld first;
    first.engine().addModule<engine::TweenModule>();
    old = Tweens::delayedCall(Tweens::noTarget, 5, [] {});
    EXPECT_TRUE(old.isActive());
  }
  engine::test::TestWorld second;
  second.engine().addModule<engine::TweenModule>();
  Tween fresh = Tweens::delayedCall(Tweens::noTarget, 5, [] {});
  // Makes sure the case is a real one: the slot number is the same in both engines, so it cannot
  // be what tells the two handles apart.
  EXPECT_EQ(fresh.id().slot, old.id().slot);
  EXPECT_TRUE(fresh.isActive());
  EXPECT_FALSE(old.isActive());
  // Acting on the old handle must not reach the new tween that now sits in the same slot.
  old.kill();
  EXPECT_TRUE(fresh.isActive());
}

TEST(TweenHandles, WithoutAModuleCallsReturnDeadHandles) {
  // No tween module is added to this world. The call must then hand back a handle that is not
  // active but can still be chained, as setEase shows below.
  engine::test::TestWorld world;
  engine::GameObject* o = world.create("O");
  Tween t = Tweens::scaleTo(o->transform(), 2.0f, 1.0f).setEase(Ease::Linear);
  EXPECT_FALSE(t.isActive());
  // Longer than the requested 1 s, so a tween that had been made after all would have changed the
  // scale.
  world.tick(70);
  EXPECT_EQ(o->transform().localScale(), Vector3(1));
  // A handle built by default refers to no tween and behaves like a dead one.
  EXPECT_FALSE(Tween().isActive());
}

}  // namespace
