// SPDX-License-Identifier: MIT
#include "game/zones/swing_controller_v2.hpp"

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/spinner.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "game/hoops/hoop.hpp"
#include "game/level/restart_trigger_zone.hpp"
#include "game/path/spline_follower.hpp"
#include "game/ui/ui_swing_zone_v2_helper.hpp"
#include "game/utility/utils.hpp"
#include "game/zones/swing_target.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/game/zones/zones_fixture.hpp"

namespace zones_test {
namespace {

using engine::Vector3;
using game::SwingControllerV2;

// The carriage starts 4 m over the track 10 m in, the rail runs 12 m on along the track;
// the hook hangs under a spinning hub 1.2 m below the carriage. Ids from 50 are the zone's.
std::string swingZone(const std::string& zoneFields = "") {
  // The extra fields are pasted after the last field of the controller, inside the same braces, so
  // they must begin with a comma. A field given again there takes the place of the one above:
  // TheTiltTurnsAtItsOwnRate turns the rotation speed from 90 to 10 this way.
  return R"(
    {"name": "Hint", "components": [{"type": "UISwingZoneV2Helper", "fields": {"_hintHolder": {"ref": 60}}}],
     "children": [{"name": "HintHolder", "id": 60, "active": false}]},
    {"name": "Swing", "id": 50, "position": [0, 0, 10], "components": [
      {"type": "SwingControllerV2", "fields": {"_swingTarget": {"ref": 51},
        "_playerFollowTarget": {"ref": 53}, "_visualTargetTube": {"ref": 54},
        "_hoopMaterialMeshes": [{"ref": 55}],
        "_swingTargetOffset": [0, 0, 12], "_swingTargetMovementSpeed": 6, "_clampAngle": 20,
        "_swingAngleDelta": 60, "_swingAngleRotationSpeed": 90, "_uiCashAmount": 5)" +
         zoneFields + R"(}}],
     "children": [
      {"name": "Carriage", "id": 51, "position": [0, 4, 0], "components": [
        {"type": "SwingTarget", "fields": {"_useVFX": false}}],
       "children": [{"name": "Hub", "id": 52, "position": [0, -1.2, 0], "components": [
          {"type": "Spinner", "fields": {"_speed": 120}}],
         "children": [{"name": "Hook", "id": 53},
           {"name": "ArmHoop", "id": 55, "components": [{"type": "MeshFilter", "fields": {"mesh": "torus"}},
             {"type": "MeshRenderer"}]}]}]},
      {"name": "Rail", "id": 54, "position": [0, 4, 0]},
      {"name": "FallZone", "layer": "Trigger", "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
        {"type": "RestartTriggerZone"}]}]})";
}

// Loads the zone into the player's track scene and keeps pointers to the parts the tests watch.
// The world owns those objects, so a pointer is good only as long as its object has not been
// destroyed.
struct SwingRun : player_test::PlayerRun {
  engine::InputState pointer;
  SwingControllerV2* zone = nullptr;
  game::SwingTarget* carriage = nullptr;
  engine::Transform* hook = nullptr;

  explicit SwingRun(const std::string& zoneFields = "")
      : PlayerRun(player_test::trackScene(swingZone(zoneFields))) {
    // The current input is a global pointer to a member of this struct. The destructor has to
    // clear it, or it would go on pointing at a dead object after the test.
    engine::InputState::setCurrent(&pointer);
    zone = engine::findObjectOfType<SwingControllerV2>();
    carriage = engine::findObjectOfType<game::SwingTarget>();
    hook = engine::findObjectOfType<engine::Spinner>()->transform().find("Hook");
  }
  ~SwingRun() {
    engine::InputState::setCurrent(nullptr);
    // The time scale is global too. A test that slows time down, or stops early on a failed
    // assertion, must not slow the next one.
    engine::Time::setTimeScale(1.0f);
  }
  engine::Spinner& spin() const { return *engine::findObjectOfType<engine::Spinner>(true); }
  game::UISwingZoneV2Helper& hint() const {
    return *engine::findObjectOfType<game::UISwingZoneV2Helper>(true);
  }
  // The roll is wrapped to a signed angle, so a tilt to the left compares as -20 and not as 340.
  float tilt() const { return game::Utils::wrapAngle(carriage->transform().localEulerAngles().z); }
  // The guide point the steering heads for, this far to the side of the track.
  void steerTo(float offset) { input().pathFollower()->setOffset(offset); }
  // Steps the input and then the world, n times. At normal time scale 60 frames make one second,
  // and the numbers in the tests count on that.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      pointer.beginFrame();
      world.tick();
    }
  }
};

TEST(SwingControllerV2, NewComponentHasTheDesignDefaults) {
  engine::test::TestWorld world;
  auto& zone = world.create("Swing")->addComponent<SwingControllerV2>();
  EXPECT_EQ(zone.CachedHoopsCount(), 0);
  EXPECT_EQ(zone.RailOffset(), Vector3(0, 0, 0));
  EXPECT_FALSE(zone.Swinging());
  // Without a carriage or a hook a grab only switches the character's mode.
  zone.activateSwing(nullptr);
  // Both calls get no character and the zone has no references set, so each has to pass over what
  // is absent, and the swing must not count as begun.
  zone.deactivateSwing(nullptr);
  EXPECT_FALSE(zone.Swinging());
}

TEST(SwingControllerV2, AtCreationTheRailRunsToItsEndAndTheArmWaits) {
  SwingRun r;
  engine::Transform* rail = r.zone->transform().find("Rail");
  // The rail's long axis is its local y. It is turned onto the offset (0, 0, 12), so its up vector
  // becomes (0, 0, 1), and its y scale takes the offset's length, 12.
  EXPECT_NEAR(glm::length(rail->up() - Vector3(0, 0, 1)), 0.0f, 1e-4f);
  EXPECT_NEAR(rail->localScale().y, 12.0f, 1e-4f);
  EXPECT_FALSE(r.spin().enabled()) << "the arm spins only while someone hangs";
  EXPECT_FALSE(r.hint().Shown());
  auto* armHoop = r.zone->transform()
                      .find("Carriage/Hub/ArmHoop")
                      ->gameObject()
                      .getComponent<engine::MeshRenderer>();
  // The arm's hoop has to wear the material of the character's own hoops, although the zone stands
  // before the character in the scene text.
  EXPECT_EQ(armHoop->sharedMaterial(), r.hoops().HoopMaterial())
      << "the character comes later in the file";
}

TEST(SwingControllerV2, GrabbingHangsTheCharacterAndTheCarriageRidesToTheRailsEnd) {
  SwingRun r;
  r.addHoops(3);
  // The character starts with one hoop, so three added make four.
  ASSERT_EQ(r.hoops().HoopsCount(), 4);
  // Taken before the grab, because the end of the ride is this point plus the offset: (0, 4, 10)
  // leads to (0, 4, 22).
  const Vector3 start = r.carriage->transform().position();
  r.zone->activateSwing(r.player);

  EXPECT_EQ(r.zone->CachedHoopsCount(), 4);
  EXPECT_EQ(r.hoops().HoopsCount(), 0) << "the stack is paid out";
  EXPECT_EQ(r.player->CurrentMode(), game::Player::Mode::RotatingSwing);
  EXPECT_TRUE(r.zone->Swinging());
  EXPECT_TRUE(r.carriage->IsActive());
  EXPECT_TRUE(r.spin().enabled());
  EXPECT_TRUE(r.hint().Shown());
  EXPECT_EQ(r.zone->SwingTargetPoint(), start + Vector3(0, 0, 12));
  // No frame has run since the grab, so activateSwing itself must put the character on the hook.
  EXPECT_EQ(r.player->transform().position(), r.hook->position());
  auto* restart = r.zone->getComponentInChildren<game::RestartTriggerZone>(true);
  // The fall zone under the swing would restart the level, so the grab has to switch its component
  // off.
  EXPECT_FALSE(restart->enabled());

  r.frames(60);
  // The tolerance is a little over one frame's travel, 6 / 60 = 0.1 m, so it does not matter
  // whether the ride begins in the frame of the grab or in the next.
  EXPECT_NEAR(r.carriage->transform().position().z, start.z + 6.0f, 0.11f) << "6 m a second";
  EXPECT_NEAR(glm::length(r.player->transform().position() - r.hook->position()), 0.0f, 1e-4f);
  EXPECT_LT(engine::angle(r.player->PlayerModel()->transform().rotation(), r.hook->rotation()),
            0.01f)
      << "the model turns with the spinning hook";
  // The model takes the hook's rotation directly. Its own smoothing must be off, or it would pull
  // the model towards another heading.
  EXPECT_FALSE(r.player->PlayerModel()->RotationSmoothing()->enabled());
  // Without this the comparison of model and hook would also pass with a hub that stands still.
  EXPECT_GT(engine::angle(r.hook->rotation(), r.carriage->transform().rotation()), 1.0f)
      << "the hub has turned";

  // The 12 m take 2 s at 6 m a second, which is 120 frames. These bring the total to 180, and the
  // exact comparison below allows no overshoot.
  r.frames(120);  // long past the rail's end
  EXPECT_EQ(r.carriage->transform().position(), start + Vector3(0, 0, 12));
  EXPECT_TRUE(r.zone->Swinging()) << "the end of the rail does not end the swing";
}

TEST(SwingControllerV2, LettingGoGivesTheSameHoopsBackInRealTime) {
  SwingRun r;
  r.addHoops(2);
  r.zone->activateSwing(r.player);
  r.frames(30);
  // Slow motion must not hold the hoops back.
  engine::Time::setTimeScale(0.2f);
  r.zone->deactivateSwing(r.player);
  EXPECT_FALSE(r.zone->Swinging());
  EXPECT_FALSE(r.carriage->IsActive());
  EXPECT_FALSE(r.spin().enabled());
  EXPECT_FALSE(r.hint().Shown());
  EXPECT_EQ(r.player->CurrentMode(), game::Player::Mode::Running);
  const Vector3 stopped = r.carriage->transform().position();
  // A returning hoop becomes a child of this rotator while it is still on its way, and HoopsCount
  // rises only later. The child count therefore shows the start of the return.
  engine::Transform& rotator = r.hoops().SpinePoint()->Rotator()->transform();
  r.frames(12);  // 0.2 s of real time: nothing yet
  EXPECT_EQ(rotator.childCount(), 0u);
  // If the wait ran on game time, even 0.2 s of it would take 60 frames at this time scale, and no
  // hoop would have appeared after 18.
  r.frames(6);  // 0.3 s of real time, 0.06 s of game time: the first hoop is on its way down
  EXPECT_EQ(rotator.childCount(), 1u);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
  engine::Time::setTimeScale(1.0f);
  // Back at normal speed there is time for all three hoops to land: the one the character starts
  // with and the two added.
  r.world.run(3.0);
  EXPECT_EQ(r.hoops().HoopsCount(), 3);
  EXPECT_EQ(r.carriage->transform().position(), stopped) << "nothing puts the carriage back";
}

TEST(SwingControllerV2, WithNoHoopsNothingIsPaidOrGivenBack) {
  SwingRun r;
  // Takes away the hoop the character starts with, so that the stack is really empty at the grab.
  r.hoops().detachAllHoops();
  r.zone->activateSwing(r.player);
  EXPECT_EQ(r.zone->CachedHoopsCount(), 0);
  r.frames(30);
  r.zone->deactivateSwing(r.player);
  // As long a wait as the tests that do get hoops back, so a late return would be seen here.
  r.world.run(3.0);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
}

TEST(SwingControllerV2, ASecondGrabOrALetGoWithoutAGrabLosesNoHoops) {
  SwingRun r;
  r.addHoops(2);
  // Letting go without a grab must change nothing: the stack stays, and the mode stays Waiting
  // where a real release would set Running.
  r.zone->deactivateSwing(r.player);
  EXPECT_EQ(r.hoops().HoopsCount(), 3) << "running past the landing keeps the stack";
  EXPECT_EQ(r.player->CurrentMode(), game::Player::Mode::Waiting);

  r.zone->activateSwing(r.player);
  r.frames(10);
  // The stack is empty by now, since the first grab took it. Caching it again would replace the 3
  // with 0, and the release would give nothing back.
  r.zone->activateSwing(r.player);  // the grab trigger met again
  EXPECT_EQ(r.zone->CachedHoopsCount(), 3);
  r.zone->deactivateSwing(r.player);
  r.world.run(3.0);
  EXPECT_EQ(r.hoops().HoopsCount(), 3);
}

TEST(SwingControllerV2, SteeringTiltsTheCarriageUpToItsLimitAndTheTiltStays) {
  struct Case {
    const char* name;
    float steer;     // where the guide point is held, metres to the side
    float expected;  // tilt reached, degrees
  };
  const Case cases[] = {
      {"held right", 2.4f, 20.0f},
      {"held left", -2.4f, -20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwingRun r;
    r.player->activate();
    r.frames(5);
    r.zone->activateSwing(r.player);
    r.steerTo(c.steer);
    float furthest = 0.0f;
    // Looks at the tilt after every frame, so an overshoot that settles back to 20 is caught as
    // well. At 90 degrees a second the limit is reached in under a quarter of a second, well
    // inside these 150 frames.
    for (int i = 0; i < 150; ++i) {
      r.frames(1);
      furthest = std::max(furthest, std::fabs(r.tilt()));
    }
    EXPECT_NEAR(r.tilt(), c.expected, 1e-3f);
    EXPECT_LE(furthest, 20.0f + 1e-3f) << "never past the limit";
    // The product is positive when both have the same sign, so one check serves both sides: held
    // at -2.4, x has to be negative too.
    EXPECT_GT(r.player->transform().position().x * c.steer, 0.0f)
        << "the character swings to the side it is steered to";

    // Let go of the drag where the character hangs now: no input, and no return to level.
    r.steerTo(r.player->transform().position().x);
    r.frames(90);
    // The wide tolerance leaves room for a small correction. A carriage that levelled itself would
    // be off by up to 20 degrees.
    EXPECT_NEAR(r.tilt(), c.expected, 1.0f);
  }
}

TEST(SwingControllerV2, TheTiltTurnsAtItsOwnRate) {
  // This comes after the builder's own value of 90 and overrides it.
  SwingRun r(R"(, "_swingAngleRotationSpeed": 10)");
  r.player->activate();
  r.frames(5);
  r.zone->activateSwing(r.player);
  r.steerTo(2.4f);
  // One second at this rate gives 10 degrees, half the limit of 20, so it is the rate that holds
  // the tilt here and not the clamp.
  r.world.run(1.0);
  EXPECT_NEAR(r.tilt(), 10.0f, 0.5f) << "10 degrees a second, however hard it is steered";
}

TEST(SwingControllerV2, TheHookFollowsTheSwingPoseOnlyWhenAskedTo) {
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "following the pose" : "keeping the grab's pose");
    SwingRun r(follow ? "" : R"(, "_updateSwingPoseOffset": false)");
    auto* animator = r.player->AdditionalAnimatorController();
    // Set before the grab, so the hook has an offset to take over when the character is hung on
    // it.
    animator->setSwingPoseOffset({0, -2.0f, 0});
    r.zone->activateSwing(r.player);
    const Vector3 atGrab = r.hook->localPosition();
    r.frames(30);  // the swing pose comes on and picks its own offset
    // Set again after the pose has made its own choice, which would otherwise overwrite it. The
    // value differs from the first in y and z, so a hook that follows can be told from one that
    // stays.
    animator->setSwingPoseOffset({0, -1.5f, 0.2f});
    r.frames(2);
    EXPECT_EQ(r.hook->localPosition(), follow ? Vector3(0, -1.5f, 0.2f) : atGrab);
  }
}

TEST(SwingControllerV2, ALevelLeftMidSwingTakesTheHintAway) {
  SwingRun r;
  r.zone->activateSwing(r.player);
  ASSERT_TRUE(r.hint().Shown());
  // The zone goes without deactivateSwing having been called. The hint is a separate root object
  // and outlives it, so the zone has to hide it while being destroyed.
  engine::destroyImmediate(&r.zone->gameObject());
  EXPECT_FALSE(r.hint().Shown());
}

// [SECTION] SwingRotator

std::string pendulum(const std::string& fields) {
  // Here the fields follow a comma already in the text, so they must not be empty or begin with
  // one, unlike those of swingZone. The sign's own roll of 10 is the middle of the sweep.
  return R"({"objects": [{"name": "Sign", "rotation": [0, 30, 10], "components": [
    {"type": "SwingRotator", "fields": {"_pivot": {"ref": 2}, )" +
         fields + R"(}}], "children": [{"name": "Pivot", "id": 2}]}]})";
}

using SwingRotatorTest = ZonesTest;

TEST_F(SwingRotatorTest, SweepsFromOneEndToTheOtherAndBackForever) {
  struct Case {
    const char* name;
    float direction;
    float firstEnd;  // world roll after the first sweep, degrees
  };
  // A sweep of 80 around the roll of 10 reaches 40 to each side, so the ends are 50 and -30. The
  // direction decides which of them comes first.
  const Case cases[] = {{"from the negative side", 1.0f, 50.0f},
                        {"from the positive side", -1.0f, -30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto roots = load(pendulum(R"("_duration": 0.5, "_totalAngle": 80, "_direction": )" +
                               std::to_string(c.direction)));
    engine::Transform* pivot = roots[0]->transform().find("Pivot");
    auto roll = [pivot] { return game::Utils::wrapAngle(pivot->eulerAngles().z); };
    // The start is the end opposite to firstEnd, and comparing with the middle, 10, picks it. No
    // frame has run yet, so the pivot must be placed by loading alone.
    EXPECT_NEAR(roll(), c.firstEnd > 10.0f ? -30.0f : 50.0f, 0.01f) << "starts at one end";
    EXPECT_NEAR(pivot->eulerAngles().y, 30.0f, 0.01f) << "the heading is kept";
    world.run(0.5);
    EXPECT_NEAR(roll(), c.firstEnd, 0.5f);
    world.run(0.5);
    EXPECT_NEAR(roll(), c.firstEnd > 10.0f ? -30.0f : 50.0f, 0.5f) << "and back";
    // Ten sweeps of 0.5 s are an even number, so the pivot is back where it started.
    world.run(5.0);
    EXPECT_NEAR(roll(), c.firstEnd > 10.0f ? -30.0f : 50.0f, 0.5f) << "ten sweeps later";
    engine::destroyImmediate(roots[0]);
  }
}

TEST_F(SwingRotatorTest, EndsPastAHalfTurnWrapTheShortWay) {
  // A roll of 170 with a sweep of 40 ends at 190, which is -170: 20 degrees away, not 340.
  auto roots = load(R"({"objects": [{"name": "Sign", "rotation": [0, 0, 170], "components": [
    {"type": "SwingRotator", "fields": {"_pivot": {"ref": 2}, "_duration": 1, "_totalAngle": 40}}],
    "children": [{"name": "Pivot", "id": 2}]}]})");
  auto* rotator = roots[0]->getComponent<game::SwingRotator>();
  // The ends are 150 and 190, and the shortest turn between them is the whole sweep.
  EXPECT_NEAR(engine::angle(rotator->From(), rotator->To()), 40.0f, 0.01f);
  engine::Transform* pivot = roots[0]->transform().find("Pivot");
  world.run(0.5);
  // Half the duration brings the pivot to the middle, a roll of 170. Going from 150 to -170 the
  // long way round would put it near -10 instead.
  EXPECT_NEAR(engine::eulerAngles(pivot->rotation()).z, 170.0f, 0.5f) << "through the middle";
}

TEST_F(SwingRotatorTest, RandomizedEachGetsItsOwnDirectionDurationAndSweep) {
  bool sawPositive = false, sawNegative = false;
  float longest = 0.0f;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    // A fixed seed for each round makes the draws the same on every run of the test.
    engine::Random::initState(seed);
    auto roots = load(pendulum(R"("_randomize": true, "_duration": 2, "_totalAngle": 60)"));
    auto* r = roots[0]->getComponent<game::SwingRotator>();
    EXPECT_TRUE(r->Direction() == 1.0f || r->Direction() == -1.0f);
    sawPositive |= r->Direction() == 1.0f;
    sawNegative |= r->Direction() == -1.0f;
    // Duration and sweep are drawn from the given value up to half as much again: 2 to 3 s, and 60
    // to 90 degrees.
    EXPECT_GE(r->Duration(), 2.0f);
    EXPECT_LE(r->Duration(), 3.0f);
    EXPECT_GE(r->TotalAngle(), 60.0f);
    EXPECT_LE(r->TotalAngle(), 90.0f);
    // The sweep stays below 180 degrees, so the angle between the ends is the sweep itself. This
    // shows that the ends were worked out from the drawn value and not from the field.
    EXPECT_NEAR(engine::angle(r->From(), r->To()), r->TotalAngle(), 0.05f);
    longest = std::max(longest, r->TotalAngle());
    engine::destroyImmediate(roots[0]);
  }
  EXPECT_TRUE(sawPositive && sawNegative);
  // 75 is the middle of the range from 60 to 90, so at least one draw must fall in the upper half.
  EXPECT_GT(longest, 75.0f) << "the draws spread over the range";
}

TEST_F(SwingRotatorTest, SlowDownPausesAfterRealSecondsAndTheNextResumes) {
  auto roots = load(pendulum(R"("_duration": 1, "_totalAngle": 60)"));
  auto* rotator = roots[0]->getComponent<game::SwingRotator>();
  engine::Transform* pivot = roots[0]->transform().find("Pivot");
  engine::Time::setTimeScale(0.25f);
  // At a quarter of normal speed, 0.5 s of game time would last 2 real seconds, so the two checks
  // at 0.4 and 0.6 s tell the clocks apart.
  rotator->slowDown(0.5f);
  world.run(0.4);
  EXPECT_TRUE(rotator->isPlaying());
  world.run(0.2);
  EXPECT_FALSE(rotator->isPlaying()) << "0.5 real seconds, whatever the time scale";
  const engine::Quaternion held = pivot->rotation();
  world.run(1.0);
  EXPECT_LT(engine::angle(held, pivot->rotation()), 1e-3f);
  // The same call on a paused pendulum starts it again after its delay.
  rotator->slowDown(0.1f);
  world.run(0.2);
  EXPECT_TRUE(rotator->isPlaying());
  world.run(0.5);
  EXPECT_GT(engine::angle(held, pivot->rotation()), 1.0f);
  // ZonesTest does not reset the time scale, so the test has to do it for those that follow.
  engine::Time::setTimeScale(1.0f);
}

}  // namespace
}  // namespace zones_test
