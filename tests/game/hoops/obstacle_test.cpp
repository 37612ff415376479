// SPDX-License-Identifier: MIT
// Obstacles met by the running character: a hit costs the stack or ends the run, a spent
// obstacle lets the character through, fever smashes it; a block stack bursts apart.
#include "game/hoops/obstacle.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/game/player/player_fixture.hpp"

namespace {

using Mode = game::Player::Mode;
using player_test::PlayerRun;
using player_test::trackScene;

// A wall across the track `distance` along it; ids 10 and up are free in the fixture.
std::string wallAt(float distance, const std::string& obstacleFields,
                   const std::string& layers = R"(["Player"])") {
  // `obstacleFields` is bare `"key": value` text: the comma before it is added here, and only when
  // it isn't empty, so a caller must not write its own. The box is 2 high about y = 1 and 0.5
  // thick, so a wall at distance 8 reaches from 7.75 to 8.25 along a straight track; the position
  // checks below lean on that.
  return R"({"name": "Wall", "id": 10, "layer": "Obstacle", "components": [
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": )" +
         std::to_string(distance) + R"(}},
      {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [8, 2, 0.5]}},
      {"type": "Obstacle", "fields": {"_triggerLayerMask": )" +
         layers + (obstacleFields.empty() ? "" : ", " + obstacleFields) + "}}]}";
}

// A pickup that starts fever with a fever count of one.
std::string pickupAt(float distance) {
  // Ids 20 and 21 keep clear of the wall's 10 and the holder's 30, so a pickup and an obstacle can
  // be joined into one scene text.
  return R"({"name": "PickupPlace", "id": 20, "components": [
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": )" +
         std::to_string(distance) + R"(}}], "children": [
      {"prefab": "prefabs/hoop_pickup", "id": 21, "name": "Pickup"}]})";
}

// Looked up afresh each time: a smashed root is gone from the scene.
engine::GameObject* find(const std::string& name) {
  // Only root objects are searched, so a child such as "Part" can't be found this way. Null is a
  // normal answer: the tests read it as proof that an object was removed.
  for (engine::GameObject* root : engine::SceneManager::activeScene().getRootGameObjects()) {
    if (root->name() == name) return root;
  }
  return nullptr;
}

// Keeps the order in which the events came, so comparing the whole list also proves that no
// further obstacle event was reported.
std::vector<std::string> outcomes(const PlayerRun& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events) {
    if (e.value("event", "") == "obstacle") out.push_back(e.value("outcome", ""));
  }
  return out;
}

float playerZ(const PlayerRun& r) { return r.player->transform().position().z; }

// Frame by frame until the pickup has started fever, for at most a few seconds.
bool runUntilFever(PlayerRun& r) {
  // The mode is tested before each tick and once more after the loop, so fever that starts on the
  // very last frame still counts.
  for (int frame = 0; frame < 300 && !r.player->InFeverMode(); ++frame) r.world.tick();
  return r.player->InFeverMode();
}

TEST(Obstacle, AHitWithHoopsCostsThemAllAndASpentObstacleLetsTheCharacterThrough) {
  PlayerRun r(trackScene(wallAt(8, "")));
  auto* wall = find("Wall")->getComponent<game::Obstacle>();
  int raised = 0;
  wall->CollisionEvent().add([&] { ++raised; });
  r.player->activate();
  // These two come on top of the hoop the character starts with, so a single hit has to take three
  // to leave none.
  r.addHoops(2);
  r.world.run(3.0);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(r.hoops().HoopsCount(), 0);
  EXPECT_EQ(r.player->PreviousCollisionData().HitFallType,
            game::PlayerCollisiongData::AnimationType::Hit);
  EXPECT_FALSE(wall->CanCollide());
  for (const auto& c : wall->Colliders()) EXPECT_FALSE(c->enabled());
  // The wall's far face is at 8.25, so a position past 9 can't be reached by stopping against it.
  EXPECT_GT(playerZ(r), 9.0f) << "through the spent wall";
  // The full list of modes shows that the hit is passing: the character goes back to running by
  // itself and never falls.
  EXPECT_EQ(r.modes(), (std::vector<std::string>{"Waiting", "Running", "Hit", "Running"}));
  EXPECT_EQ(outcomes(r), (std::vector<std::string>{"hit"}));
}

TEST(Obstacle, AHitWithNoHoopFailsTheLevelAndTheFallCopiesTheObstaclesDirection) {
  // Both values are run so that a flag left at its default can't pass for one copied from the
  // obstacle.
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "falls backwards" : "falls forwards");
    PlayerRun r(trackScene(wallAt(
        6, std::string(R"("_collisionFallbackAnimation": )") + (backwards ? "true" : "false"))));
    r.player->activate();
    // The start hoop has to go as well, otherwise the hit would cost that hoop instead of ending
    // the run.
    r.hoops().detachAllHoops();
    r.world.run(2.0);
    EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
    EXPECT_EQ(r.player->PreviousCollisionData().HitFallType,
              game::PlayerCollisiongData::AnimationType::Fall);
    EXPECT_EQ(r.player->PreviousCollisionData().FallBackAnimation, backwards);
    EXPECT_TRUE(r.player->RestartPending());
    EXPECT_LT(playerZ(r), 6.0f) << "stopped at the wall";
  }
}

TEST(Obstacle, OneThatStaysSolidHitsOnEveryNewContact) {
  PlayerRun r(trackScene(wallAt(8, R"("_deactivateOnCollision": false)")));
  auto* wall = find("Wall")->getComponent<game::Obstacle>();
  r.player->activate();
  r.addHoops(1);
  r.world.run(2.5);
  // Fatal, because the second half of the test needs a character with nothing left on the stack.
  ASSERT_EQ(r.hoops().HoopsCount(), 0) << "the first hit took the hoop";
  EXPECT_TRUE(wall->CanCollide());
  EXPECT_LT(playerZ(r), 8.0f) << "the wall still stands in the way";
  // The character has been held at the standing wall since the first hit. If lasting contact
  // counted again, it would have fallen by now with no hoops left.
  ASSERT_NE(r.player->CurrentMode(), Mode::Fallen);

  // Back off and run in again: a new contact, now with nothing left to lose.
  r.body().setVelocity({0, 0, 0});
  // Three units back along z parts the two colliders, so the next touch is a new contact rather
  // than the old one going on.
  r.player->transform().setPosition(r.player->transform().position() - engine::Vector3(0, 0, 3));
  r.world.run(2.0);
  EXPECT_EQ(r.player->CurrentMode(), Mode::Fallen);
  EXPECT_EQ(outcomes(r), (std::vector<std::string>{"hit", "hit"}));
}

TEST(Obstacle, IgnoresWhatIsNotOnItsLayers) {
  // The wall is the same solid box as in the other tests; only the layer mask differs, so the mask
  // alone must account for the missing hit.
  PlayerRun r(trackScene(wallAt(8, "", R"(["Hoop"])")));
  r.player->activate();
  r.addHoops(2);
  r.world.run(2.5);
  EXPECT_EQ(r.hoops().HoopsCount(), 2 + 1) << "the start hoop and the two added stay on";
  EXPECT_TRUE(find("Wall")->getComponent<game::Obstacle>()->CanCollide());
  EXPECT_TRUE(outcomes(r).empty());
}

TEST(Obstacle, FeverSmashesItOrItsHolderAndLeavesThePlayerAlone) {
  struct Case {
    const char* name;
    std::string scene;
    const char* gone;  // the object fever removes
  };
  // Here the collider sits on a child while the Obstacle and the Rigidbody are on the root, so the
  // contact has to reach the component from another object. `_parentHolder` refers to the root's
  // own id 30, which makes the whole "Holder" the thing to remove.
  const std::string holder = R"({"name": "Holder", "id": 30, "components": [
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 10}},
      {"type": "Obstacle", "fields": {"_triggerLayerMask": ["Player"], "_parentHolder": {"ref": 30}}},
      {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}], "children": [
      {"name": "Part", "layer": "Obstacle", "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [8, 2, 0.5]}}]}]})";
  const Case cases[] = {
      {"own object", wallAt(10, ""), "Wall"},
      {"parent holder", holder, "Holder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Five seconds of fever outlast the 2.5 second run below, so the wall at 10 is met while fever
    // is still on.
    PlayerRun r(trackScene(pickupAt(3) + ",\n" + c.scene, player_test::feverCount(1, 5.0f)));
    // Valid only until the smash destroys the object; after the run the test goes by `raised` and
    // a fresh `find`.
    auto* obstacle = find(c.gone)->getComponent<game::Obstacle>();
    int raised = 0;
    obstacle->CollisionEvent().add([&] { ++raised; });
    r.player->activate();
    ASSERT_TRUE(runUntilFever(r));
    // A copy, not a reference, so it still holds the state from before the smash when the two are
    // compared.
    const auto before = r.player->PreviousCollisionData();
    r.world.run(2.5);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(find(c.gone), nullptr) << "smashed";
    EXPECT_TRUE(r.player->InFeverMode());
    EXPECT_EQ(r.player->CurrentMode(), Mode::Fever);
    EXPECT_EQ(r.hoops().HoopsCount(), 0);
    EXPECT_TRUE(r.player->PreviousCollisionData().isEmpty());
    EXPECT_EQ(before.HitFallType, r.player->PreviousCollisionData().HitFallType);
    EXPECT_GT(playerZ(r), 11.0f) << "the run goes on";
    EXPECT_EQ(outcomes(r), (std::vector<std::string>{"smashed"}));
  }
}

TEST(Obstacle, FeverEndedOnTheClockHitsAgainEvenInSlowMotion) {
  // Fever lasts 1 s of real time; at a quarter of the speed the character covers so little
  // ground in it that the wall is met after fever has ended.
  PlayerRun r(trackScene(pickupAt(3) + ",\n" + wallAt(9, ""), player_test::feverCount(1, 1.0f)));
  r.player->activate();
  ASSERT_TRUE(runUntilFever(r));
  // Slowed only once fever is on, so the approach to the pickup runs at normal speed. The 1.2
  // seconds run next move the game by about 0.3 seconds, yet outlast the one second of fever.
  engine::Time::setTimeScale(0.25f);
  r.world.run(1.2);
  EXPECT_FALSE(r.player->InFeverMode()) << "ended on the real-time clock";
  // The time scale is static and would carry over into later tests. Nothing between the two calls
  // can leave the test early, since the check there is an EXPECT.
  engine::Time::setTimeScale(1.0f);
  r.addHoops(1);
  r.world.run(3.0);
  EXPECT_EQ(outcomes(r), (std::vector<std::string>{"hit"}));
  EXPECT_NE(find("Wall"), nullptr) << "not smashed";
}

TEST(BlockObstacle, HoldsTheStackStillThenBurstsItOutwardsAndClearsTheHolderLater) {
  // The blocks are 0.6 cubes. "Top" has its underside at 0.7 and hangs over the gap between the
  // other two, resting on nothing, so it would drop during the first second if the bodies weren't
  // held.
  PlayerRun r(trackScene(R"({"name": "Stack", "id": 40, "position": [0, 0, 30], "components": [
      {"type": "BlockObstacle", "fields": {"_forceStrength": 3000, "_forceRadius": 4,
                                           "_forceUpStrength": 0.5, "_torqueForce": 200}}],
     "children": [
      {"name": "Left", "layer": "Debris", "position": [-0.6, 0.35, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1}}, {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]},
      {"name": "Right", "layer": "Debris", "position": [0.6, 0.35, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1}}, {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]},
      {"name": "Top", "layer": "Debris", "position": [0, 1.0, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1}}, {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 0.6]}}]}]})"));
  engine::GameObject* stack = find("Stack");
  auto* burst = stack->getComponent<game::BlockObstacle>();
  // Fatal, because the code below indexes the bodies up to 2 and relies on their order: left,
  // right, top.
  ASSERT_EQ(burst->Bodies().size(), 3u);
  r.world.run(1.0);
  for (const auto& rb : burst->Bodies()) {
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->transform().parent(), &stack->transform()) << "still standing";
  }
  const engine::Vector3 top = stack->transform().find("Top")->position();

  burst->addImpulse();
  // Plain pointers are taken out of the component because it goes away with the holder, while the
  // blocks, by then detached, live on.
  std::vector<engine::Rigidbody*> bodies;
  for (const auto& rb : burst->Bodies()) bodies.push_back(rb.get());
  for (engine::Rigidbody* rb : bodies) {
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(rb->transform().parent(), nullptr) << "keeps its place in the world";
  }
  // No tick has run since the impulse, so a changed height could only come from losing the
  // parent's transform.
  EXPECT_NEAR(bodies[2]->transform().position().y, top.y, 1e-4f);
  r.world.run(0.5);
  // The block began at x = -0.6, so it must have moved at least 0.4 outwards in half a second; the
  // right one mirrors it.
  EXPECT_LT(bodies[0]->transform().position().x, -1.0f) << "pushed out to the left";
  EXPECT_GT(bodies[1]->transform().position().x, 1.0f) << "pushed out to the right";
  EXPECT_GT(glm::length(bodies[2]->angularVelocity()), 0.1f) << "spun";
  // Half a second has passed since the burst already, so this ends well beyond the holder's
  // lifetime.
  r.world.run(game::BlockObstacle::kHolderLifetime);
  EXPECT_EQ(find("Stack"), nullptr) << "the empty holder is gone";
  EXPECT_EQ(bodies[0]->gameObject().name(), "Left") << "the blocks stay in the scene";
}

}  // namespace
