// SPDX-License-Identifier: MIT
#include "game/path/spline_input.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input_state.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/player_input_settings.hpp"
#include "game/path/spline_follower.hpp"
#include "tests/game/path/pointer_world.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::GameObject;
using engine::InputEvent;
using engine::InputState;
using engine::Vector3;
using game::PlayerInputSettings;
using game::SplineFollower;
using game::SplineInput;

namespace {

// A runner on the track with a SplineInput steering its follower.
struct SplineInputWorld : game::test::PointerWorld {
  GameObject* runner = nullptr;
  // Null when the world is built without a follower, so tests that use it need the default
  // constructor argument.
  SplineFollower* follower = nullptr;
  SplineInput* source = nullptr;

  // The runner stays inactive until the follower and settings are assigned. Adding SplineInput to
  // an active object starts it at once, and it would then report missing settings and fall back to
  // the defaults.
  explicit SplineInputWorld(PlayerInputSettings settings = {}, bool withFollower = true) {
    runner = world.create("Runner");
    runner->setActive(false);
    if (withFollower) follower = &addFollower(*runner);
    source = &runner->addComponent<SplineInput>();
    source->setFollower(follower);
    // Each world gets its own copy, so changing the caller's settings afterwards has no effect on
    // the running input.
    source->setInputSettings(std::make_shared<PlayerInputSettings>(settings));
    runner->setActive(true);
  }
};

// The arguments are plain floats in a fixed order: limit, multiplier, gain at no drag, gain at the
// limit, offset clamp. AutoForwardMovement keeps its default of true.
PlayerInputSettings tuned(float maxDelta, float multiplier, float minStrength, float maxStrength,
                          float clamp = 3.0f) {
  PlayerInputSettings s;
  s.MaxInputDelta = maxDelta;
  s.InputMultiplier = multiplier;
  s.MinDeltaStrengthPhone = minStrength;
  s.MaxDeltaStrengthPhone = maxStrength;
  s.ClampOffset = clamp;
  return s;
}

TEST(PlayerInputSettings, DefaultsAreTheDesignValues) {
  const PlayerInputSettings s;
  EXPECT_TRUE(s.AutoForwardMovement);
  EXPECT_FLOAT_EQ(s.MaxInputDelta, 0.0175f);
  EXPECT_FLOAT_EQ(s.InputMultiplier, 100.0f);
  EXPECT_FLOAT_EQ(s.MinDeltaStrengthPhone, 15.0f);
  EXPECT_FLOAT_EQ(s.MaxDeltaStrengthPhone, 15.0f);
  EXPECT_FLOAT_EQ(s.ClampOffset, 3.0f);
}

// Keys absent from the text keep their default, as InputMultiplier shows by staying at 100.
TEST(PlayerInputSettings, FileOverridesOnlyWhatItNames) {
  std::string error;
  auto s = PlayerInputSettings::parse(R"({"ClampOffset": 2.5, "AutoForwardMovement": false})",
                                      "input_settings/a.json", error);
  ASSERT_TRUE(s) << error;
  EXPECT_FLOAT_EQ(s->ClampOffset, 2.5f);
  EXPECT_FALSE(s->AutoForwardMovement);
  EXPECT_FLOAT_EQ(s->InputMultiplier, 100.0f);
}

// Each text breaks a different rule: syntax, root type, a misspelt key, a wrong value type, a
// value out of range. A refusal returns nothing and names both the file and the cause. The number
// 1 is not accepted as true, and a misspelt key is an error instead of being ignored.
TEST(PlayerInputSettings, BadFilesAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"ClampOfset": 2})", "unknown setting \"ClampOfset\""},
      {R"({"InputMultiplier": "fast"})", "\"InputMultiplier\": expected a number"},
      {R"({"AutoForwardMovement": 1})", "\"AutoForwardMovement\": expected true or false"},
      {R"({"MaxInputDelta": 0})", "\"MaxInputDelta\" must be above 0"},
      {R"({"ClampOffset": -1})", "\"ClampOffset\" must not be negative"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PlayerInputSettings::parse(c.text, "input_settings/bad.json", error)) << c.text;
    EXPECT_NE(error.find("input_settings/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

struct DragCase {
  PlayerInputSettings settings;
  float drag;  // viewport widths in one frame
  double dt;
  float expected;
};

class SplineInputDrag : public ::testing::TestWithParam<DragCase> {};

// The first frame only sets the pointer's starting position; the second produces the drag. That
// drag is multiplied by InputMultiplier and the frame time, limited to ±MaxInputDelta, then
// weighted by a gain running from the minimum to the maximum strength according to how much of the
// limit is used. A drag of 0.05 gives 0.05 × 100 / 60 = 0.083, is cut to 0.0175, and becomes
// 0.2625.
TEST_P(SplineInputDrag, DragIsScaledByFrameTimeThenClampedAndWeighted) {
  const DragCase c = GetParam();
  SplineInputWorld w(c.settings);
  w.source->activate(true);
  w.frameAt(0.5f, c.dt);
  w.frameAt(0.5f + c.drag, c.dt);
  EXPECT_NEAR(w.source->horizontalMovement(), c.expected, 1e-4f);
  EXPECT_EQ(w.source->forwardMovement(), 1.0f);
}

// The frame-rate pair uses a drag of 0.004 so that even the doubled value, 0.0133, stays under the
// 0.0175 limit, which would otherwise hide the difference. The negative half-way case shows that
// the gain depends on the size of the drag and not on its sign.
INSTANTIATE_TEST_SUITE_P(Drags, SplineInputDrag,
                         ::testing::Values(
                             // Defaults: 0.01 × 100 / 60 = 0.0167 under the 0.0175 limit, × 15.
                             DragCase{{}, 0.01f, 1.0 / 60, 0.01f * 100 / 60 * 15},
                             // At or beyond the limit: 0.0175 × 15 = 0.2625 either way.
                             DragCase{{}, 0.05f, 1.0 / 60, 0.2625f},
                             DragCase{{}, -0.05f, 1.0 / 60, -0.2625f},
                             // The same finger movement at half the frame rate counts double.
                             DragCase{{}, 0.004f, 1.0 / 30, 0.004f * 100 / 30 * 15},
                             DragCase{{}, 0.004f, 1.0 / 60, 0.004f * 100 / 60 * 15},
                             // Gain grows with the drag: 0.01 of 0.02 is half way from 5 to 15.
                             DragCase{tuned(0.02f, 60, 5, 15), 0.01f, 1.0 / 60, 0.01f * 10},
                             DragCase{tuned(0.02f, 60, 5, 15), -0.01f, 1.0 / 60, -0.01f * 10}));

// GetHorizontalMovementInput is more than a getter: each call adds the current horizontal movement
// to the follower's offset and clamps the result. The first call gives 0.2625, and the second
// would give 0.525 but is held at 0.5. Code that calls it twice in a frame therefore steers twice.
TEST(SplineInput, DragSteersTheOffsetWithinTheClampEvenAfterThePathEnds) {
  SplineInputWorld w(tuned(0.0175f, 100, 15, 15, 0.5f));
  w.source->activate(true);
  w.frameAt(0.5f);
  w.frameAt(0.55f);
  ASSERT_NEAR(w.source->horizontalMovement(), 0.2625f, 1e-5f);
  EXPECT_NEAR(w.source->GetHorizontalMovementInput(), w.follower->SplineDirectionWithOffset().x,
              1e-6f);
  EXPECT_NEAR(w.follower->SplineOffset(), 0.2625f, 1e-5f);
  w.source->GetHorizontalMovementInput();
  EXPECT_FLOAT_EQ(w.follower->SplineOffset(), 0.5f);

  // Run the follower off the end: the offset is still steered.
  w.follower->setSpeed(200.0f * 60.0f);
  w.frameAt(0.55f);
  w.frameAt(0.55f);
  ASSERT_TRUE(w.follower->SplineEnded());
  // A move of -0.1 is cut to the limit and becomes -0.2625, which brings the offset from 0.5 down
  // to 0.2375.
  w.frameAt(0.45f);
  w.source->GetHorizontalMovementInput();
  EXPECT_NEAR(w.follower->SplineOffset(), 0.5f - 0.2625f, 1e-5f);
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), 1.0f, 1e-5f);
}

// Activation lets the follower run but leaves the runner where it stands, 2 m off the track.
// Deactivation stops the follower and makes both inputs read 0.
TEST(SplineInput, SwitchingOnFollowsWithoutSnappingOntoThePath) {
  SplineInputWorld w;
  w.runner->transform().setPosition({-2, 0, 10});
  w.source->activate(true);
  EXPECT_TRUE(w.follower->CanFollow());
  EXPECT_EQ(w.runner->transform().position(), Vector3(-2, 0, 10));
  w.source->setFollowSpeed(4.0f);
  EXPECT_EQ(w.follower->FollowSpeed(), 4.0f);
  w.source->activate(false);
  EXPECT_FALSE(w.follower->CanFollow());
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 0.0f);
}

// The clamp belongs to the frame update here, not to a request for input: no input is read in this
// test, yet the offset of 4 drops to 1 on the first tick after activation.
TEST(SplineInput, OffsetIsClampedAfterEveryFrameOnlyWhileActive) {
  SplineInputWorld w(tuned(0.0175f, 100, 15, 15, 1.0f));
  w.follower->setOffset(4.0f);
  w.world.tick();
  EXPECT_EQ(w.follower->SplineOffset(), 4.0f);
  w.source->activate(true);
  w.world.tick();
  EXPECT_EQ(w.follower->SplineOffset(), 1.0f);
}

TEST(SplineInput, FollowTargetIsHeadedForOnTheGroundPlane) {
  SplineInputWorld w;
  w.source->activate(true);
  GameObject* goal = w.world.create("Goal");
  goal->transform().setPosition({3, 10, 4});
  w.source->setFollowTarget(&goal->transform());
  w.frameAt(0.5f);
  w.frameAt(0.8f);
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);  // drags are not read
  // The goal's height of 10 is ignored. On the ground (3, 4) has length 5, which gives (0.6, 0.8).
  EXPECT_NEAR(w.source->GetHorizontalMovementInput(), 0.6f, 1e-5f);
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), 0.8f, 1e-5f);
}

// With automatic forward movement off, the forward input depends on the pointer being held: 0
// before the first touch, 1 during the drag, 0 after release.
TEST(SplineInput, WithoutAFollowerTheDragIsTheHorizontalInput) {
  PlayerInputSettings s;
  s.AutoForwardMovement = false;
  SplineInputWorld w(s, false);
  w.source->activate(true);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 0.0f);
  w.frameAt(0.5f);
  w.frameAt(0.51f);
  EXPECT_NEAR(w.source->GetHorizontalMovementInput(), w.source->horizontalMovement(), 1e-6f);
  // Rules out the case where the comparison above passes merely because both values are zero.
  EXPECT_NE(w.source->horizontalMovement(), 0.0f);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 1.0f);  // the pointer is held
  w.release(0.51f);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 0.0f);
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
}

struct DebugCase {
  bool debug, input, direction;
  bool expectInputLines, expectDirectionLine;
};

class SplineInputDebug : public ::testing::TestWithParam<DebugCase> {};

// The log is captured after the world is built, so start-up messages cannot upset the check for an
// empty log. The second frame has to move the pointer, because a zero drag writes no input line.
TEST_P(SplineInputDebug, LogsOnlyWhatTheFlagsAskFor) {
  const DebugCase c = GetParam();
  SplineInputWorld w;
  engine::test::LogCapture log;
  w.source->setDebug(c.debug, c.input, c.direction);
  w.source->activate(true);
  w.frameAt(0.5f);
  w.frameAt(0.51f);
  EXPECT_EQ(log.contains("inputDelta: "), c.expectInputLines);
  EXPECT_EQ(log.contains("clampedDelta: "), c.expectInputLines);
  EXPECT_EQ(log.contains("mouseStrength: "), c.expectInputLines);
  EXPECT_EQ(log.contains("direction: (0.00, 0.00, 1.00), direction offset: "),
            c.expectDirectionLine);
  if (!c.expectInputLines && !c.expectDirectionLine) {
    EXPECT_TRUE(log.lines().empty());
  }
}

// The first flag is a master switch: the other two print nothing without it, and it prints nothing
// by itself.
INSTANTIATE_TEST_SUITE_P(Flags, SplineInputDebug,
                         ::testing::Values(DebugCase{false, false, false, false, false},
                                           DebugCase{false, true, true, false, false},
                                           DebugCase{true, false, false, false, false},
                                           DebugCase{true, true, false, true, false},
                                           DebugCase{true, false, true, false, true},
                                           DebugCase{true, true, true, true, true}));

TEST(SplineInput, NoInputLineForAZeroDrag) {
  SplineInputWorld w;
  engine::test::LogCapture log;
  w.source->setDebug(true, true, false);
  w.source->activate(true);
  w.frameAt(0.5f);
  w.frameAt(0.5f);
  EXPECT_FALSE(log.contains("inputDelta: "));
}

// The runner is active from the start, so the component starts up before it can be given settings.
// The drag of 1.0 is far over the default limit, which makes the result 0.0175 × 15 = 0.2625.
TEST(SplineInput, MissingSettingsAreReportedAndTheDefaultsUsed) {
  engine::test::TestWorld world;
  engine::test::LogCapture log;
  auto& source = world.create("Runner")->addComponent<SplineInput>();
  EXPECT_TRUE(log.contains("SplineInput on Runner: no input settings"));
  EXPECT_FLOAT_EQ(source.settings().ClampOffset, 3.0f);
  EXPECT_NEAR(source.smoothedDelta(1.0f), 0.2625f, 1e-6f);
}

}  // namespace
