// SPDX-License-Identifier: MIT
#include "game/path/player_path_follower.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/turn_towards_path_follower.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::BezierPath;
using engine::Vector3;
using game::PlayerPathFollower;

namespace {

// Expected values are worked out with this step, so it must match the frame length a plain
// world.tick() advances; at speed 6 the distance then grows by 0.1 a frame.
constexpr float kDt = 1.0f / 60.0f;

// Each axis is checked on its own, so a failure shows which one is off, and the points may be
// slightly further apart than eps in total. The checks are non-fatal: the test runs on after a
// mismatch.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A straight 20 m track heading +Z from the origin (its normal is +X), and a follower
// object that wakes with the settings the test gives before start().
struct FollowerWorld {
  engine::test::TestWorld world;
  // Not owned here. ADestroyedPathStopsTheFollowing destroys the track's object, and from then on
  // this pointer must not be dereferenced.
  BezierPath* path = nullptr;
  engine::GameObject* object = nullptr;
  engine::GameObject* rotation = nullptr;
  PlayerPathFollower* follower = nullptr;
  int ended = 0;
  int ready = 0;

  // `start` is set on the object before the first tick because placement projects that position
  // onto the track: (0, 0, 10.5) begins at distance 10.5.
  explicit FollowerWorld(const std::vector<Vector3>& anchors = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}},
                         Vector3 start = {0, 0, 0}) {
    path = &world.create("Track")->addComponent<BezierPath>();
    path->fromPoints(anchors, false);
    object = world.create("Heading");
    object->transform().setPosition(start);
    rotation = world.create("Rotation", &object->transform());
    follower = &object->addComponent<PlayerPathFollower>();
    follower->setPathSource(path);
    follower->setRotationTransform(&rotation->transform());
    // The handlers hold this struct's address, so it must not be copied or moved. They are
    // attached before the first tick so that the ready event raised during it is counted.
    follower->PathEnded.add([this] { ++ended; });
    follower->ReadyToFollow.add([this] { ++ready; });
  }
};

TEST(PlayerPathFollower, NewComponentHasTheDesignDefaults) {
  engine::test::TestWorld world;
  auto& follower = world.create("Heading")->addComponent<PlayerPathFollower>();
  EXPECT_EQ(follower.Speed, 10.0f);
  EXPECT_EQ(follower.Offset(), 0.0f);
  EXPECT_EQ(follower.rotationSpeed(), 10.0f);
  EXPECT_EQ(follower.PathSource(), nullptr);
  EXPECT_FALSE(follower.IsReadyToFollow());
  EXPECT_FALSE(follower.CanFollow);
  // Without a path it stays waiting and reads time 0.
  world.tick(5);
  EXPECT_FALSE(follower.IsReadyToFollow());
  EXPECT_FALSE(follower.CanFollow);
  EXPECT_EQ(follower.PathTime(), 0.0f);
  EXPECT_EQ(follower.PathDirection(), engine::Vec3::zero);
}

TEST(PlayerPathFollower, StartPlacesTheObjectAtItsClosestPointAndTheOffset) {
  struct Case {
    bool followAtStart;
    float offset;
  } cases[] = {{true, 0.0f}, {true, 0.5f}, {false, -1.5f}};
  for (const Case& c : cases) {
    // The object starts off the track on purpose: the closest point to (3, 2, 5) is (0, 0, 5), so
    // its own x and height are dropped and only the offset along +X remains. Distance 5 of 20
    // gives path time 0.25.
    FollowerWorld w({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {3, 2, 5});
    w.follower->setFollowAtStart(c.followAtStart);
    w.follower->setOffset(c.offset);
    w.follower->Speed = 0.0f;  // hold it at the placed distance
    w.follower->CanFollow = false;
    w.world.tick();
    expectNear(w.object->transform().position(), {c.offset, 0, 5});
    EXPECT_NEAR(w.follower->distanceTravelled(), 5.0f, 1e-3f);
    EXPECT_TRUE(w.follower->IsReadyToFollow());
    EXPECT_EQ(w.ready, 1);
    EXPECT_NEAR(w.follower->PathTime(), 0.25f, 1e-3f);
    // The rotation object takes the path's frame, rolled a quarter turn about forward.
    const engine::Quaternion expected =
        w.path->rotationAtDistance(5.0f) * engine::angleAxis(90.0f, engine::Vec3::forward);
    EXPECT_LT(engine::angle(w.rotation->transform().localRotation(), expected), 0.01f);
  }
}

TEST(PlayerPathFollower, PublishesTheHeadingAndTheWayToItsOffsetPointWithoutMoving) {
  FollowerWorld w({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {0, 0, 2});
  w.follower->setOffset(1.0f);
  w.follower->setSpeed(6.0f);
  w.world.tick();  // start places it at (1, 0, 2), then the first frame runs
  const Vector3 placed = w.object->transform().position();
  expectNear(placed, {1, 0, 2});
  for (int frame = 1; frame <= 30; ++frame) {
    // Read before the tick, because the frame publishes its directions from the old distance and
    // then steps. It is 2.1 on the first pass and 5.0 on the thirtieth, so the way to the offset
    // point grows from 0.1 to 3 units along +Z; it is not normalised.
    const float d = w.follower->distanceTravelled();
    w.world.tick();
    expectNear(w.follower->PathDirection(), {0, 0, 1});
    // From the object (never moved) to the offset point at the distance before the step.
    expectNear(w.follower->PathDirectionWithOffset(), Vector3(1, 0, d) - placed);
    EXPECT_NEAR(w.follower->distanceTravelled(), d + 6.0f * kDt, 1e-4f);
  }
  expectNear(w.object->transform().position(), placed);
  EXPECT_EQ(w.follower->Speed, 6.0f);
}

// The end is reported when the distance comes within 1 unit of the end (of the start when
// running backwards), tested after each step.
TEST(PlayerPathFollower, EndIsReportedWithinOneUnitOfTheEnd) {
  struct Case {
    const char* what;
    // The sign picks which end is tested. Zero is tested against the start, so standing at 0.5
    // ends on the first frame, while running forwards from 0 does not end there.
    float speed;
    float startZ;
    int frames;
    int expectedEndFrame;  // 0: no end within `frames`
  } cases[] = {
      {"forwards", 9.0f, 0.0f, 200, 127},    // 0.15 a frame: 19.05 after 127 steps
      {"backwards", -9.0f, 10.5f, 200, 64},  // 10.5 − 0.15 × 64 = 0.9
      {"standing at the start", 0.0f, 0.5f, 5, 1},
      {"standing in the middle", 0.0f, 5.0f, 60, 0},
      {"a step wider than the window passes it", 270.0f, 0.0f, 10, 0},  // 18, then 22.5
  };
  for (const Case& c : cases) {
    FollowerWorld w({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {0, 0, c.startZ});
    w.follower->setSpeed(c.speed);
    int endFrame = 0;
    for (int frame = 1; frame <= c.frames; ++frame) {
      w.world.tick();
      // Latches the first frame on which the event was seen; later frames must not overwrite it.
      if (w.ended > 0 && endFrame == 0) endFrame = frame;
    }
    EXPECT_EQ(endFrame, c.expectedEndFrame) << c.what;
    // The loop keeps ticking after the end, so this also proves that the event is not raised again
    // while the distance stays inside the window.
    EXPECT_LE(w.ended, 1) << c.what;
    // Reaching the end clears CanFollow. A follower that stepped over the window still has it set.
    EXPECT_EQ(w.follower->CanFollow, c.expectedEndFrame == 0) << c.what;
  }
}

TEST(PlayerPathFollower, AfterTheEndTheHeadingIsThePathsAtNinetyPercent) {
  // The track bends to +X at its end, so the end heading and the 90 % heading differ.
  FollowerWorld w({{0, 0, 0}, {0, 0, 30}, {10, 0, 32}});
  // Half a unit a frame cannot jump the one-unit end window, and 120 frames cover 60 units, more
  // than the length of this track.
  w.follower->setSpeed(30.0f);
  w.world.tick(120);
  ASSERT_EQ(w.ended, 1);
  const Vector3 atNinety = glm::normalize(w.path->directionAtTime(0.9f));
  expectNear(w.follower->PathDirection(), atNinety);
  // Guards the test itself: on a track whose two headings agreed, the check above would pass with
  // either of them.
  EXPECT_GT(glm::length(atNinety - w.path->directionAtTime(1.0f)), 0.05f);
  // Ended: the distance no longer moves.
  const float d = w.follower->distanceTravelled();
  w.world.tick(10);
  EXPECT_EQ(w.follower->distanceTravelled(), d);
}

TEST(PlayerPathFollower, SetPathStartsOverFromZeroWithoutMovingTheObject) {
  FollowerWorld w({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {0, 0, 10});
  w.follower->setSpeed(60.0f);
  w.world.tick(20);
  ASSERT_EQ(w.ended, 1);
  auto& other = w.world.create("Other")->addComponent<BezierPath>();
  other.fromPoints({{5, 0, 0}, {15, 0, 0}, {25, 0, 0}}, false);  // heading +X
  const Vector3 before = w.object->transform().position();
  // The checks up to the next tick hold at once: setPath itself zeroes the distance, turns
  // following back on after the end and raises the ready event a second time.
  w.follower->setPath(&other);
  EXPECT_EQ(w.follower->PathSource(), &other);
  EXPECT_EQ(w.follower->distanceTravelled(), 0.0f);
  EXPECT_TRUE(w.follower->CanFollow);
  EXPECT_EQ(w.ready, 2);
  w.world.tick();
  expectNear(w.object->transform().position(), before);
  expectNear(w.follower->PathDirection(), {1, 0, 0});
  EXPECT_NEAR(w.follower->distanceTravelled(), 1.0f, 1e-4f);
  // Placing re-anchors at the closest distance to where the object stands (x = 0 → the start).
  w.follower->place();
  expectNear(w.object->transform().position(), {5, 0, 0});
}

TEST(PlayerPathFollower, SetPathWithoutFollowAtStartWaits) {
  FollowerWorld w;
  // Must come before the first tick, which reads it. The flag also governs setPath, so a new path
  // makes the follower ready but leaves it standing at 0.
  w.follower->setFollowAtStart(false);
  w.world.tick(3);
  EXPECT_FALSE(w.follower->CanFollow);
  w.follower->setPath(w.path);
  EXPECT_FALSE(w.follower->CanFollow);
  EXPECT_TRUE(w.follower->IsReadyToFollow());
  w.world.tick(3);
  EXPECT_EQ(w.follower->distanceTravelled(), 0.0f);
}

TEST(PlayerPathFollower, RotationObjectTurnsTowardsThePathAtItsRotationSpeed) {
  FollowerWorld w({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});  // heading +X
  // Slow enough that the whole test covers about 0.1 units, far from the end of the track.
  w.follower->setSpeed(0.1f);
  w.world.tick();
  engine::Transform& r = w.rotation->transform();
  // The first frame puts the rotation object straight onto the path's rotation instead of turning
  // it there, so the goal can be read back here.
  const engine::Quaternion goal = r.localRotation();
  r.setLocalRotation(engine::identityRotation());
  const float startAngle = engine::angle(r.localRotation(), goal);
  w.world.tick(30);
  // Thirty frames are half a second, so 10 degrees a second closes 5 degrees of the gap.
  EXPECT_NEAR(engine::angle(r.localRotation(), goal), startAngle - 10.0f * 30 * kDt, 0.05f);
  w.follower->setRotationSpeed(1000.0f);
  // Half a second at 1000 degrees a second allows 500 degrees, more than any gap, so the turn must
  // stop on the goal without overshooting.
  w.world.tick(30);
  EXPECT_LT(engine::angle(r.localRotation(), goal), 0.05f);
}

TEST(PlayerPathFollower, PathTimeIsMeasuredFromWhereTheObjectIsNow) {
  FollowerWorld w;
  w.world.tick();
  // One frame at the default speed has travelled only about 0.17 units, a time near 0.008. Reading
  // 15 / 20 = 0.75 shows that the position counts, not the distance travelled; the 0.3 sideways
  // does not matter.
  w.object->transform().setPosition({0.3f, 0, 15});
  EXPECT_NEAR(w.follower->PathTime(), 0.75f, 1e-3f);
  // Behind the start the closest point is the start itself, so the time is held at 0.
  w.object->transform().setPosition({0, 0, -5});
  EXPECT_NEAR(w.follower->PathTime(), 0.0f, 1e-3f);
}

TEST(PlayerPathFollower, ADestroyedPathStopsTheFollowing) {
  FollowerWorld w;
  // Three frames at the default speed of 10 bring the distance to 0.5, so stopping there differs
  // from never having started.
  w.world.tick(3);
  const float d = w.follower->distanceTravelled();
  engine::destroyImmediate(&w.path->gameObject());
  w.world.tick(3);
  EXPECT_EQ(w.follower->PathSource(), nullptr);
  EXPECT_EQ(w.follower->distanceTravelled(), d);
}

TEST(TurnTowardsPathFollower, FacesThePathHeadingWithTheFacingRule) {
  FollowerWorld w({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});  // heading +X
  w.follower->setSpeed(1.0f);
  engine::GameObject* arrow = w.world.create("Arrow");
  auto& turn = arrow->addComponent<game::TurnTowardsPathFollower>();
  EXPECT_EQ(turn.turnSpeed, 500.0f);
  EXPECT_EQ(turn.fallOffAngle(), 90.0f);
  turn.controller = w.follower;
  w.world.tick();
  // A right angle to the right: the full rate for one frame.
  EXPECT_NEAR(turn.currentYRotation(), 500.0f * kDt, 1e-3f);
  // About 82 degrees remain, some ten frames at the full rate; 90 frames leave ample time to
  // settle, while the follower moves only 1.5 units.
  w.world.tick(90);
  EXPECT_NEAR(turn.currentYRotation(), 90.0f, 0.05f);
  expectNear(arrow->transform().forward(), {1, 0, 0}, 1e-3f);
}

TEST(TurnTowardsPathFollower, WithoutAControllerItWarnsAndSwitchesItselfOff) {
  engine::test::LogCapture log;
  engine::test::TestWorld world;
  engine::GameObject* arrow = world.create("Arrow");
  // A yaw other than zero, so that a rotation left alone can be told from one reset to identity.
  arrow->transform().setLocalRotation(engine::euler(0, 30, 0));
  auto& turn = arrow->addComponent<game::TurnTowardsPathFollower>();
  world.tick(3);
  EXPECT_TRUE(log.contains("No controller script has been assigned"));
  EXPECT_TRUE(log.contains("Arrow"));
  EXPECT_FALSE(turn.enabled());
  EXPECT_NEAR(arrow->transform().localEulerAngles().y, 30.0f, 1e-3f);
}

}  // namespace
