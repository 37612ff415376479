// SPDX-License-Identifier: MIT
// The character: waiting at the start, the run, pickups, hits and falls, fever, and every
// mode switch the zones call, with what each leaves on the body, the input, the animator
// and the event log.
#include "game/player/player.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/hoops/hoop.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using Mode = game::Player::Mode;
using player_test::PlayerRun;
using player_test::trackScene;
using Collision = game::PlayerCollisiongData;

// Adds a hoop to the character's own stack and takes the same one off again, so the count ends
// where it began. A test that starts with 1 hoop and picks this one up therefore expects 2.
game::Hoop* looseHoop(PlayerRun& r) {
  // A hoop as a pickup hands it over: a spawned one, taken off a stack of its own.
  r.addHoops(1);
  return r.hoops().takeLast();
}

TEST(Player, WaitsAtTheStartWithItsSkinAndOneHoop) {
  PlayerRun r;
  ASSERT_TRUE(r.player);
  ASSERT_TRUE(r.player->PlayerModel());
  EXPECT_EQ(r.player->PlayerModel()->gameObject().name(), "model_0");
  EXPECT_EQ(r.hoops().HoopsCount(), 1);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Waiting);
  // InAction is already true before the run. In these tests it is false in Running, Balance and
  // Shortcut, and true in fever, on both swings, after a fall and in the finish zones.
  EXPECT_TRUE(r.player->InAction());
  EXPECT_FALSE(r.player->InputController()->IsActive());
  EXPECT_EQ(r.hoops().SpinePoint()->FollowTarget(), r.player->PlayerModel()->Spine());
  // The opening mode is logged as well, so a full list of modes in a later test begins with
  // "Waiting".
  EXPECT_EQ(r.modes(), std::vector<std::string>{"Waiting"});
  const engine::Vector3 start = r.player->transform().position();
  r.world.run(1.0);
  EXPECT_NEAR(glm::distance(r.player->transform().position(), start), 0.0f, 0.01f)
      << "no run before the start";
  EXPECT_FLOAT_EQ(r.player->Progress(), 0.0f);
}

TEST(Player, ActivatedItRunsAlongTheTrackAndItsProgressRises) {
  PlayerRun r;
  r.player->activate();
  EXPECT_EQ(r.player->CurrentMode(), Mode::Running);
  EXPECT_FALSE(r.player->InAction());
  EXPECT_TRUE(r.animator().getBool("InputActivated"));
  r.world.run(3.0);
  const float z = r.player->transform().position().z;
  EXPECT_GT(z, 8.0f);
  EXPECT_NEAR(r.player->transform().position().x, 0.0f, 0.1f);
  // Progress is the distance run over 240: at z = 12 it should read 0.05. The tolerance of 0.01
  // allows for 2.4 units along the track.
  EXPECT_NEAR(r.player->Progress(), z / 240.0f, 0.01f);
  EXPECT_EQ(r.modes(), (std::vector<std::string>{"Waiting", "Running"}));
}

TEST(Player, APickupJoinsTheStackAndClearsThePendingCollision) {
  PlayerRun r;
  r.player->activate();
  // Planted by hand so that the last check has something to clear. Without it the check could pass
  // on a record that had never been filled.
  r.player->setPreviousCollisionData({{1, 0, 0}, false, false, Collision::AnimationType::Hit});
  game::Hoop* hoop = looseHoop(r);
  r.player->pickupHoop(hoop);
  EXPECT_EQ(r.hoops().HoopsCount(), 2);
  EXPECT_EQ(r.hoops().Hoops().back(), hoop);
  EXPECT_TRUE(r.player->PreviousCollisionData().isEmpty());
}

TEST(Player, TheHoopThatReachesTheFeverCountStartsFeverAndIsNotKept) {
  PlayerRun r(trackScene("", player_test::feverCount(5, 3.0f)));
  r.player->activate();
  // The starting hoop and these three make four, one short of the count of five, so the next
  // pickup is the one that tips it over.
  r.addHoops(3);
  ASSERT_EQ(r.hoops().HoopsCount(), 4);
  // Held in a Ref rather than a bare pointer because the test asks about the hoop after it has
  // been destroyed, when a bare pointer could no longer be used.
  engine::Ref<game::Hoop> fifth(looseHoop(r));
  r.player->pickupHoop(fifth.get());
  EXPECT_TRUE(r.player->InFeverMode());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fever);
  EXPECT_TRUE(r.player->InAction());
  EXPECT_EQ(r.hoops().HoopsCount(), 0) << "the four fly off";
  // The one use is spent as soon as fever starts, not when it ends.
  EXPECT_FALSE(r.fever().CanActivateFeverMode());
  EXPECT_TRUE(r.animator().getBool("FeverMode"));
  EXPECT_TRUE(r.input().FeverModeActivated());
  // A frame passes before the Ref is asked, so the check holds whether the hoop goes at once or at
  // the end of the frame.
  r.world.tick();
  EXPECT_FALSE(fifth) << "the fifth is destroyed, not kept";

  // In fever every pickup is destroyed and nothing counts.
  engine::Ref<game::Hoop> during(looseHoop(r));
  r.player->pickupHoop(during.get());
  r.world.tick();
  EXPECT_FALSE(during);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
}

// With a count of 1 the starting hoop already meets the number, yet fever waits for a pickup:
// reaching the count is judged when a hoop is picked up.
TEST(Player, FeverEndsOnTheClockWhateverTheTimeScale) {
  PlayerRun r(trackScene("", player_test::feverCount(1, 2.0f)));
  r.player->activate();
  // At half scale the 2.1 seconds run below are worth 1.05 scaled seconds. A fever timed by scaled
  // time would still be on at the last check, while one timed by the plain clock ends after 2.
  engine::Time::setTimeScale(0.5f);
  r.player->pickupHoop(looseHoop(r));
  ASSERT_TRUE(r.player->InFeverMode());
  r.world.run(1.9);
  EXPECT_TRUE(r.player->InFeverMode());
  r.world.run(0.2);
  EXPECT_FALSE(r.player->InFeverMode());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Running);
  EXPECT_FALSE(r.player->InAction());
  // The scale is static state shared by the whole process, so it goes back to 1 before anything
  // else runs.
  engine::Time::setTimeScale(1.0f);

  // Used once: reaching the count again starts nothing and the hoops stay on.
  r.player->pickupHoop(looseHoop(r));
  r.player->pickupHoop(looseHoop(r));
  EXPECT_FALSE(r.player->InFeverMode());
  // Fever emptied the stack, starting hoop included, so the two pickups since then are the whole
  // count.
  EXPECT_EQ(r.hoops().HoopsCount(), 2);
}

TEST(Player, FeverEndedByAZoneLeavesTheLaterClockNothingToDo) {
  PlayerRun r(trackScene("", player_test::feverCount(1, 2.0f)));
  r.player->activate();
  r.player->pickupHoop(looseHoop(r));
  r.world.run(1.0);
  // Entering the beam ends fever halfway through its 2 seconds, and the mode goes to Balance
  // without stopping at Running.
  r.player->activateBalance(true);
  EXPECT_FALSE(r.player->InFeverMode());
  EXPECT_EQ(r.player->CurrentMode(), Mode::Balance);
  r.player->pickupHoop(looseHoop(r));
  // This brings the time since fever began to 2.5 seconds, past the moment at which it would have
  // run out. An end still waiting on that clock could throw off the new hoop or put the mode back
  // to Running, and the two checks below would show it.
  r.world.run(1.5);
  EXPECT_EQ(r.hoops().HoopsCount(), 1) << "the hoop picked on the beam stays";
  EXPECT_EQ(r.player->CurrentMode(), Mode::Balance);
}

TEST(Player, AHitCostsEveryHoopAndOnlyAHitWithNoneFails) {
  PlayerRun r;
  r.player->activate();
  // Three hoops with the starting one. All of them go in a single hit, not one per hit.
  r.addHoops(2);
  r.player->obstacleCollision({-1, 1, 3}, /*fallbackAnimation=*/true);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Hit);
  EXPECT_EQ(r.player->PreviousCollisionData().HitFallType, Collision::AnimationType::Hit);
  EXPECT_FALSE(r.player->PreviousCollisionData().FallBackAnimation)
      << "a hit never falls back, whatever the obstacle says";
  EXPECT_TRUE(r.player->InputController()->IsActive()) << "the run goes on";
  // Long enough for the hit reaction to finish. The second collision then meets a character that
  // is running again with an empty stack, which is what turns the same call into a failure.
  r.world.run(1.5);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Running) << "after the reaction";

  r.player->obstacleCollision({1, 1, 3}, /*fallbackAnimation=*/true);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
  const Collision& data = r.player->PreviousCollisionData();
  EXPECT_EQ(data.HitFallType, Collision::AnimationType::Fall);
  EXPECT_TRUE(data.FallBackAnimation);
  // The point is kept just as the obstacle gave it.
  EXPECT_EQ(data.CollisionPoint, engine::Vector3(1, 1, 3));
  EXPECT_FALSE(r.player->InputController()->IsActive());
  EXPECT_TRUE(r.body().isKinematic());
  EXPECT_EQ(r.body().constraints(), 116);
  // Pending means that the restart step is still to come. It turns false once the step has
  // happened, here within 2.1 seconds of the fall.
  EXPECT_TRUE(r.player->RestartPending());
  r.world.run(2.1);
  EXPECT_FALSE(r.player->RestartPending()) << "the restart step has come";
}

TEST(Player, AFallIntoARestartZoneFailsFlatOrNot) {
  for (bool flat : {true, false}) {
    // The starting hoop and one pickup reach the count of 2. Each pass builds a run of its own, so
    // the first fall leaves nothing for the second.
    PlayerRun r(trackScene("", player_test::feverCount(2)));
    r.player->activate();
    r.player->pickupHoop(looseHoop(r));  // fever, to see the zone end it
    ASSERT_TRUE(r.player->InFeverMode());
    r.player->restartTriggerZone(flat);
    EXPECT_FALSE(r.player->InFeverMode());
    EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
    const Collision& data = r.player->PreviousCollisionData();
    // A zone has no point of contact to report, so the record holds the zero vector. HitFallType
    // is what marks it as a real fall.
    EXPECT_EQ(data.CollisionPoint, engine::Vector3(0, 0, 0));
    EXPECT_FALSE(data.FallBackAnimation);
    EXPECT_EQ(data.FallFlatAnimation, flat);
    EXPECT_EQ(data.HitFallType, Collision::AnimationType::Fall);
    EXPECT_TRUE(r.player->InAction());
    EXPECT_FALSE(r.animator().getBool("InputActivated"));
  }
}

TEST(Player, ASecondFailureRestartsTheWaitForTheRestartMenu) {
  PlayerRun r;
  r.player->activate();
  r.player->deactivate(2.0f);
  r.world.run(1.5);
  r.player->deactivate(2.0f);
  r.world.run(1.5);
  EXPECT_TRUE(r.player->RestartPending()) << "three seconds after the first, one after the second";
  r.world.run(0.7);
  EXPECT_FALSE(r.player->RestartPending());
}

// Every zone switch, on and off: the mode it names and what it leaves behind.
TEST(Player, ZoneSwitchesSetTheirModeAndComeBackToRunning) {
  struct Case {
    const char* name;
    void (game::Player::*fn)(bool);
    Mode on;
    bool inActionOn;
    // Whether the stack survives switching on: the beam and the shortcut leave it alone, both
    // swings empty it.
    bool keepsHoops;
    const char* parameter;  // the animator bool the switch sets, or null
  };
  const Case cases[] = {
      {"balance", &game::Player::activateBalance, Mode::Balance, false, true, "Balancing"},
      {"shortcut", &game::Player::activateShortcut, Mode::Shortcut, false, true, nullptr},
      {"chain swing", &game::Player::activateSwingingV1, Mode::ChainSwing, true, false,
       "SwingingV1"},
      {"rotating swing", &game::Player::activateSwingingV2, Mode::RotatingSwing, true, false,
       "SwingingV2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run for each case, so that the stack and the mode log start afresh.
    PlayerRun r;
    r.player->activate();
    r.addHoops(2);
    (r.player->*c.fn)(true);
    EXPECT_EQ(r.player->CurrentMode(), c.on);
    EXPECT_EQ(r.player->InAction(), c.inActionOn);
    // Three is the starting hoop and the two added above.
    EXPECT_EQ(r.hoops().HoopsCount(), c.keepsHoops ? 3 : 0);
    if (c.parameter) {
      EXPECT_TRUE(r.animator().getBool(c.parameter));
    }
    r.world.tick(5);
    (r.player->*c.fn)(false);
    EXPECT_EQ(r.player->CurrentMode(), Mode::Running);
    EXPECT_FALSE(r.player->InAction());
    if (c.parameter) {
      EXPECT_FALSE(r.animator().getBool(c.parameter));
    }
    const std::vector<std::string> modes = r.modes();
    EXPECT_EQ(modes.back(), "Running");
    // The entry just before the last must be the zone's own mode, so switching off may log nothing
    // between it and "Running". For the beam the list ends "Balance", "Running".
    EXPECT_EQ(modes[modes.size() - 2], game::Player::modeName(c.on));
  }
}

TEST(Player, TheShortcutAndBalanceSwitchesReachTheSteering) {
  PlayerRun r;
  r.player->activate();
  r.player->activateShortcut(true);
  EXPECT_TRUE(r.input().ShortcutActivated());
  // Balance goes on while the shortcut is still on. Each flag is read straight after its own
  // switch, so nothing here says whether one outlives the other.
  r.player->activateBalance(true);
  EXPECT_TRUE(r.input().BalanceActivated());
}

TEST(Player, TheChainSwingHangsTheBodyFreeAndGivesWalkingBackOnlyAtTheNextUpdate) {
  PlayerRun r;
  r.player->activate();
  r.world.run(0.5);
  r.player->activateSwingingV1(true);
  EXPECT_FALSE(r.player->WalkerController()->enabled());
  EXPECT_TRUE(r.body().useGravity());
  EXPECT_FALSE(r.body().isKinematic());
  // Hung on the character by the test, so that there is a joint for switching off to remove.
  r.player->gameObject().addComponent<engine::HingeJoint>();
  r.world.tick(10);
  r.player->activateSwingingV1(false);
  // The joint goes within the call itself, with no frame in between, unlike walking and gravity.
  EXPECT_FALSE(r.player->getComponent<engine::HingeJoint>());
  EXPECT_FALSE(r.player->WalkerController()->enabled()) << "not in the same frame";
  // Gravity and the walker change back together in the next update. Code that runs right after the
  // switch in the same frame still finds a free body that does not walk.
  EXPECT_TRUE(r.body().useGravity());
  r.world.tick();
  EXPECT_TRUE(r.player->WalkerController()->enabled());
  EXPECT_FALSE(r.body().useGravity());
}

TEST(Player, TheRotatingSwingHoldsTheBodyForTheZoneAndPutsTheModelBack) {
  PlayerRun r;
  r.player->activate();
  r.player->activateSwingingV2(true);
  // The opposite of the chain swing: here the body is kinematic and without gravity, so physics
  // does not move it and the zone can.
  EXPECT_TRUE(r.body().isKinematic());
  EXPECT_FALSE(r.body().useGravity());
  EXPECT_FALSE(r.player->WalkerController()->enabled());
  // Moved off its place by hand, so that the check for a zero local position has something to put
  // back.
  r.player->PlayerModel()->transform().setLocalPosition({0, -2, 0});
  r.player->activateSwingingV2(false);
  EXPECT_FALSE(r.body().isKinematic());
  // Walking is back within the call; this swing does not wait for the next update as the chain
  // swing does.
  EXPECT_TRUE(r.player->WalkerController()->enabled());
  EXPECT_EQ(r.body().collisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
  EXPECT_EQ(r.player->PlayerModel()->transform().localPosition(), engine::Vector3(0, 0, 0));
}

TEST(Player, TheFinishZonesStopTheRunForGood) {
  struct Case {
    void (game::Player::*fn)();
    Mode mode;
    const char* parameter;
    // The two finishes differ here: the first clears the animator's "InputActivated" bool, the
    // second leaves it set although the input controller itself is stopped in both.
    bool inputParameterAfter;
  };
  const Case cases[] = {
      {&game::Player::activateFinishZoneV1, Mode::DanceFinish, "EnterFinishZoneV1", false},
      {&game::Player::activateFinishZoneV2, Mode::PlatformFinish, "EnterFinishZoneV2", true},
  };
  for (const Case& c : cases) {
    PlayerRun r;
    r.player->activate();
    r.world.run(0.5);
    engine::GameObject* place = r.world.create("Place");
    place->transform().setPosition({0, 0, 30});
    // Finishing takes two steps. This one gives the steering a target and leaves the character
    // running towards it; the finish switch called afterwards drops the target, stops the input
    // and holds the body still.
    r.player->enterFinishZone(&place->transform());
    EXPECT_TRUE(r.player->InAction());
    EXPECT_EQ(r.input().targetToFollow(), &place->transform());
    EXPECT_TRUE(r.player->AdditionalAnimatorController()->TurnAroundStopped());
    EXPECT_EQ(r.player->CurrentMode(), Mode::Running) << "still walking to the place";
    (r.player->*c.fn)();
    EXPECT_EQ(r.player->CurrentMode(), c.mode);
    EXPECT_FALSE(r.player->InputController()->IsActive());
    EXPECT_EQ(r.input().targetToFollow(), nullptr);
    EXPECT_TRUE(r.body().isKinematic());
    EXPECT_FALSE(r.player->WalkerController()->enabled());
    EXPECT_TRUE(r.animator().getBool(c.parameter));
    EXPECT_EQ(r.animator().getBool("InputActivated"), c.inputParameterAfter);
  }
}

TEST(Player, AMissingSkinKeepsTheModelAndStillStartsWithOneHoop) {
  PlayerRun r;
  r.addHoops(2);
  game::PlayerModel* model = r.player->PlayerModel();
  engine::test::LogCapture log;
  r.player->changePlayerModel(99);
  EXPECT_EQ(r.player->PlayerModel(), model);
  // The stack goes from three back to one even though no skin was changed, so the reset does not
  // depend on the new model being found.
  EXPECT_EQ(r.hoops().HoopsCount(), 1);
  r.player->changePlayerModel(2);
  r.world.tick();
  ASSERT_TRUE(r.player->PlayerModel());
  EXPECT_EQ(r.player->PlayerModel()->gameObject().name(), "model_2");
  EXPECT_EQ(r.hoops().SpinePoint()->FollowTarget(), r.player->PlayerModel()->Spine());
  // Counted under the holder after a frame has passed. A replaced skin left beside the new one
  // would make it 2.
  EXPECT_EQ(r.player->AnimationController()
                ->ModelHolder()
                ->gameObject()
                .getComponentsInChildren<game::PlayerModel>(true)
                .size(),
            1u)
      << "the old skin is gone";
}

}  // namespace
