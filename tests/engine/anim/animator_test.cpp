// SPDX-License-Identifier: MIT
#include "engine/anim/animator.hpp"

#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

using test::AnimFiles;
using test::LogCapture;
using test::Rig;
using test::TestWorld;
using test::zDegrees;

// Arm.L poses: rest (0), "up" (90 about Z), "down" (-60), and a one-second sweep 0 → 90.
constexpr const char* kClips = R"({"clips":[
  {"name":"idle","length":1,"bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,0]]}}},
  {"name":"up","length":1,"bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,90]]}}},
  {"name":"down","length":1,"bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,-60]]}}},
  {"name":"sweep","length":1,"loop":false,
   "bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,0],[1,0,0,90]]},
            "Hips":{"offset":[[0,0,0,0],[1,0,0.5,0]]}}}
]})";

// Idle plays the "up" clip, so a default state that really runs shows 90 and cannot be mistaken
// for the rest pose at 0. The transitions all have a duration of 0, so a test sees the new state
// and its pose on the tick that fires them. Fades are started by the tests themselves. Hurt does
// not loop and Empty has no clip, which serves the tests of re-entry and of the rest pose.
constexpr const char* kController = R"({
  "name": "Test",
  "clipFiles": ["clips.json"],
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Running", "type": "bool"},
    {"name": "Count", "type": "int", "default": 2},
    {"name": "Pace", "type": "float", "default": 1.5},
    {"name": "Hit", "type": "trigger"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "up"},
    {"name": "Up", "clip": "up"},
    {"name": "Down", "clip": "down"},
    {"name": "Sweep", "clip": "sweep"},
    {"name": "Paced", "clip": "sweep", "speedParameter": "Pace"},
    {"name": "Hurt", "clip": "down", "loop": false},
    {"name": "Empty"}
  ],
  "transitions": [
    {"from": "any", "to": "Hurt", "conditions": [{"parameter": "Hit"}], "duration": 0},
    {"from": "Idle", "to": "Down", "conditions": [{"parameter": "Go"}], "duration": 0},
    {"from": "Down", "to": "Up", "conditions": [
       {"parameter": "Running", "mode": "true"},
       {"parameter": "Count", "mode": "greater", "value": 3}], "duration": 0},
    {"from": "Sweep", "to": "Down", "exitTime": 1, "duration": 0},
    {"from": "Up", "to": "Down", "exitTime": 0.5, "conditions": [{"parameter": "Running", "mode": "false"}],
     "duration": 0}
  ]
})";

// Writes the shared clips and controller before each test. The rig is made on first use, so a test
// that builds its own rigs never has this one in its world. Members are destroyed in reverse
// order: first the rig's handle, then the world, and last the scratch folder.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.write("clips.json", kClips);
    files.write("test.controller.json", kController);
  }
  Rig& rig() {
    if (!_rig) {
      _rig = std::make_unique<Rig>();
      EXPECT_TRUE(_rig->animator->setControllerPath("test.controller.json"));
    }
    return *_rig;
  }
  // Reads the arm's local rotation, which is the pose the animator last wrote or a test set by
  // hand.
  float armZ() { return zDegrees(rig().arm->localRotation()); }

  AnimFiles files;
  TestWorld world;

 private:
  std::unique_ptr<Rig> _rig;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndWritesItsPose) {
  Animator& a = *rig().animator;
  world.tick();
  EXPECT_EQ(a.currentStateInfo().name, "Idle");
  EXPECT_NEAR(armZ(), 90, 0.01f);
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsConsumed) {
  Animator& a = *rig().animator;
  world.tick();
  a.setTrigger("Go");
  // A trigger can be read like a bool, which lets the test see whether it was used up.
  EXPECT_TRUE(a.getBool("Go"));
  world.tick();
  EXPECT_EQ(a.currentStateInfo().name, "Down");
  EXPECT_FALSE(a.getBool("Go"));
  EXPECT_NEAR(armZ(), -60, 0.01f);
  // An unconsumed trigger stays set until something uses it or it is reset.
  a.setTrigger("Go");
  // Down has no transition that asks for "Go", so five ticks leave the trigger set.
  world.tick(5);
  EXPECT_TRUE(a.getBool("Go"));
  a.resetTrigger("Go");
  EXPECT_FALSE(a.getBool("Go"));
}

TEST_F(AnimatorTest, ABoolTransitionNeedsAllItsConditions) {
  Animator& a = *rig().animator;
  a.play("Down");
  struct Step {
    bool running;
    int count;
    const char* expected;
  } steps[] = {{true, 3, "Down"}, {false, 9, "Down"}, {true, 4, "Up"}};
  for (const auto& s : steps) {
    a.setBool("Running", s.running);
    a.setInteger("Count", s.count);
    world.tick();
    EXPECT_EQ(a.currentStateInfo().name, s.expected) << s.running << " " << s.count;
  }
}

TEST_F(AnimatorTest, ACrossFadeBlendsThenSettlesOnTheTarget) {
  Animator& a = *rig().animator;
  a.play("Up");
  world.tick();
  a.crossFadeInFixedTime("Down", 0.5f);
  EXPECT_TRUE(a.isInTransition());
  EXPECT_EQ(a.nextStateInfo().name, "Down");
  world.run(0.25);
  // Half-way between +90 and -60 about Z.
  EXPECT_NEAR(armZ(), 15, 0.5f);
  // Until the fade ends, the state being left is still the current one and the target is the next
  // one.
  EXPECT_EQ(a.currentStateInfo().name, "Up");
  // 0.55 seconds have now passed, more than the fade's 0.5.
  world.run(0.3);
  EXPECT_FALSE(a.isInTransition());
  EXPECT_EQ(a.currentStateInfo().name, "Down");
  EXPECT_NEAR(armZ(), -60, 0.01f);
}

TEST_F(AnimatorTest, ANormalisedCrossFadeLastsAShareOfTheStateBeingLeft) {
  Animator& a = *rig().animator;
  a.play("Up");  // one second long
  world.tick();
  // A quarter of Up's one second is a fade of 0.25 seconds: still running after 0.2, over after
  // 0.3.
  a.crossFade("Down", 0.25f);
  world.run(0.2);
  EXPECT_TRUE(a.isInTransition());
  world.run(0.1);
  EXPECT_FALSE(a.isInTransition());
}

TEST_F(AnimatorTest, AnInterruptedFadeStartsFromThePoseReached) {
  Animator& a = *rig().animator;
  a.play("Up");
  world.tick();
  a.crossFadeInFixedTime("Down", 1.0f);
  world.run(0.5);
  // Half-way through the first fade the arm is near 15 degrees, far from both 90 and -60. A new
  // fade that started from either end would show as a jump.
  float before = armZ();
  a.crossFadeInFixedTime("Idle", 1.0f);
  world.tick();
  // No jump back to either end: the arm is still near where the first fade left it.
  EXPECT_NEAR(armZ(), before, 3.0f);
  // This passes the second fade's full second, so only Idle's pose of 90 is left.
  world.run(1.1);
  EXPECT_EQ(a.currentStateInfo().name, "Idle");
  EXPECT_NEAR(armZ(), 90, 0.01f);
}

TEST_F(AnimatorTest, PlayJumpsAtOnce) {
  Animator& a = *rig().animator;
  world.tick(10);
  // The last argument is the start time as a share of the clip. The state is read back without a
  // tick, so the jump has to happen inside the call.
  a.play("Sweep", 0, 0.5f);
  AnimatorStateInfo info = a.currentStateInfo();
  EXPECT_EQ(info.name, "Sweep");
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);
  EXPECT_FALSE(a.isInTransition());
  // Playing the state that is already current starts it again from 0.
  a.play("Sweep");
  EXPECT_FLOAT_EQ(a.currentStateInfo().normalizedTime, 0.0f);
  world.tick();
  // A tick is 1/60 of a second and the sweep turns 90 degrees a second, so the arm stands at 1.5
  // degrees. The hips' offset is added to their rest height of 1.
  EXPECT_NEAR(armZ(), 90.0f / 60, 0.05f);
  EXPECT_NEAR(rig().hips->localPosition().y, 1.0f + 0.5f / 60, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeTransitionsFireWhenTheClipHasPlayed) {
  Animator& a = *rig().animator;
  a.play("Sweep");
  world.run(0.9);
  EXPECT_EQ(a.currentStateInfo().name, "Sweep");
  // The total is now 1.05 seconds, past the exit time of 1, which is the end of this one-second
  // clip.
  world.run(0.15);
  EXPECT_EQ(a.currentStateInfo().name, "Down");
}

TEST_F(AnimatorTest, ALoopingExitTimeWaitsForTheNextCycleWhenTheConditionComesLate) {
  Animator& a = *rig().animator;
  // While Running is true, the transition from Up to Down is held back by its condition. Count
  // keeps its default of 2, so the transition from Down back to Up cannot fire either.
  a.setBool("Running", true);
  a.play("Up");
  world.run(0.7);  // past the exit time of this cycle
  a.setBool("Running", false);
  // The exit time of 0.5 is already behind, yet the transition fires as soon as its condition
  // holds. The exit time is a point to have passed, not a moment to hit.
  world.tick();
  EXPECT_EQ(a.currentStateInfo().name, "Down") << "still inside the window of the first cycle";

  a.play("Up");
  a.setBool("Running", true);
  world.run(0.2);
  // This time the condition comes first, at 0.2. Up must still be playing at 0.4 and be left by
  // 0.55, once the exit time has passed.
  a.setBool("Running", false);
  world.run(0.2);
  EXPECT_EQ(a.currentStateInfo().name, "Up");
  world.run(0.15);
  EXPECT_EQ(a.currentStateInfo().name, "Down");
}

TEST_F(AnimatorTest, AnyStateTransitionsInterruptButDoNotReenterByDefault) {
  Animator& a = *rig().animator;
  a.play("Sweep");
  world.tick();
  a.setTrigger("Hit");
  world.tick();
  EXPECT_EQ(a.currentStateInfo().name, "Hurt");
  world.run(0.5);
  a.setTrigger("Hit");
  // "any" also covers Hurt itself, but a transition into the state already playing does not fire
  // here. Starting again would put the normalized time near 0; instead it is past 0.5.
  world.tick();
  EXPECT_EQ(a.currentStateInfo().name, "Hurt");
  EXPECT_GT(a.currentStateInfo().normalizedTime, 0.4f) << "re-entered itself";
  EXPECT_TRUE(a.getBool("Hit")) << "a transition that did not fire consumed its trigger";
}

TEST_F(AnimatorTest, ASpeedParameterAndTheAnimatorSpeedScaleTime) {
  Animator& a = *rig().animator;
  a.play("Paced");
  world.run(0.2);
  // The default pace of 1.5 over 0.2 seconds gives 0.3 of the one-second clip.
  EXPECT_NEAR(a.currentStateInfo().normalizedTime, 0.3f, 1e-3f);
  a.setFloat("Pace", 1.0f);
  a.setSpeed(0.5f);
  a.play("Paced");
  world.run(0.2);
  // The state's pace and the animator's speed multiply: 0.2 × 1.0 × 0.5 is 0.1.
  EXPECT_NEAR(a.currentStateInfo().normalizedTime, 0.1f, 1e-3f);
}

TEST_F(AnimatorTest, ListsParametersWithKindsAndDefaults) {
  Animator& a = *rig().animator;
  const auto& params = a.parameters();
  ASSERT_EQ(params.size(), 5u);
  struct Expect {
    const char* name;
    AnimatorParameterType type;
  } expected[] = {{"Go", AnimatorParameterType::Trigger},
                  {"Running", AnimatorParameterType::Bool},
                  {"Count", AnimatorParameterType::Int},
                  {"Pace", AnimatorParameterType::Float},
                  {"Hit", AnimatorParameterType::Trigger}};
  // Parameters are listed in the order the controller file declares them.
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(params[i].name, expected[i].name);
    EXPECT_EQ(params[i].type, expected[i].type) << params[i].name;
  }
  EXPECT_EQ(a.getInteger("Count"), 2);
  EXPECT_FLOAT_EQ(a.getFloat("Pace"), 1.5f);
  EXPECT_TRUE(a.hasParameter("Pace"));
  // Names are matched with their case.
  EXPECT_FALSE(a.hasParameter("pace"));
}

TEST_F(AnimatorTest, AMissingParameterIsIgnoredQuietly) {
  Animator& a = *rig().animator;
  LogCapture log;
  // The setters run on each of 100 frames because a message per call would flood the log. At most
  // one line in total is allowed, and none that counts as a problem.
  for (int i = 0; i < 100; ++i) {
    a.setBool("Nope", true);
    a.setInteger("Nope", 4);
    a.setTrigger("Nope");
    world.tick();
  }
  // Reading an unknown parameter gives false or zero, even after it was set.
  EXPECT_FALSE(a.getBool("Nope"));
  EXPECT_EQ(a.getInteger("Nope"), 0);
  EXPECT_EQ(a.getFloat("Nope"), 0.0f);
  EXPECT_TRUE(log.problems().empty());
  EXPECT_LE(log.lines().size(), 1u);
  EXPECT_EQ(a.currentStateInfo().name, "Idle");
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheBones) {
  Animator& a = *rig().animator;
  world.tick();
  a.setEnabled(false);
  rig().arm->setLocalRotation(euler(0, 0, 33));
  // The state can be changed while the animator is disabled, but the bones keep the 33 degrees set
  // by hand. Once it is enabled again, the next tick writes Down's pose.
  a.play("Down");
  world.tick(3);
  EXPECT_NEAR(armZ(), 33, 0.01f);
  a.setEnabled(true);
  world.tick();
  EXPECT_NEAR(armZ(), -60, 0.01f);
}

TEST_F(AnimatorTest, ListsClipsWithLengthsAndStates) {
  Animator& a = *rig().animator;
  auto clips = a.clips();
  // The idle clip is counted although no state plays it, and the list keeps the order of the clip
  // file.
  ASSERT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[3].name, "sweep");
  EXPECT_FLOAT_EQ(clips[3].length, 1.0f);
  EXPECT_TRUE(a.hasState("Empty"));
  // "sweep" is a clip and "Sweep" a state: clip names are not accepted as state names.
  EXPECT_FALSE(a.hasState("sweep"));
  EXPECT_FALSE(a.hasState("Sweep", 1));
}

TEST_F(AnimatorTest, AStateWithoutAClipHoldsTheRestPose) {
  Animator& a = *rig().animator;
  world.tick();
  // The tick before this put the arm at 90, so reading 0 shows that the rest pose is written back
  // and the last pose is not simply kept. The hips return to the height of 1 the rig gave them.
  a.play("Empty");
  world.tick();
  EXPECT_NEAR(armZ(), 0, 0.01f);
  EXPECT_NEAR(rig().hips->localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsOnceAndKeepsPlaying) {
  Animator& a = *rig().animator;
  LogCapture log;
  a.play("Nowhere");
  a.play("Nowhere");
  a.crossFade("Nowhere", 0.2f);
  // play and crossFade share one warning for the same unknown name, so three calls log it once.
  EXPECT_EQ(log.problems().size(), 1u);
  EXPECT_TRUE(log.contains("\"Nowhere\""));
  // A refused state leaves the current one playing.
  EXPECT_EQ(a.currentStateInfo().name, "Idle");
}

TEST_F(AnimatorTest, BonesTheModelLacksWarnOncePerClipAndModel) {
  files.write("lacking.json", R"({"clips":[
    {"name":"wave","length":1,"bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,45]]},
                                        "Hips/Spine/Arm.R":{"rotation":[[0,0,0,45]]},
                                        "Tail":{"rotation":[[0,0,0,45]]}}},
    {"name":"still","length":1,"bones":{"Hips/Spine/Arm.L":{"rotation":[[0,0,0,10]]}}}]})");
  files.write("lacking.controller.json", R"({"clipFiles":["lacking.json"],
    "states":[{"name":"Wave","clip":"wave"},{"name":"Still","clip":"still"}]})");
  LogCapture log;
  // Both rigs have the same root name and so count as one model. The second must not repeat the
  // warning about the same clip.
  Rig first("LackingModel");
  Rig second("LackingModel");
  ASSERT_TRUE(first.animator->setControllerPath("lacking.controller.json"));
  ASSERT_TRUE(second.animator->setControllerPath("lacking.controller.json"));
  world.tick(30);
  auto problems = log.problems();
  // Thirty ticks of two animators give one message. It names the clip and lists both lacking bones
  // together.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"wave\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("Hips/Spine/Arm.R, Tail"), std::string::npos) << problems[0];
  // The lacking bones do not stop the clip: the arm it does find still takes its 45 degrees on
  // both rigs.
  EXPECT_NEAR(zDegrees(first.arm->localRotation()), 45, 0.01f);
  EXPECT_NEAR(zDegrees(second.arm->localRotation()), 45, 0.01f);
}

TEST_F(AnimatorTest, ANewControllerResetsParametersAndState) {
  Animator& a = *rig().animator;
  a.setInteger("Count", 7);
  a.play("Down");
  world.tick();
  // Setting the same path again is enough to reset: Count goes from 7 back to its default of 2 and
  // the state from Down to Idle.
  ASSERT_TRUE(a.setControllerPath("test.controller.json"));
  EXPECT_EQ(a.getInteger("Count"), 2);
  EXPECT_EQ(a.currentStateInfo().name, "Idle");
  LogCapture log;
  EXPECT_FALSE(a.setControllerPath("missing.controller.json"));
  EXPECT_TRUE(log.contains("missing.controller.json"));
  // A failed load does not fall back to the earlier controller; the animator is left with none.
  EXPECT_FALSE(a.controller());
  world.tick();  // no controller: nothing happens, nothing crashes
}

}  // namespace
}  // namespace engine
