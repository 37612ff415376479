// SPDX-License-Identifier: MIT
#include "engine/anim/animator_controller.hpp"

#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

using test::AnimFiles;

// Loads controller files from a scratch folder and checks both the structure built from a good
// file and the message given for a bad one. A controller names its clip files, so an error in a
// clip file also refuses the controller that lists it. The refusal table drives one loop that
// writes both files, loads the controller and searches the error text. The last test takes the
// same kind of refusal through an animator in a running world.
constexpr const char* kGoodClips = R"({"clips":[
  {"name":"run","length":0.6,"bones":{"Hips":{"rotation":[[0,0,0,0],[0.3,0,10,0]]}}},
  {"name":"stand","length":1,"bones":{"Hips":{"rotation":[[0,0,0,0]]}}}]})";

TEST(AnimatorController, LoadsStatesTransitionsAndClipsOnce) {
  AnimFiles files;
  files.write("clips.json", kGoodClips);
  files.write("c.json", R"({"name":"Walker","clipFiles":["clips.json"],
    "parameters":[{"name":"Speed","type":"float"},{"name":"Hit","type":"trigger"}],
    "defaultState":"Stand",
    "states":[{"name":"Run","clip":"run","speed":1.2},{"name":"Stand","clip":"stand"}],
    "transitions":[
      {"from":["Stand","Run"],"to":"Run","conditions":[{"parameter":"Speed","mode":"greater","value":0.1}],
       "normalizedDuration":0.25},
      {"from":"any","to":"Stand","conditions":[{"parameter":"Hit"}]}]})");
  std::string error;
  auto c = AnimatorController::load("c.json", error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name(), "Walker");
  // The default state is stored as an index into the states. Here it names the second one, so an
  // index left at 0 would give "Run" and fail.
  EXPECT_EQ(c->states()[c->defaultState()].name, "Stand");
  EXPECT_FLOAT_EQ(c->states()[c->findState("Run")].speed, 1.2f);
  // A "from" list becomes one transition for each source: Stand to Run and Run to Run make two,
  // and the one from "any" is the third.
  ASSERT_EQ(c->transitions().size(), 3u);
  // Each state lists the transitions that leave it. The one from "any" is kept apart, so Stand has
  // one and not two.
  EXPECT_EQ(c->states()[c->findState("Stand")].transitions.size(), 1u);
  // "normalizedDuration" makes the length a share of the state being left instead of a number of
  // seconds.
  EXPECT_FALSE(c->transitions()[0].fixedDuration);
  EXPECT_EQ(c->anyStateTransitions().size(), 1u);
  ASSERT_EQ(c->clips().size(), 2u);
  EXPECT_FLOAT_EQ(c->clips()[0].length, 0.6f);
  // Both clips move only Hips, and bones are shared between clips, so one slot serves the two.
  EXPECT_EQ(c->boneSlots().size(), 1u);
  // Loading the same path again gives back the same object, so animators can share one controller.
  EXPECT_EQ(AnimatorController::load("c.json", error), c);
}

// Every refused file names itself and the place that is wrong.
TEST(AnimatorController, RefusesMalformedFilesNamingThePlace) {
  // Each row breaks one thing and leaves the rest valid, so the message can only be about that
  // fault. A new check in the loader needs a row here with the place its message should name.
  struct Case {
    const char* what;
    // Most rows use the good clips. The rows with their own text put the fault in the clip file,
    // and most of those controllers have a state without a clip: a listed clip file is checked
    // even when no state uses it.
    const char* clips;
    const char* controller;
    // Every fragment must appear in the message, in any order. A row uses several where the text
    // between them varies, as with the missing clip file, whose message holds the scratch folder's
    // path between "no file at " and "/gone.json".
    std::vector<const char*> fragments;
  } cases[] = {
      {"not JSON", kGoodClips, "{\"states\": [", {"c.json: not valid JSON"}},
      {"no states", kGoodClips, R"({"clipFiles":["clips.json"]})", {"c.json", "\"states\""}},
      {"unknown clip",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"Run","clip":"sprint"}]})",
       {"c.json: state \"Run\": clip \"sprint\""}},
      {"duplicate state",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"},{"name":"A"}]})",
       {"c.json: state \"A\": is declared twice"}},
      {"bad default state",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}],"defaultState":"B"})",
       {"c.json: default state \"B\""}},
      {"unknown parameter in a condition",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"Jump"}]}]})",
       {"c.json: transition 0 (A -> B): condition 0: unknown parameter \"Jump\""}},
      {"mode that does not fit",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"parameters":[{"name":"N","type":"int"}],
          "states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"N","mode":"true"}]}]})",
       {"transition 0 (A -> B): condition 0: mode does not fit int parameter \"N\""}},
      {"comparison without a value",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"parameters":[{"name":"N","type":"float"}],
          "states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"N","mode":"less"}]}]})",
       {"condition 0: comparing \"N\" needs a \"value\""}},
      {"transition to nowhere",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}],
          "transitions":[{"from":"A","to":"Z","exitTime":1}]})",
       {"c.json: transition 0 (A -> Z): target state \"Z\""}},
      {"transition from nowhere",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}],
          "transitions":[{"from":"Q","to":"A","exitTime":1}]})",
       {"c.json: transition 0 (to \"A\"): from state \"Q\""}},
      {"transition that always fires",
       kGoodClips,
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"},{"name":"B"}],
          "transitions":[{"from":"A","to":"B"}]})",
       {"transition 0 (A -> B): needs conditions or an exit time"}},
      {"bad parameter type",
       kGoodClips,
       R"({"states":[{"name":"A"}],"parameters":[{"name":"P","type":"vector"}]})",
       {"c.json: parameter \"P\": unknown type \"vector\""}},
      {"speed multiplier that is not a float",
       kGoodClips,
       R"({"parameters":[{"name":"P","type":"bool"}],"states":[{"name":"A","speedParameter":"P"}]})",
       {"state \"A\": \"speedParameter\" \"P\" is not a float parameter"}},
      {"missing clip file",
       kGoodClips,
       R"({"clipFiles":["gone.json"],"states":[{"name":"A"}]})",
       {"c.json: clip file refused: no file at ", "/gone.json"}},
      {"clip file outside the assets",
       kGoodClips,
       R"({"clipFiles":["../secret.json"],"states":[{"name":"A"}]})",
       {"c.json: clip file refused", "\"../secret.json\" leaves the assets folder"}},
      {"clip key past the end",
       R"({"name":"run","length":0.5,"bones":{"Leg.L":{"rotation":[[0,0,0,0],[0.8,10,0,0]]}}})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A","clip":"run"}]})",
       {"clips.json: clip \"run\": bone \"Leg.L\": \"rotation\": key 1: time 0.8 is outside"}},
      {"clip keys out of order",
       R"({"name":"run","length":1,"bones":{"Arm.R":{"rotation":[[0.5,0,0,0],[0.2,10,0,0]]}}})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}]})",
       {"clips.json: clip \"run\": bone \"Arm.R\": \"rotation\": key 1: times must increase"}},
      {"clip key of the wrong shape",
       R"({"name":"run","length":1,"bones":{"Arm.R":{"rotation":[[0.5,0,0]]}}})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}]})",
       {"clips.json: clip \"run\": bone \"Arm.R\": \"rotation\": key 0: a key is [time, x, y, z]"}},
      {"clip with an unknown channel",
       R"({"name":"run","length":1,"bones":{"Head":{"scale":[[0,1,1,1]]}}})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}]})",
       {"clips.json: clip \"run\": bone \"Head\": \"scale\": unknown channel"}},
      {"clip without a length",
       R"({"name":"run","bones":{}})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}]})",
       {"clips.json: clip \"run\": \"length\""}},
      {"clip defined twice",
       R"({"clips":[{"name":"x","length":1,"bones":{}},{"name":"x","length":1,"bones":{}}]})",
       R"({"clipFiles":["clips.json"],"states":[{"name":"A"}]})",
       {"clips.json: clip \"x\" is defined twice"}},
  };
  for (const auto& c : cases) {
    // The fixture is made anew for each row. Its destructor removes the folder at the end of the
    // pass, so no row sees files written by the one before.
    AnimFiles files;
    files.write("clips.json", c.clips);
    files.write("c.json", c.controller);
    std::string error;
    // The check does not stop the test, so one run reports every row that fails, each under its
    // own description.
    EXPECT_FALSE(AnimatorController::load("c.json", error)) << c.what;
    for (const char* f : c.fragments) {
      EXPECT_NE(error.find(f), std::string::npos) << c.what << ": " << error;
    }
  }
}

// The animator turns a failed load into a false result and a logged reason. The world then ticks
// three times to show that an animator left without a controller can still be updated.
TEST(AnimatorController, AnAnimatorRefusingAFileLogsTheReasonAndKeepsRunning) {
  AnimFiles files;
  files.write("c.json", R"({"states":[{"name":"A","clip":"nothing"}]})");
  test::TestWorld world;
  // The capture has to exist before the path is set, since the reason is logged during that call.
  test::LogCapture log;
  test::Rig rig;
  EXPECT_FALSE(rig.animator->setControllerPath("c.json"));
  EXPECT_TRUE(log.contains("c.json: state \"A\": clip \"nothing\""));
  world.tick(3);
  // With no controller there is no current state, which shows as an empty name.
  EXPECT_EQ(rig.animator->currentStateInfo().name, "");
}

}  // namespace
}  // namespace engine
