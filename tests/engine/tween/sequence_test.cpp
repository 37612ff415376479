// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/tween/tween_fixture.hpp"
#include "tests/support/log_capture.hpp"

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::test::TweenFixture;

namespace {

// Adds a frame counter and a log to the fixture, so that a test can compare the order and the
// timing of callbacks in one list. Time has to be advanced with step() here, because frames()
// would leave the counter behind.
struct SequenceTest : TweenFixture {
  std::vector<std::string> log;
  // Records a name with the number of frames played so far.
  std::function<void()> mark(const std::string& name) {
    // The name is copied because the returned function outlives the argument. The frame is read
    // through this when the callback runs, not when it is made.
    return [this, name] { log.push_back(name + "@" + std::to_string(frame)); };
  }
  void step(int count) {
    for (int i = 0; i < count; ++i) {
      // Counted before the tick, so a callback that runs during the first tick is logged as frame
      // 1.
      ++frame;
      world.tick();
    }
  }
  int frame = 0;
};

TEST_F(SequenceTest, PartsAndCallbacksRunInTimeOrder) {
  float value = 0;
  Sequence s = Tweens::sequence();
  // The move fills 0 to 0.5 s and the inserted float 0.25 to 0.75 s. Appending goes after the
  // latest end so far, so the interval runs from 0.75 to 1 s and "last" falls at 1 s. Inserting
  // "early" at 0.1 s moves nothing else.
  s.append(Tweens::localMoveTo(transform, {1, 0, 0}, 0.5f).onComplete(mark("move done")))
      .appendCallback(mark("after move"))
      .insert(0.25f, Tweens::floatTo(
                         Tweens::noTarget, [&] { return value; },
                         [&](const float& v) { value = v; }, 1, 0.5f)
                         .onStart(mark("float start"))
                         .onComplete(mark("float done")))
      .insertCallback(0.1f, mark("early"))
      .appendInterval(0.25f)
      .appendCallback(mark("last"));
  s.onComplete(mark("sequence done"));
  EXPECT_FLOAT_EQ(s.duration(), 1.0f);
  // Ten ticks more than needed, so a callback run twice would show in the log. Where times are
  // equal, a part's own completion comes before the callback placed after it, and the last
  // callback comes before the sequence's completion.
  step(70);
  // 0.1 s is frame 6, 0.25 s frame 15, 0.5 s frame 30, 0.75 s frame 45, 1 s frame 60.
  EXPECT_EQ(log,
            (std::vector<std::string>{"early@6", "float start@15", "move done@30", "after move@30",
                                      "float done@45", "last@60", "sequence done@60"}));
  EXPECT_EQ(transform.localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(value, 1.0f);
  EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, ALaterPartStartsFromWhereTheEarlierOneLeftIt) {
  transform.setLocalPosition({0, 0, 0});
  Sequence s = Tweens::sequence()
                   .append(Tweens::localMoveTo(transform, {2, 0, 0}, 0.5f).setEase(Ease::Linear))
                   .append(Tweens::localMoveTo(transform, {2, 4, 0}, 0.5f).setEase(Ease::Linear));
  // 0.75 s is half way through the second move. Had that move taken its start when it was made, at
  // x 0, x would now be 1 instead of 2.
  step(45);
  EXPECT_NEAR(transform.localPosition().x, 2, 1e-5);
  EXPECT_NEAR(transform.localPosition().y, 2, 1e-3);
  // Makes 61 ticks for 1 s of parts, one spare for rounding.
  step(16);
  EXPECT_EQ(transform.localPosition(), Vector3(2, 4, 0));
  EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, JoinStartsWithThePreviousPart) {
  transform.setLocalPosition({0, 0, 0});
  Tweens::sequence()
      .append(Tweens::localMoveAxisTo(transform, engine::Axis::X, 3, 0.5f).setEase(Ease::Linear))
      .join(Tweens::scaleTo(transform, 2.0f, 0.5f).setEase(Ease::Linear))
      .append(Tweens::localMoveAxisTo(transform, engine::Axis::Y, 3, 0.5f).setEase(Ease::Linear));
  // 0.25 s is half of the first pair, so x is half of 3 and the scale is half way from 1 to 2. The
  // y move was appended after both, so it has not begun.
  step(15);
  EXPECT_NEAR(transform.localPosition().x, 1.5f, 1e-3);
  EXPECT_NEAR(transform.localScale().x, 1.5f, 1e-3);
  EXPECT_EQ(transform.localPosition().y, 0.0f);
}

TEST_F(SequenceTest, RestartLoopsBeginEveryCycleFromTheFirstPartsStart) {
  // A block going up and down with pauses, the start delay part of every cycle.
  transform.setLocalPosition({0, 1, 0});
  int cycles = 0;
  // prependInterval shifts the parts already laid out, giving a pause to 0.5 s, up until 1 s, a
  // pause to 1.25 s, down until 1.75 s and a pause to 2 s. The counter is inserted after that
  // shift, so it stays at time 0 and runs as each cycle begins.
  Sequence s = Tweens::sequence()
                   .append(Tweens::localMoveTo(transform, {0, 3, 0}, 0.5f).setEase(Ease::Linear))
                   .appendInterval(0.25f)
                   .append(Tweens::localMoveTo(transform, {0, 1, 0}, 0.5f).setEase(Ease::Linear))
                   .appendInterval(0.25f)
                   .prependInterval(0.5f)
                   .insertCallback(0, [&] { ++cycles; });
  s.setLoops(-1, LoopType::Restart);
  EXPECT_FLOAT_EQ(s.duration(), 2.0f);
  step(1);
  EXPECT_EQ(cycles, 1);
  step(29);  // 0.5 s: the end of the leading pause
  EXPECT_NEAR(transform.localPosition().y, 1, 1e-4);
  // 45 ticks are 0.75 s: 0.25 s into the rise from 1 to 3, so y is 2.
  step(15);
  EXPECT_NEAR(transform.localPosition().y, 2, 1e-3);
  // Third cycle, a quarter into its first move (2 cycles + 0.5 s pause + 0.125 s).
  step(233);  // 4.625 s in all
  // The callback at time 0 has run at 0, 2 and 4 s.
  EXPECT_EQ(cycles, 3);
  EXPECT_TRUE(s.isActive());
  float y = transform.localPosition().y;
  EXPECT_GT(y, 1.0f);
  EXPECT_LT(y, 2.0f);
}

TEST_F(SequenceTest, YoyoSequencesComeBackToTheStart) {
  transform.setLocalPosition({0, 0, 0});
  Sequence s =
      Tweens::sequence()
          .append(
              Tweens::localMoveAxisTo(transform, engine::Axis::X, 1, 0.25f).setEase(Ease::Linear))
          .append(
              Tweens::localMoveAxisTo(transform, engine::Axis::Y, 1, 0.25f).setEase(Ease::Linear));
  // The second cycle plays the whole layout backward, so its parts run in reverse order as well as
  // in reverse direction.
  s.setLoops(2, LoopType::Yoyo);
  // One cycle is 0.5 s, so 30 ticks stop at the turning point with both moves finished.
  step(30);
  EXPECT_NEAR(transform.localPosition().x, 1, 1e-5);
  EXPECT_NEAR(transform.localPosition().y, 1, 1e-5);
  step(15);  // back through the second part first
  EXPECT_NEAR(transform.localPosition().x, 1, 1e-5);
  EXPECT_NEAR(transform.localPosition().y, 0, 1e-3);
  // Undoes the x move, with one spare tick. The end is compared exactly, so playing backward must
  // restore the start values themselves.
  step(16);
  EXPECT_EQ(transform.localPosition(), Vector3(0, 0, 0));
  EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, OwnDelayAndCompletion) {
  bool done = false;
  float v = 0;
  Sequence s = Tweens::sequence().append(Tweens::floatTo(
      Tweens::noTarget, [&] { return v; }, [&](const float& x) { v = x; }, 1, 0.25f));
  // The delay comes before the sequence's own time: 0.5 s of waiting and 0.25 s of float make 45
  // ticks. The first check is at 29, just before the float begins, and the second at 46.
  s.setDelay(0.5f).onComplete([&] { done = true; });
  step(29);
  EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(done);
  step(17);
  EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(done);
}

TEST_F(SequenceTest, ALongFrameRunsEveryCallbackItPasses) {
  int calls = 0;
  // A cycle lasts 0.2 s with its callback in the middle, so five loops call at 0.1, 0.3, 0.5, 0.7
  // and 0.9 s. Frames ending at 0.3, 0.6 and 1.2 s have therefore passed 2, 3 and 5 of them, and
  // the sequence is over at 1 s.
  Sequence s =
      Tweens::sequence().appendInterval(0.1f).appendCallback([&] { ++calls; }).appendInterval(0.1f);
  s.setLoops(5);
  world.tick(1, 0.3);  // one frame of 0.3 s, under the maximum frame time
  EXPECT_EQ(calls, 2);
  world.tick(1, 0.3);
  EXPECT_EQ(calls, 3);
  world.tick(2, 0.3);
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, KillStopsEveryPartAndTheirHandles) {
  // The handle is kept to show that it goes on reporting the part's state after the sequence has
  // taken it in.
  Tween part = Tweens::localMoveTo(transform, {5, 0, 0}, 1.0f);
  bool called = false;
  Sequence s = Tweens::sequence().append(part).appendCallback([&] { called = true; });
  step(10);
  EXPECT_TRUE(part.isActive());
  EXPECT_TRUE(part.isPlaying());
  s.kill();
  EXPECT_FALSE(part.isActive());
  Vector3 p = transform.localPosition();
  // Enough ticks to pass the original end at 60, so a part still running would have moved the
  // transform and reached the callback.
  step(70);
  EXPECT_EQ(transform.localPosition(), p);
  EXPECT_FALSE(called);
}

TEST_F(SequenceTest, KillWithCompletionRunsTheRemainingCallbacks) {
  std::vector<std::string> seen;
  Sequence s = Tweens::sequence()
                   .append(Tweens::localMoveTo(transform, {5, 0, 0}, 1.0f))
                   .appendCallback([&] { seen.push_back("callback"); });
  s.onComplete([&] { seen.push_back("complete"); });
  step(5);
  // Completing jumps the move to its end, then runs the callbacks not yet reached in layout order,
  // with the sequence's own completion last.
  s.kill(true);
  EXPECT_EQ(transform.localPosition(), Vector3(5, 0, 0));
  EXPECT_EQ(seen, (std::vector<std::string>{"callback", "complete"}));
}

TEST_F(SequenceTest, ADestroyedTargetInsideStopsTheWholeSequenceSilently) {
  engine::GameObject* other = world.create("Other");
  bool called = false;
  Sequence s = Tweens::sequence()
                   .append(Tweens::scaleTo(other->transform(), 2.0f, 0.5f))
                   .appendCallback([&] { called = true; })
                   .setLoops(-1);
  // Lets the scale tween start first, so the target disappears while the part is in use and not
  // before.
  step(5);
  engine::destroyImmediate(other);
  // With endless loops the sequence could not end by itself, so being inactive afterwards can only
  // come from the lost target.
  step(60);
  EXPECT_FALSE(s.isActive());
  EXPECT_FALSE(called);
}

TEST_F(SequenceTest, MisuseIsRefusedWithAMessage) {
  engine::test::LogCapture capture;
  Tween a = Tweens::scaleTo(transform, 2.0f, 0.5f);
  Sequence s = Tweens::sequence().append(a);
  // The refused part leaves this sequence empty, with duration 0, while the first sequence keeps
  // it.
  Sequence other = Tweens::sequence().append(a);  // already in a sequence
  EXPECT_TRUE(capture.contains("one sequence"));
  EXPECT_FLOAT_EQ(other.duration(), 0.0f);

  a.pause();  // a part is controlled through its sequence
  EXPECT_TRUE(capture.contains("inside a sequence"));
  EXPECT_TRUE(a.isPlaying());

  // One tick starts the sequence, and from then on appending is refused. Before it, the same call
  // would have been accepted.
  step(1);
  // Clears the messages already captured, so that an earlier one cannot satisfy the next check.
  capture.clear();
  s.append(Tweens::scaleTo(transform, 1.0f, 0.5f));  // the layout is fixed once playing
  EXPECT_TRUE(capture.contains("already started"));
  EXPECT_FLOAT_EQ(s.duration(), 0.5f);

  // Killing the call before it is appended gives a handle that no longer refers to a live tween.
  Tween dead = Tweens::delayedCall(Tweens::noTarget, 0, [] {});
  dead.kill();
  capture.clear();
  Tweens::sequence().append(dead);
  EXPECT_TRUE(capture.contains("killed or finished"));
}

TEST_F(SequenceTest, PausedSequencesHoldAndResume) {
  transform.setLocalPosition({0, 0, 0});
  Sequence s = Tweens::sequence().append(
      Tweens::localMoveAxisTo(transform, engine::Axis::X, 1, 1.0f).setEase(Ease::Linear));
  s.setLoops(-1);
  step(30);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  step(60);
  EXPECT_NEAR(transform.localPosition().x, 0.5f, 1e-3);
  s.play();
  // The 60 paused ticks do not count. 30 played before and 15 after make 0.75 s of a 1 s linear
  // move.
  step(15);
  EXPECT_NEAR(transform.localPosition().x, 0.75f, 1e-3);
}

}  // namespace
