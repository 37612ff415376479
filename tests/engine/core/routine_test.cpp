// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "engine/core/object_pool.hpp"
#include "engine/core/time.hpp"
#include "tests/support/allocation_count.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::Component;
using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;
using engine::test::TestWorld;

namespace {

// Runs coroutine routines against a test world and checks when each part of a body executes. A
// test starts a routine on a component, advances frames with world.tick(), then compares the
// strings the body pushed with the expected order. The coroutines take their vectors and flags by
// reference, so those must outlive every resume. Handles show whether a routine still runs, and
// the engine's routine count shows whether anything was left behind. Host adds nothing of its own:
// it is merely something to start routines on.
class Host : public Component {};

// Members initialise in declaration order, and each needs the one before: the world creates the
// object, and the object receives the component. Reordering them would use an unconstructed world.
struct RoutineTest : ::testing::Test {
  TestWorld world;
  GameObject* object = world.create("Host");
  Host& host = object->addComponent<Host>();
  std::vector<std::string> steps;
};

// Suspends once per step, so "end" is pushed by the resume after the last step. With count 2 that
// gives step0 at the start, step1 in the first tick and "end" in the second.
Routine frames(std::vector<std::string>& steps, int count) {
  for (int i = 0; i < count; ++i) {
    steps.push_back("step" + std::to_string(i));
    co_await engine::nextFrame();
  }
  steps.push_back("end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartAndTheRestOncePerFrame) {
  RoutineHandle h = host.startRoutine(frames(steps, 2));
  EXPECT_EQ(steps, (std::vector<std::string>{"step0"}));
  EXPECT_TRUE(h.isRunning());
  world.tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"step0", "step1"}));
  world.tick();
  EXPECT_EQ(steps.back(), "end");
  EXPECT_FALSE(h.isRunning());
}

TEST_F(RoutineTest, RoutineStartedDuringFrameWaitsForTheNextFrame) {
  world.tick();
  host.startRoutine(frames(steps, 1));
  // The start itself ran step0 and stopped at the await; nothing more may happen until another
  // tick.
  EXPECT_EQ(steps.size(), 1u);
  world.tick();
  EXPECT_EQ(steps.back(), "end");
}

Routine wait(std::vector<std::string>& steps, double s, bool real) {
  if (real) {
    co_await engine::realSeconds(s);
  } else {
    co_await engine::seconds(s);
  }
  steps.push_back("done");
}

struct TimedCase {
  const char* name;
  bool real;
  float timeScale;
  int framesBefore;  // still waiting after this many frames
  int framesAfter;   // done after this many
};

// Each case waits one second. At scale 1 it is pending after 59 frames and done by 61, so a tick
// is about 1/60 s; the spare frame on either side absorbs rounding. At 0.5 game time needs about
// 120 frames, while real time still needs about 60, even at scale 0.
TEST_F(RoutineTest, GameTimeWaitsStretchWithTimeScaleRealTimeWaitsDoNot) {
  const TimedCase cases[] = {
      {"game 1x", false, 1.0f, 59, 61},
      {"game 0.5x", false, 0.5f, 119, 121},
      {"real 0.5x", true, 0.5f, 59, 61},
      {"real 0x", true, 0.0f, 59, 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    steps.clear();
    // The scale is global state. The checks below are EXPECTs, which carry on after a failure, so
    // the reset at the end of the loop body is still reached.
    engine::Time::setTimeScale(c.timeScale);
    host.startRoutine(wait(steps, 1.0, c.real));
    world.tick(c.framesBefore);
    EXPECT_TRUE(steps.empty());
    // Ticks only the remainder, since the earlier frames already count: 61 - 59 gives two more.
    world.tick(c.framesAfter - c.framesBefore);
    EXPECT_EQ(steps, (std::vector<std::string>{"done"}));
    engine::Time::setTimeScale(1.0f);
  }
}

TEST_F(RoutineTest, DeactivatingOrDisablingOrDestroyingStopsRoutines) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // Every way gets its own object, because the last one destroys it.
    GameObject* o = world.create("Owner");
    Host& h = o->addComponent<Host>();
    std::vector<std::string> s;
    RoutineHandle r = h.startRoutine(frames(s, 5));
    world.tick();
    if (way == 0) o->setActive(false);
    if (way == 1) h.setEnabled(false);
    // Destruction is deferred, so the routine gets one more step in the next tick: step0, step1
    // and step2 make 3. The other two ways stop it at once and leave 2.
    if (way == 2) engine::destroy(o);
    world.tick(10);
    EXPECT_FALSE(r.isRunning());
    EXPECT_EQ(s.size(), way == 2 ? 3u : 2u) << "destroy takes effect at the end of the frame";
    // After way 2 the object and its component are gone, so neither pointer nor reference may be
    // used.
    if (way < 2) {
      // Switching back on does not resume a stopped routine.
      o->setActive(true);
      h.setEnabled(true);
      world.tick(3);
      EXPECT_EQ(s.size(), 2u);
    }
  }
}

TEST_F(RoutineTest, StartingOnInactiveComponentFailsWithWarning) {
  engine::test::LogCapture log;
  object->setActive(false);
  RoutineHandle h = host.startRoutine(frames(steps, 1));
  // The handle is empty and not even step0 was pushed. Calling frames() therefore only creates the
  // coroutine; its body waits for startRoutine to accept it.
  EXPECT_FALSE(h);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(log.problems().size(), 1u);
}

Routine child(std::vector<std::string>& steps) {
  steps.push_back("child start");
  co_await engine::nextFrame();
  steps.push_back("child end");
}

// Awaiting the child runs its first step immediately. The start records "parent start" and "child
// start", the first tick "child end" and "parent after child", the second "parent end".
Routine parent(std::vector<std::string>& steps) {
  steps.push_back("parent start");
  co_await child(steps);
  steps.push_back("parent after child");
  co_await engine::nextFrame();
  steps.push_back("parent end");
}

TEST_F(RoutineTest, AwaitingNestedRoutineContinuesInTheFrameTheChildEnds) {
  host.startRoutine(parent(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start"}));
  world.tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start", "child end",
                                             "parent after child"}));
  world.tick();
  EXPECT_EQ(steps.back(), "parent end");
}

TEST_F(RoutineTest, StoppingParentStopsNestedChild) {
  RoutineHandle h = host.startRoutine(parent(steps));
  // The stop arrives while the parent is suspended inside the child's await, so both have to go. A
  // child left behind would push "child end" in the ticks that follow.
  host.stopRoutine(h);
  world.tick(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start"}));
  EXPECT_EQ(world.engine().routines().count(), 0u);
}

// The handle is taken by value, so the coroutine keeps its own copy while suspended.
Routine awaitHandle(std::vector<std::string>& steps, RoutineHandle other) {
  co_await other;
  steps.push_back("other finished");
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
  std::vector<std::string> otherSteps;
  RoutineHandle other = host.startRoutine(frames(otherSteps, 3));
  host.startRoutine(awaitHandle(steps, other));
  // The other routine records step1 and step2 in these ticks and ends in the third. Checking after
  // two and after four frames leaves open whether the awaiter resumes in that same frame or the
  // next.
  world.tick(2);
  EXPECT_TRUE(steps.empty());
  world.tick(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"other finished"}));
}

Routine untilFlag(std::vector<std::string>& steps, bool& flag) {
  // The lambda captures by reference, so each check reads the caller's current flag, not its value
  // at the start.
  co_await engine::until([&] { return flag; });
  steps.push_back("flag");
}

TEST_F(RoutineTest, UntilResumesOnTheFirstFrameThePredicateHolds) {
  bool flag = false;
  host.startRoutine(untilFlag(steps, flag));
  world.tick(5);
  EXPECT_TRUE(steps.empty());
  flag = true;
  world.tick();
  EXPECT_EQ(steps.size(), 1u);
  // Already true: no suspension at all.
  host.startRoutine(untilFlag(steps, flag));
  EXPECT_EQ(steps.size(), 2u);
}

Routine throwing() {
  // Suspending first makes the exception surface during a tick, not inside startRoutine.
  co_await engine::nextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndIsLogged) {
  engine::test::LogCapture log;
  RoutineHandle h = host.startRoutine(throwing());
  world.tick(2);
  EXPECT_FALSE(h.isRunning());
  EXPECT_TRUE(log.contains("boom"));
}

// Chooses whether the failure happens while the awaiter is still entering its co_await or a frame
// later, on a resume.
Routine failing(bool atOnce) {
  if (!atOnce) co_await engine::nextFrame();
  throw std::runtime_error("the child broke");
}

Routine awaitsChild(bool atOnce, std::vector<std::string>& steps) {
  try {
    co_await failing(atOnce);
    // Reached only if the child's exception got lost; the exact comparison in the test would then
    // fail.
    steps.push_back("went on");
  } catch (const std::runtime_error& e) {
    steps.push_back(std::string("caught: ") + e.what());
  }
}

Routine awaitsHandle(RoutineHandle target, std::vector<std::string>& steps) {
  try {
    co_await target;
    steps.push_back("went on");
  } catch (const std::runtime_error& e) {
    steps.push_back(std::string("caught: ") + e.what());
  }
}

TEST_F(RoutineTest, AFailedAwaitedRoutineFailsItsAwaiter) {
  struct Case {
    const char* name;
    bool atOnce;    // the child fails in its first step, inside the co_await
    bool byHandle;  // awaited through the handle of a routine started elsewhere
  };
  for (Case c : {Case{"nested, first step", true, false}, Case{"nested, later", false, false},
                 Case{"by handle", false, true}}) {
    SCOPED_TRACE(c.name);
    steps.clear();
    // A fresh capture per case keeps one case's log lines out of the next one's check.
    engine::test::LogCapture log;
    if (c.byHandle) {
      // The target suspends before throwing, so it is still running when the second routine begins
      // to await its handle.
      RoutineHandle target = host.startRoutine(failing(false));
      host.startRoutine(awaitsHandle(target, steps));
    } else {
      host.startRoutine(awaitsChild(c.atOnce, steps));
    }
    world.tick(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"caught: the child broke"}));
    EXPECT_TRUE(log.problems().empty()) << "handled by the awaiter, so nothing to report";
    EXPECT_EQ(world.engine().routines().count(), 0u);
  }
}

Routine awaitsWithoutCatching(std::vector<std::string>& steps) {
  co_await failing(false);
  steps.push_back("went on");
}

TEST_F(RoutineTest, AFailureNobodyCatchesEndsTheWholeChainAndIsLoggedOnce) {
  engine::test::LogCapture log;
  RoutineHandle outer = host.startRoutine(awaitsWithoutCatching(steps));
  world.tick(3);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(outer.isRunning());
  // Two routines end here, but the exception is one event: the child must not report it as well as
  // the outer routine.
  ASSERT_EQ(log.problems().size(), 1u) << ::testing::PrintToString(log.problems());
  EXPECT_TRUE(log.contains("the child broke"));
}

Routine stopsItsOwner(GameObject* o, std::vector<std::string>& steps) {
  steps.push_back("before");
  // This stops the routine while its own body is executing, so the coroutine frame has to stay
  // alive until the body next suspends.
  o->setActive(false);
  steps.push_back("after");  // the current step completes; the next never comes
  co_await engine::nextFrame();
  steps.push_back("never");
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
  host.startRoutine(stopsItsOwner(object, steps));
  world.tick(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(world.engine().routines().count(), 0u);
}

// A level starts routines all through its run (an effect waiting for its particles, a batch
// of hoops, a finish): once the first ones have ended, their frames, states and waits come
// back from what those gave back.
Routine waitUntil(int& ticks, int until) {
  // The predicate counts its own evaluations through the reference, and all waiters sharing the
  // counter advance it together.
  co_await engine::until([&ticks, until, pad = std::array<double, 6>{}] {
    (void)pad;  // a capture larger than std::function held in place
    return ++ticks >= until;
  });
}

TEST_F(RoutineTest, RoutinesStartedAndEndedOverAndOverAllocateNothingOnceTheFirstHaveEnded) {
  if (!engine::detail::poolIsKept()) GTEST_SKIP() << "every block goes to the heap here";
  int ticks = 0;
  // One round mixes eight waits that cannot finish, as the counter stays far below 1000000, with
  // eight routines that end in the second tick. Both ways of ending, completion and
  // stopAllRoutines, thus have to give their blocks back.
  auto round = [&] {
    for (int i = 0; i < 8; ++i) host.startRoutine(waitUntil(ticks, 1000000));
    for (int i = 0; i < 8; ++i) host.startRoutine(frames(steps, 2));
    for (int i = 0; i < 3; ++i) world.tick();
    host.stopAllRoutines();
    world.tick();
    // clear() keeps the vector's capacity, so recording steps needs no new storage in later
    // rounds.
    steps.clear();
  };
  // The warm-up rounds let the pools and vectors grow to their working size; only the rounds after
  // the counter is read must be free of allocations.
  round();
  round();
  const long long before = engine::test::gAllocations.load();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(engine::test::gAllocations.load() - before, 0);
}

}  // namespace
