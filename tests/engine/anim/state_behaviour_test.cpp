// SPDX-License-Identifier: MIT
#include "engine/anim/state_behaviour.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

using test::AnimFiles;
using test::LogCapture;
using test::Rig;
using test::TestWorld;

// Checks how behaviours attached to animation states are built from controller JSON and called
// back as states are entered and left. The fixture registers its behaviour classes by name and
// writes the shared clips; a test then writes a controller, loads it through a Rig, ticks the
// world and compares the recorded calls or the animator's state. The registry builds the
// behaviours from their type alone, so they reach the test's list through this global pointer. It
// is valid just while a fixture lives, and the fixture's destructor clears it together with the
// registrations.
std::vector<std::string>* gCalls = nullptr;

// Turns each callback into one line, such as "enter Start layer 0", so a test can compare order
// and layer in a single vector. There is no null check on gCalls, so a Recorder may run only while
// a fixture exists.
class Recorder : public StateBehaviour {
 public:
  void onStateEnter(Animator&, const AnimatorStateInfo& s, int layer) override {
    gCalls->push_back("enter " + s.name + " layer " + std::to_string(layer));
  }
  void onStateExit(Animator&, const AnimatorStateInfo& s, int layer) override {
    gCalls->push_back("exit " + s.name + " layer " + std::to_string(layer));
  }
};

// Picks "{prefix}_{index}" on entry, as the game's selectors do.
class Picker : public StateBehaviour {
 public:
  // Returning false with a text in error rejects the behaviour: fields of {"index":2} lack the
  // prefix, and the text ends up in the logged problem for that state.
  bool configure(const nlohmann::json& fields, std::string& error) override {
    if (!fields.contains("prefix") || !fields["prefix"].is_string()) {
      error = "needs \"prefix\"";
      return false;
    }
    _prefix = fields["prefix"].get<std::string>();
    // Index and fade are optional and fall back to 0 and false, so {"prefix":"pose","index":1}
    // selects pose_1 without a fade.
    _index = fields.value("index", 0);
    _fade = fields.value("fade", false);
    return true;
  }
  void onStateEnter(Animator& animator, const AnimatorStateInfo&, int layer) override {
    // The animator is redirected while it is still entering this state, so the selecting state
    // needs no clip of its own.
    std::string name = _prefix + "_" + std::to_string(_index);
    if (_fade) {
      animator.crossFade(name, 0.25f, layer);
    } else {
      animator.play(name, layer);
    }
  }

 private:
  std::string _prefix;
  int _index = 0;
  bool _fade = false;
};

// Swaps its animator's controller from inside its own entry callback.
class Swapper : public StateBehaviour {
 public:
  void onStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
    // Recorded before the swap, so that "swap" comes ahead of anything the new controller's
    // behaviours record.
    gCalls->push_back("swap");
    animator.setControllerPath("plain.json");
  }
};

class StateBehaviourTest : public ::testing::Test {
 protected:
  StateBehaviourTest() {
    // Members are built before this body runs, so calls already exists when its address is taken.
    gCalls = &calls;
    StateBehaviourRegistry::add<Recorder>("Recorder");
    StateBehaviourRegistry::add<Picker>("Picker");
    StateBehaviourRegistry::add<Swapper>("Swapper");
    // Clip a keeps Hips at 0 and clip b has a single key that reads back as 30 degrees about z, so
    // the bone's angle tells which clip is playing.
    files.write("clips.json", R"({"clips":[
      {"name":"a","length":1,"bones":{"Hips":{"rotation":[[0,0,0,0]]}}},
      {"name":"b","length":0.5,"loop":false,"bones":{"Hips":{"rotation":[[0,0,0,30]]}}}]})");
  }
  // A test's local Rig is destroyed before the fixture, so no animator from the test body is left
  // when the types are removed and gCalls becomes null.
  ~StateBehaviourTest() override {
    StateBehaviourRegistry::remove("Recorder");
    StateBehaviourRegistry::remove("Picker");
    StateBehaviourRegistry::remove("Swapper");
    gCalls = nullptr;
  }

  std::vector<std::string> calls;
  AnimFiles files;
  TestWorld world;
};

TEST_F(StateBehaviourTest, ReceivesEntryAndExitWithTheLayer) {
  files.write("c.json", R"({"clipFiles":["clips.json"],
    "parameters":[{"name":"Go","type":"trigger"}],
    "states":[{"name":"Start","clip":"a","behaviours":[{"type":"Recorder"}]},
              {"name":"Next","clip":"b","behaviours":[{"type":"Recorder"}]}],
    "transitions":[{"from":"Start","to":"Next","conditions":[{"parameter":"Go"}],"duration":0.1}]})");
  Rig rig;
  ASSERT_TRUE(rig.animator->setControllerPath("c.json"));
  world.tick();
  EXPECT_EQ(calls, std::vector<std::string>{"enter Start layer 0"});
  rig.animator->setTrigger("Go");
  // The trigger starts a 0.1 second blend. Next is entered as the blend begins, while Start has
  // not yet been left.
  world.tick();
  EXPECT_EQ(calls.back(), "enter Next layer 0");
  // 0.2 seconds outlasts the 0.1 second blend, so Start's exit arrives now, after Next's entry.
  world.run(0.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter Start layer 0", "enter Next layer 0",
                                             "exit Start layer 0"}));
}

TEST_F(StateBehaviourTest, ABehaviourCanPickTheStateToPlayOnEntry) {
  files.write("c.json", R"({"clipFiles":["clips.json"],
    "parameters":[{"name":"Hit","type":"trigger"}],
    "states":[{"name":"Run","clip":"a"},
              {"name":"Choose","behaviours":[{"type":"Picker","fields":{"prefix":"pose","index":1}}]},
              {"name":"Fade","behaviours":[{"type":"Picker","fields":{"prefix":"pose","index":0,"fade":true}}]},
              {"name":"pose_0","clip":"a"},
              {"name":"pose_1","clip":"b","behaviours":[{"type":"Recorder"}]}],
    "transitions":[{"from":"any","to":"Choose","conditions":[{"parameter":"Hit"}],"duration":0}]})");
  Rig rig;
  ASSERT_TRUE(rig.animator->setControllerPath("c.json"));
  world.tick();
  rig.animator->setTrigger("Hit");
  // One tick covers the whole chain: Hit leads from any state to Choose with no blend, and
  // Choose's Picker plays pose_1 at once.
  world.tick();
  EXPECT_EQ(rig.animator->currentStateInfo().name, "pose_1");
  EXPECT_EQ(calls, std::vector<std::string>{"enter pose_1 layer 0"});
  world.tick();
  EXPECT_NEAR(test::zDegrees(rig.hips->localRotation()), 30, 0.01f);

  // No tick separates this call from the checks, so the Picker's cross-fade must already show:
  // Fade is blending towards pose_0.
  rig.animator->play("Fade");
  EXPECT_TRUE(rig.animator->isInTransition());
  EXPECT_EQ(rig.animator->nextStateInfo().name, "pose_0");
}

TEST_F(StateBehaviourTest, UnknownOrMisconfiguredBehavioursAreReportedOnce) {
  files.write("c.json", R"({"clipFiles":["clips.json"],
    "states":[{"name":"S","clip":"a","behaviours":[{"type":"NotRegistered"},
                                                   {"type":"Picker","fields":{"index":2}},
                                                   {"type":"Recorder"}]}]})");
  LogCapture log;
  Rig rig;
  ASSERT_TRUE(rig.animator->setControllerPath("c.json"));
  // Several ticks, so that a problem logged on every frame would push the count past two.
  world.tick(5);
  auto problems = log.problems();
  // Asserted rather than expected, because the lines below index both entries.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find(
                "c.json: state \"S\": no state behaviour is registered as \"NotRegistered\""),
            std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("state \"S\": behaviour \"Picker\": needs \"prefix\""),
            std::string::npos)
      << problems[1];
  // The working behaviour on the same state still runs.
  EXPECT_EQ(calls, std::vector<std::string>{"enter S layer 0"});
}

TEST_F(StateBehaviourTest, ABehaviourMaySwapTheControllerFromItsOwnCallback) {
  files.write("plain.json", R"({"clipFiles":["clips.json"],
    "states":[{"name":"Plain","clip":"b","behaviours":[{"type":"Recorder"}]}]})");
  files.write("c.json", R"({"clipFiles":["clips.json"],
    "states":[{"name":"S","clip":"a","behaviours":[{"type":"Swapper"},{"type":"Recorder"}]}]})");
  Rig rig;
  ASSERT_TRUE(rig.animator->setControllerPath("c.json"));
  world.tick(3);
  // The old state's second behaviour is not called; the new controller starts afresh.
  EXPECT_EQ(calls, (std::vector<std::string>{"swap", "enter Plain layer 0"}));
  EXPECT_EQ(rig.animator->currentStateInfo().name, "Plain");
  EXPECT_NEAR(test::zDegrees(rig.hips->localRotation()), 30, 0.01f);
}

}  // namespace
}  // namespace engine
