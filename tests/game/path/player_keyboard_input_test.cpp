// SPDX-License-Identifier: MIT
#include "game/path/player_keyboard_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input_state.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/path/spline_follower.hpp"
#include "tests/game/path/pointer_world.hpp"
#include "tests/support/test_world.hpp"

using engine::GameObject;
using engine::InputEvent;
using engine::InputState;
using engine::Vector3;
using game::PlayerInputController;
using game::PlayerKeyboardInput;
using game::SplineFollower;

namespace {

// Feeds pointer positions to a runner's input source frame by frame and checks the steering that
// results. A drag is weighted by its size, shifts the follower's offset at physics steps, and
// finally becomes a horizontal and vertical movement input. Most tests activate the source, send
// one frame to press the pointer and a second to drag it, because a drag is the difference between
// two frames. Others cover a finished path, a follow target, a missing follower, and the
// controller that passes calls on to source and follower.
constexpr float kDt = 1.0f / 60.0f;

// Asks the source for input at every physics step, as the walker controller does.
class StepReader : public engine::Component {
 public:
  // Must be set before the first physics step, since fixedUpdate uses it without a null check.
  PlayerKeyboardInput* source = nullptr;
  // Lets a test prove that the readings below were really taken and are not just their initial
  // zeros.
  int steps = 0;
  float horizontal = 0.0f;
  float vertical = 0.0f;

 protected:
  void fixedUpdate() override {
    ++steps;
    horizontal = source->GetHorizontalMovementInput();
    vertical = source->GetVerticalMovementInput();
  }
};

// A runner on the track with its follower (speed 0 unless a test sets one, no smoothing
// lag) and its input source.
struct SteeringWorld : game::test::PointerWorld {
  // The pointers here are borrowed: the world owns the runner, and the runner its components.
  GameObject* runner = nullptr;
  SplineFollower* follower = nullptr;
  PlayerKeyboardInput* source = nullptr;
  StepReader* reader = nullptr;

  SteeringWorld() {
    runner = world.create("Runner");
    follower = &addFollower(*runner);
    // Following is off at first, so a test that finds it on knows that activating the source did
    // it.
    follower->setCanFollow(false);
    source = &runner->addComponent<PlayerKeyboardInput>();
    source->setPathFollower(follower);
    reader = &runner->addComponent<StepReader>();
    reader->source = source;
  }

  // Starts from the current tuning, so the balance, fever and default movement values stay as they
  // were.
  void tune(float minStrength, float maxStrength, float maxDelta, float clamp) {
    PlayerKeyboardInput::Tuning t = source->tuning();
    t.minInputStrength = minStrength;
    t.maxInputStrength = maxStrength;
    t.maxMouseDeltaStrength = maxDelta;
    t.clampXPosition = clamp;
    source->setTuning(t);
  }

  // The frame length and the physics step differ, so a frame can hold no step, one or several.
  // Expected offsets are multiplied by this count instead of assuming one.
  int stepsLastFrame() { return world.engine().stats().fixedStepsLastFrame; }
};

TEST(PlayerKeyboardInput, NewComponentHasTheDesignDefaults) {
  engine::test::TestWorld world;
  auto& source = world.create("Runner")->addComponent<PlayerKeyboardInput>();
  const PlayerKeyboardInput::Tuning t = source.tuning();
  for (float v : {t.minInputStrength, t.maxInputStrength, t.maxMouseDeltaStrength, t.clampXPosition,
                  t.defaultMovementDelta, t.balanceAngleDelta, t.balanceMovementDelta,
                  t.feverModeAngleDelta, t.feverModeMovementDelta}) {
    EXPECT_EQ(v, 1.0f);
  }
  EXPECT_FALSE(source.IsActive());
  EXPECT_FALSE(source.activateAtStart());
  EXPECT_FALSE(source.IsJumpKeyPressed());
  EXPECT_EQ(source.pathFollower(), nullptr);
  // Without follower or target, auto-forward runs straight on once switched on.
  EXPECT_EQ(source.GetVerticalMovementInput(), 0.0f);
  source.activate(true);
  EXPECT_EQ(source.GetVerticalMovementInput(), 1.0f);
}

// The gain rises linearly from minStrength to maxStrength as the drag grows from 0 to maxDelta;
// the result is the drag times that gain.
struct GainCase {
  float minStrength, maxStrength, maxDelta;
  float drag;  // viewport widths in one frame
  float expected;
};

class PlayerKeyboardInputGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(PlayerKeyboardInputGain, DragIsWeightedByItsSize) {
  const GainCase c = GetParam();
  SteeringWorld w;
  w.tune(c.minStrength, c.maxStrength, c.maxDelta, 10.0f);
  w.source->activate(true);
  // The first frame only presses the pointer. With no earlier position to compare, the movement
  // must be zero.
  w.frameAt(0.5f);
  EXPECT_TRUE(w.source->mousePressed());
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  w.frameAt(0.5f + c.drag);
  EXPECT_NEAR(w.source->horizontalMovement(), c.expected, 1e-4f);
  EXPECT_EQ(w.source->forwardMovement(), 1.0f);
}

// In the last case a drag of 0.1 is half the limit of 0.2, so the gain is 0.5 + (4 - 0.5) * 0.5 =
// 2.25. With equal strengths, as in the {2, 2} case, the gain is 2 whatever the size.
INSTANTIATE_TEST_SUITE_P(
    Drags, PlayerKeyboardInputGain,
    ::testing::Values(GainCase{1, 3, 0.1f, 0.05f, 0.05f * 2},
                      GainCase{1, 3, 0.1f, -0.05f, -0.05f * 2},
                      // Faster than the limit counts as the limit at the largest gain.
                      GainCase{1, 3, 0.1f, 0.3f, 0.1f * 3}, GainCase{1, 3, 0.1f, -0.3f, -0.1f * 3},
                      GainCase{1, 3, 0.1f, 0.0f, 0.0f}, GainCase{2, 2, 1.0f, 0.25f, 0.5f},
                      GainCase{0.5f, 4, 0.2f, 0.1f, 0.1f * 2.25f}));

TEST(PlayerKeyboardInput, HoldingStillRunsWithoutSteeringAndReleasingStops) {
  SteeringWorld w;
  w.source->activate(true);
  w.frameAt(0.4f);
  w.frameAt(0.45f);
  EXPECT_NE(w.source->horizontalMovement(), 0.0f);
  // The same position again means a drag of zero, so the steering from the frame before must not
  // linger while the pointer is held.
  w.frameAt(0.45f);
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  EXPECT_EQ(w.source->forwardMovement(), 1.0f);
  w.release(0.45f);
  EXPECT_FALSE(w.source->mousePressed());
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  EXPECT_EQ(w.source->forwardMovement(), 0.0f);
}

TEST(PlayerKeyboardInput, DragMovesTheOffsetAtEveryPhysicsStepWithinTheTrack) {
  SteeringWorld w;
  w.tune(1, 1, 1, 0.75f);
  w.source->activate(true);
  w.frameAt(0.5f);

  // The offset grows by the previous frame's weighted drag once per physics step.
  float expected = 0.0f;
  float x = 0.5f;
  auto frameExpecting = [&](float nextX, double dt = engine::test::TestWorld::kFrame) {
    // Read before the frame runs: the physics steps of a frame use the drag of the frame before,
    // and frameAt replaces it.
    const float drag = w.source->horizontalMovement();
    w.frameAt(nextX, dt);
    // Clamping once after all the steps equals clamping at each one, because the drag keeps the
    // same sign within a frame.
    expected = std::clamp(expected + drag * w.stepsLastFrame(), -0.75f, 0.75f);
    EXPECT_NEAR(w.follower->SplineOffset(), expected, 1e-5f) << "at x " << nextX;
    x = nextX;
  };
  int stepsSeen = 0;
  for (int i = 0; i < 60; ++i) {
    frameExpecting(x + 0.02f);
    stepsSeen += w.stepsLastFrame();
  }
  // At 0.02 a step, some 40 steps add about 0.8, enough to reach the edge at 0.75. With fewer, the
  // check below could fail for want of steps.
  ASSERT_GT(stepsSeen, 40);
  // Past the edge it stays there...
  EXPECT_FLOAT_EQ(w.follower->SplineOffset(), 0.75f);
  // ...and dragging back moves it inwards at the next physics step (one step a frame here).
  frameExpecting(x - 0.1f, 0.02);
  // The frame before still applied the last outward drag and stayed at 0.75. This one applies the
  // -0.1, giving 0.65.
  frameExpecting(x, 0.02);
  EXPECT_NEAR(w.follower->SplineOffset(), 0.65f, 1e-5f);
  // From 0.65 to -0.75 takes 28 steps of 0.05, so 40 frames reach the other edge and press against
  // it.
  for (int i = 0; i < 40; ++i) frameExpecting(x - 0.05f, 0.02);
  EXPECT_FLOAT_EQ(w.follower->SplineOffset(), -0.75f);
}

TEST(PlayerKeyboardInput, FrameWithTwoPhysicsStepsAddsTheDragTwice) {
  SteeringWorld w;
  w.tune(1, 1, 1, 10.0f);
  w.source->activate(true);
  w.frameAt(0.5f, 0.02);
  w.frameAt(0.6f, 0.02);  // the step of this frame still saw no drag
  const float before = w.follower->SplineOffset();
  // The pointer holds still, but both steps still see the previous frame's drag of 0.1, so the
  // offset grows by 0.2.
  w.frameAt(0.6f, 0.045);
  ASSERT_EQ(w.stepsLastFrame(), 2);
  EXPECT_NEAR(w.follower->SplineOffset() - before, 2 * 0.1f, 1e-5f);
}

TEST(PlayerKeyboardInput, MovementInputHeadsForTheOffsetGuidePoint) {
  SteeringWorld w;
  w.tune(1, 1, 1, 2.0f);
  w.follower->setSpeed(6.0f);
  w.source->activate(true);
  ASSERT_TRUE(w.follower->CanFollow());
  w.frameAt(0.5f);
  for (int i = 0; i < 8; ++i) w.frameAt(0.5f + 0.05f * (i + 1));
  w.release(0.9f);
  const float offset = w.follower->SplineOffset();
  ASSERT_GT(offset, 0.2f);
  ASSERT_LE(offset, 2.0f);

  // The runner has not moved (no walker here): the input is the vector from it to the
  // guide point, placed where the last frame started, offset to the right (+X).
  const int frames = 10;  // 1 + 8 + the release
  // At speed 6 the guide point advances 0.1 a frame. Nine of the ten frames count, so it is
  // expected at z 0.9.
  const float guideZ = 6.0f * kDt * (frames - 1);
  const float h = w.source->GetHorizontalMovementInput();
  const float v = w.source->GetVerticalMovementInput();
  EXPECT_NEAR(h, offset, 1e-3f);
  EXPECT_NEAR(v, guideZ, 1e-3f);
  // The reader last asked at a physics step, which may lie a little before the final frame, so two
  // frames of travel are allowed.
  EXPECT_NEAR(w.reader->vertical, v, 6.0f * kDt * 2);
  // What a walker would do with it: a ground velocity straight at the guide point.
  const Vector3 velocity = Vector3{1, 0, 0} * h + Vector3{0, 0, 1} * v;
  // Compares directions only: both vectors are normalized, and a dot product of 1 means they point
  // the same way.
  const Vector3 toGuide = w.follower->pointOnPathWithOffset() - w.runner->transform().position();
  EXPECT_NEAR(glm::dot(glm::normalize(velocity), glm::normalize(toGuide)), 1.0f, 1e-5f);
}

TEST(PlayerKeyboardInput, InactiveGivesNoInputIgnoresDragsAndStillClamps) {
  SteeringWorld w;
  w.follower->setOffset(3.0f);
  w.frameAt(0.5f);
  w.frameAt(0.7f);
  EXPECT_FALSE(w.source->mousePressed());
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  EXPECT_EQ(w.source->forwardMovement(), 0.0f);
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 0.0f);
  // Without at least one step, the two zero readings below would prove nothing.
  EXPECT_GT(w.reader->steps, 0);
  EXPECT_EQ(w.reader->horizontal, 0.0f);
  EXPECT_EQ(w.reader->vertical, 0.0f);
  // The default clamp is 1, so an offset of 3 set from outside is pulled back although the source
  // was never activated.
  EXPECT_FLOAT_EQ(w.follower->SplineOffset(), 1.0f);
  w.follower->setOffset(-5.0f);
  w.idle();
  EXPECT_FLOAT_EQ(w.follower->SplineOffset(), -1.0f);
}

TEST(PlayerKeyboardInput, SwitchingOnSnapsOntoThePathAtTheCurrentOffset) {
  SteeringWorld w;
  w.follower->setOffset(0.5f);
  w.runner->transform().setPosition({-2, 0, 10});
  // Snaps at once, without a tick. The runner keeps its progress along the track, z 10, and only x
  // changes, from -2 to the offset 0.5. Switching off later leaves it there.
  w.source->activate(true);
  EXPECT_TRUE(w.source->IsActive());
  EXPECT_TRUE(w.follower->CanFollow());
  const Vector3 p = w.runner->transform().position();
  EXPECT_NEAR(p.x, 0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 10.0f, 1e-3f);
  w.source->activate(false);
  EXPECT_FALSE(w.follower->CanFollow());
  EXPECT_EQ(w.runner->transform().position(), p);
}

struct DirectCase {
  bool balance;
  bool fever;
  float expectedGain;
  float expectedRollPerUnit;  // degrees of roll per unit of drag per second
};

class PlayerKeyboardInputDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(PlayerKeyboardInputDirect, AfterThePathEndsTheDragSteersDirectly) {
  const DirectCase c = GetParam();
  SteeringWorld w;
  PlayerKeyboardInput::Tuning t = w.source->tuning();
  t.defaultMovementDelta = 2.0f;
  t.balanceAngleDelta = 30.0f;
  t.balanceMovementDelta = 3.0f;
  t.feverModeAngleDelta = 50.0f;
  t.feverModeMovementDelta = 5.0f;
  t.clampXPosition = 10.0f;
  w.source->setTuning(t);
  GameObject* model = w.world.create("Model", &w.runner->transform());
  auto& smoothing = model->addComponent<engine::RotationSmoothing>();
  w.source->setPlayerModel(&model->transform(), &smoothing);
  w.source->activateBalance(c.balance);
  w.source->activateFeverMode(c.fever);
  EXPECT_EQ(w.source->BalanceActivated(), c.balance);
  EXPECT_EQ(w.source->FeverModeActivated(), c.fever);

  // The track is 100 long, so at 60 frames a second this speed covers all of it in one frame.
  // Direct steering applies only once the path has ended, which the assertion below makes sure of.
  w.follower->setSpeed(100.0f * 60.0f);
  w.source->activate(true);
  w.idle(3);
  ASSERT_TRUE(w.follower->SplineEnded());
  w.frameAt(0.5f);
  w.frameAt(0.6f);
  const float m = w.source->horizontalMovement();
  ASSERT_NEAR(m, 0.1f, 1e-4f);
  const float offsetBefore = w.follower->SplineOffset();
  // Taken before the queries below, because asking for movement input is what turns the model
  // here. No frame runs between the two rotation readings, and an extra horizontal query would
  // spoil the expected roll.
  const engine::Quaternion before = model->transform().localRotation();

  EXPECT_NEAR(w.source->GetHorizontalMovementInput(), m * c.expectedGain, 1e-5f);
  // The end direction keeps the runner going straight on.
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), 1.0f, 1e-4f);
  EXPECT_EQ(w.follower->SplineOffset(), offsetBefore);
  // The turn relative to the earlier rotation; with x and y near zero it is purely a roll about
  // the local z axis.
  const engine::Quaternion roll = glm::inverse(before) * model->transform().localRotation();
  // Read off the quaternion: an acos of a tiny angle would lose it in float rounding.
  EXPECT_NEAR(roll.x, 0.0f, 1e-6f);
  EXPECT_NEAR(roll.y, 0.0f, 1e-6f);
  const float degrees = glm::degrees(2.0f * std::atan2(roll.z, roll.w));
  // In balance mode a drag of 0.1 at 30 degrees per unit and second gives 0.1 * 30 / 60 = 0.05
  // degrees in one frame. The sign is negative for a drag to the right.
  EXPECT_NEAR(degrees, -(m * c.expectedRollPerUnit * kDt), 1e-3f);
}

// The gains 2, 3 and 5 are the movement deltas set in the test for default, balance and fever
// mode. Default mode does not roll the model.
INSTANTIATE_TEST_SUITE_P(Modes, PlayerKeyboardInputDirect,
                         ::testing::Values(DirectCase{false, false, 2.0f, 0.0f},
                                           DirectCase{true, false, 3.0f, 30.0f},
                                           DirectCase{false, true, 5.0f, 50.0f},
                                           // Balance is tested first.
                                           DirectCase{true, true, 3.0f, 30.0f}));

TEST(PlayerKeyboardInput, BalanceAndFeverSwitchTheModelSmoothing) {
  SteeringWorld w;
  GameObject* model = w.world.create("Model", &w.runner->transform());
  auto& smoothing = model->addComponent<engine::RotationSmoothing>();
  // Before the character hands its model over the switches only set their flags.
  w.source->activateBalance(true);
  EXPECT_TRUE(smoothing.enabled());
  w.source->setPlayerModel(&model->transform(), &smoothing);
  // Balance is already on from the call above. Repeating it has to act on the smoothing now that
  // the model is known.
  w.source->activateBalance(true);
  EXPECT_FALSE(smoothing.enabled());
  w.source->activateBalance(false);
  EXPECT_TRUE(smoothing.enabled());
  w.source->activateFeverMode(true);
  EXPECT_FALSE(smoothing.enabled());
  w.source->activateFeverMode(false);
  EXPECT_TRUE(smoothing.enabled());
  w.source->activateShortcut(true);
  EXPECT_TRUE(w.source->ShortcutActivated());
}

TEST(PlayerKeyboardInput, FollowTargetOverridesPathAndDrag) {
  SteeringWorld w;
  w.source->activate(true);
  w.frameAt(0.5f);
  w.frameAt(0.55f);
  const float drag = w.source->horizontalMovement();
  GameObject* goal = w.world.create("Goal");
  goal->transform().setPosition({3, 0, 4});
  // A drag of about 0.05 is still pending from the last frame. With a target set, the steps of the
  // next frame must not add it to the offset.
  w.source->setFollowTarget(&goal->transform());
  const float offset = w.follower->SplineOffset();
  w.frameAt(0.9f);
  EXPECT_EQ(w.source->horizontalMovement(), drag);  // the drag is no longer read
  // The goal lies at (3, 0, 4) from the runner, a distance of 5, so the normalized direction is 3
  // / 5 = 0.6 and 4 / 5 = 0.8.
  EXPECT_NEAR(w.source->GetHorizontalMovementInput(), 0.6f, 1e-5f);
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), 0.8f, 1e-5f);
  EXPECT_NEAR(w.reader->horizontal, 0.6f, 1e-5f);
  EXPECT_EQ(w.follower->SplineOffset(), offset);
  // A destroyed target counts as none.
  engine::destroyImmediate(goal);
  EXPECT_EQ(w.source->targetToFollow(), nullptr);
}

TEST(PlayerKeyboardInput, OnlyForwardMovementDropsSteeringButKeepsRunning) {
  SteeringWorld w;
  w.follower->setSpeed(6.0f);
  w.source->activate(true);
  w.frameAt(0.5f);
  w.frameAt(0.6f);
  // Clears the drag and the pressed state at once; the two checks that follow run before another
  // frame.
  w.source->activateOnlyForwardMovement(true);
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  EXPECT_FALSE(w.source->mousePressed());
  w.frameAt(0.7f);
  w.frameAt(0.8f);
  EXPECT_EQ(w.source->horizontalMovement(), 0.0f);
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), w.follower->SplineDirectionWithOffset().z,
              1e-6f);
  EXPECT_GT(w.source->GetVerticalMovementInput(), 0.0f);
}

TEST(PlayerKeyboardInput, WithoutAFollowerTheDragSteersDirectly) {
  engine::test::TestWorld world;
  auto& source = world.create("Runner")->addComponent<PlayerKeyboardInput>();
  source.activate(true);
  // Auto-forward moves on without the pointer being held. Once it is off, forward input depends on
  // holding the pointer.
  EXPECT_EQ(source.GetVerticalMovementInput(), 1.0f);
  source.activateAutoForwardMovement(false);
  EXPECT_EQ(source.GetVerticalMovementInput(), 0.0f);  // the pointer is not held
  EXPECT_EQ(source.GetHorizontalMovementInput(), 0.0f);
  source.setFollowSpeed(3.0f);  // no follower: nothing to set, no crash
}

TEST(PlayerKeyboardInput, ActivateAtStartSwitchesOnBeforeTheFirstFrame) {
  engine::test::TestWorld world;
  GameObject* runner = world.create("Runner");
  // Kept inactive so that the flag is set before the component starts. Activating the object alone
  // does not switch the source on; the first tick does.
  runner->setActive(false);
  auto& source = runner->addComponent<PlayerKeyboardInput>();
  source.setActivateAtStart(true);
  runner->setActive(true);
  EXPECT_FALSE(source.IsActive());
  world.tick();
  EXPECT_TRUE(source.IsActive());
}

TEST(PlayerInputController, ForwardsToTheSourceAndTheFollower) {
  SteeringWorld w;
  auto& controller = w.runner->addComponent<PlayerInputController>();
  // Without references every call is a no-op.
  controller.activate();
  controller.setFollowSpeed(4.0f);
  controller.placeOnSpline();
  EXPECT_FALSE(controller.IsActive());
  EXPECT_EQ(controller.SplineTime(), 0.0f);

  controller.setSplineInput(w.source);
  controller.setSplineFollower(w.follower);
  EXPECT_EQ(controller.SplineInput(), w.source);
  w.runner->transform().setPosition({0, 0, 25});
  controller.activate();
  EXPECT_TRUE(controller.IsActive());
  EXPECT_TRUE(w.follower->CanFollow());
  // The runner stands at z 25 on a track 100 long.
  EXPECT_NEAR(controller.SplineTime(), 0.25f, 1e-4f);
  controller.setFollowSpeed(7.5f);
  EXPECT_EQ(w.follower->FollowSpeed(), 7.5f);
  GameObject* goal = w.world.create("Goal");
  controller.setFollowTarget(&goal->transform());
  EXPECT_EQ(w.source->targetToFollow(), &goal->transform());
  controller.deactivate();
  EXPECT_FALSE(controller.IsActive());
  EXPECT_FALSE(w.follower->CanFollow());

  auto& other = w.world.create("Other")->addComponent<engine::BezierPath>();
  other.fromPoints({{5, 0, 0}, {5, 0, 40}}, false);
  w.runner->transform().setPosition({4, 0, 10});
  controller.setPath(&other, true);
  EXPECT_EQ(w.follower->Spline(), &other);
  EXPECT_TRUE(w.follower->CanFollow());
  // The runner at x 4 is one unit to the left of the new path at x 5, so the offset becomes -1.
  // Its z of 10 on a path 40 long gives the time 0.25 checked next.
  EXPECT_NEAR(w.follower->SplineOffset(), -1.0f, 1e-3f);
  EXPECT_NEAR(controller.SplineTime(), 0.25f, 1e-3f);

  w.follower->setOffset(0.25f);
  // Setting the offset is followed by an explicit placement, which moves the runner to the path's
  // x plus the offset, 5 + 0.25, without a tick.
  controller.placeOnSpline();
  EXPECT_NEAR(w.runner->transform().position().x, 5.25f, 1e-4f);
}

}  // namespace
