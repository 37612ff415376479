// SPDX-License-Identifier: MIT
// The character's controller and clips, the six skin templates and the dancer templates as
// shipped in assets/: complete, loadable, animated as they should read at a glance.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "tests/engine/anim/anim_fixture.hpp"
#include "tests/engine/anim/skin_support.hpp"

namespace engine {
namespace {

using test::LogCapture;
using test::TestWorld;

// The template test tells characters from dancers by comparing this pointer, not the text, so its
// cases must use the constant itself rather than a second copy of the path.
constexpr const char* kPlayerController = "animation/controllers/player.controller.json";

// Signed degrees of a bone's local pitch (about X), in (-180, 180].
float pitch(const Transform& t) {
  // The run test multiplies pitches to compare their signs, so a backward swing has to be
  // negative: 350 becomes -10, while 180 stays 180.
  float x = eulerAngles(t.localRotation()).x;
  return x > 180 ? x - 360 : x;
}

// The game's selectors live in game/; here only their names and fields must be accepted.
class AnySettings : public StateBehaviour {
 public:
  // Accepts whatever fields the controller file gives, so the controller can load without the
  // game's own selectors.
  bool configure(const nlohmann::json&, std::string&) override { return true; }
};

// Prepares what the shipped assets need before they load: the selector names, the component types
// and the assets folder. Each test gets a fresh world, while the registries and caches are shared
// and so are handled in SetUp.
class GameAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"RandomAnimationSelector", "SwingPoseAnimationSelector", "HitAndFallAnimationSelector"}) {
      // The registry outlives a single test, so a name added by an earlier one is kept rather than
      // added twice.
      if (!StateBehaviourRegistry::has(name)) StateBehaviourRegistry::add<AnySettings>(name);
    }
    test::useGameAssets();
    // Emptied so that clips and controllers come from the folder just set, not from files an
    // earlier test loaded under the same paths.
    AnimationClip::clearCache();
    AnimatorController::clearCache();
  }
  TestWorld world;
};

TEST_F(GameAssets, ThePlayerControllerHasEveryParameterAndStateTheGameUses) {
  std::string error;
  auto c = AnimatorController::load(kPlayerController, error);
  ASSERT_TRUE(c) << error;
  using K = AnimatorParameterType;
  // The kind is checked as well as the name, because a parameter of the right name but the wrong
  // type would not serve the code that sets it.
  const std::pair<const char*, K> params[] = {
      {"InputActivated", K::Bool},    {"Balancing", K::Bool},     {"SwingingV1", K::Bool},
      {"SwingingV2", K::Bool},        {"FeverMode", K::Bool},     {"EnterFinishZoneV1", K::Bool},
      {"EnterFinishZoneV2", K::Bool}, {"HoopsCount", K::Int},     {"IsMaxHoopsCount", K::Bool},
      {"HitAndFall", K::Trigger},     {"TurnAround", K::Trigger}, {"VerticalSpeed", K::Float},
      {"HorizontalSpeed", K::Float},  {"IsGrounded", K::Bool}};
  for (const auto& [name, kind] : params) {
    int i = c->findParameter(name);
    // A missing parameter gives a negative index, so this must stop the test before the index is
    // used on the next line.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(c->parameters()[i].type, kind) << name;
  }
  for (const char* state : {"Idle",
                            "Run",
                            "RunTall",
                            "TurnAround",
                            "Balance",
                            "FeverRun",
                            "SwingV1",
                            "SwingV2",
                            "FinishV1",
                            "FinishV2",
                            "HitAndFall",
                            "hit_RightToLeft",
                            "hit_LeftToRight",
                            "fall_Back",
                            "fall_Flat",
                            "fall_RightToLeft",
                            "fall_LeftToRight",
                            "swingV1_0",
                            "swingV1_1",
                            "swingV1_2",
                            "swingV2_0",
                            "swingV2_1",
                            "swingV2_2"}) {
    int s = c->findState(state);
    ASSERT_GE(s, 0) << state;
    // Only the selector states are empty: they pick the state that plays.
    bool selector = std::string_view(state) == "SwingV1" || std::string_view(state) == "SwingV2" ||
                    std::string_view(state) == "HitAndFall";
    // Checks both directions: a selector state with a clip fails, and so does any other listed
    // state without one. A negative clip index means the state has no clip.
    EXPECT_EQ(c->states()[s].clip < 0, selector) << state;
  }
  // The swing pose selector needs one hanging-point offset per numbered pose.
  const auto& swing = c->states()[c->findState("SwingV2")].behaviours;
  // Stops the test before swing[0] is read from an empty list.
  ASSERT_EQ(swing.size(), 1u);
  EXPECT_EQ(swing[0].type, "SwingPoseAnimationSelector");
  // Three offsets match the three states swingV2_0 to swingV2_2 listed above; adding a pose means
  // adding an offset.
  EXPECT_EQ((*swing[0].fields)["_posesOffsets"].size(), 3u);
}

TEST_F(GameAssets, EveryTemplateBuildsWithItsBonesAndAnimatesEveryBone) {
  struct Case {
    const char* path;
    const char* controller;
  } cases[] = {{"Game/Player/Models/model_0", kPlayerController},
               {"Game/Player/Models/model_1", kPlayerController},
               {"Game/Player/Models/model_2", kPlayerController},
               {"Game/Player/Models/model_3", kPlayerController},
               {"Game/Player/Models/model_4", kPlayerController},
               {"Game/Player/Models/model_5", kPlayerController},
               {"prefabs/dancer_0", "animation/controllers/dancer.controller.json"},
               {"prefabs/dancer_1", "animation/controllers/dancer.controller.json"},
               {"prefabs/dancer_2", "animation/controllers/dancer.controller.json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Made anew for each template, so a logged problem belongs to the path named in the trace.
    LogCapture log;
    GameObject* o = test::spawnTemplate(c.path);
    ASSERT_TRUE(o);
    auto* animator = o->getComponent<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->controllerPath(), c.controller);
    // The character's model eases its turns; dancers do not turn.
    EXPECT_EQ(o->getComponent<RotationSmoothing>() != nullptr, c.controller == kPlayerController);
    ASSERT_TRUE(animator->controller());
    for (const char* bone : {"Hips/Spine_01", "Hips/Spine_01/Spine_02/UpperArm.L/LowerArm.L/Hand.L",
                             "Hips/Spine_01/Spine_02/UpperArm.R/LowerArm.R/Hand.R"}) {
      EXPECT_TRUE(o->transform().find(bone)) << bone;
    }
    // Every state played on the model: no clip names a bone it lacks.
    for (const auto& state : animator->controller()->states()) {
      // Goes to each state by name, so even states that are hard to reach through transitions are
      // covered. The ticks that follow let the state run, and any complaint lands in the log
      // checked below.
      animator->play(state.name);
      world.tick(3);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
    // Removed at once, so the next template is tested without this one still animating in the
    // world.
    destroyImmediate(o);
  }
}

TEST_F(GameAssets, TheRunCycleSwingsArmsAgainstLegsAndBobsAndCirclesTheHips) {
  GameObject* o = test::spawnTemplate("Game/Player/Models/model_0");
  ASSERT_TRUE(o);
  auto* a = o->getComponent<Animator>();
  Transform* hips = o->transform().find("Hips");
  Transform* legL = hips->find("UpperLeg.L");
  Transform* legR = hips->find("UpperLeg.R");
  Transform* armL = hips->find("Spine_01/Spine_02/UpperArm.L");
  Transform* armR = hips->find("Spine_01/Spine_02/UpperArm.R");
  // One frame puts the model in its starting pose before the hips' rest position is read.
  world.tick();
  const Vector3 rest = hips->localPosition();
  a->setBool("InputActivated", true);
  // Leaves time for the change from the starting state to Run; the check below makes sure that
  // sampling starts in the right state.
  world.run(0.5);
  ASSERT_EQ(a->currentStateInfo().name, "Run");
  // Starting the minimums high and the maximums low makes the first frame set both ends of each
  // range.
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  int opposed = 0, samples = 0;
  for (int f = 0; f < 40; ++f) {
    world.tick();
    // Opposite swings have a negative product. With l = 30, r = -25, al = -20 and ar = 20 the
    // three products are -750, -600 and -500, so the frame counts as opposed.
    float l = pitch(*legL), r = pitch(*legR), al = pitch(*armL), ar = pitch(*armR);
    // Near the middle of the stride the angles pass through zero and their signs say little, so
    // only frames with the left leg more than 15 degrees out are judged.
    if (std::fabs(l) > 15) {
      ++samples;
      // Legs move against each other, and each arm against the leg on its side.
      if (l * r < 0 && l * al < 0 && r * ar < 0) ++opposed;
    }
    Vector3 p = hips->localPosition() - rest;
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  // Without this, a model that never moved its legs would pass the next check with 0 equal to 0.
  EXPECT_GT(samples, 15);
  EXPECT_EQ(opposed, samples);
  // The ranges are in local units relative to the hips' parent. Circling needs movement along both
  // X and Z, so each is checked separately.
  EXPECT_GT(maxY - minY, 0.05f) << "no bounce";
  EXPECT_GT(maxX - minX, 0.04f) << "the hips do not circle";
  EXPECT_GT(maxZ - minZ, 0.04f) << "the hips do not circle";
}

TEST_F(GameAssets, TheDancerDancesAndReactsToItsTriggers) {
  GameObject* o = test::spawnTemplate("prefabs/dancer_1");
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->transform().find("Hips/Spine_01/SpinePoint"));
  auto* a = o->getComponent<Animator>();
  // The state is read only after one frame, when the animator has had a chance to enter its
  // default state.
  world.tick();
  EXPECT_EQ(a->currentStateInfo().name, "Dance");
  a->setTrigger("PositiveDance");
  // Half a second lets the transition finish, yet must be short enough that the reaction is still
  // the current state when it is read.
  world.run(0.5);
  EXPECT_EQ(a->currentStateInfo().name, "PositiveDance");
  // Fired with no reset in between, so the dancer must be able to change reactions without being
  // set up again.
  a->setTrigger("NegativeDance");
  world.run(0.5);
  EXPECT_EQ(a->currentStateInfo().name, "NegativeDance");
}

}  // namespace
}  // namespace engine
