// SPDX-License-Identifier: MIT
#include "game/path/spline_follower.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::BezierPath;
using engine::EndOfPathInstruction;
using engine::GameObject;
using engine::Vector3;
using game::SplineFollower;

namespace {

// Expected distances are worked out as speed times this step times the frame count, so they hold
// only while one frame of world.tick() lasts 1/60 s.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kEps = 1e-3f;

// The tolerance is applied per axis, so a failure names the axis that is off. Tests that check a
// smaller step than the default allows pass a tighter value.
void expectNear(const Vector3& actual, const Vector3& expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// A straight track of 20 m from `start` along `heading` (a unit vector on the ground); by
// default heading +Z from the origin (normal +X).
struct FollowerWorld {
  // Declared first so that it exists before the objects created through it. The pointers below
  // refer to those objects, and the fixture never deletes them.
  engine::test::TestWorld world;
  BezierPath* path = nullptr;
  GameObject* runner = nullptr;
  SplineFollower* follower = nullptr;

  // The three anchors are collinear and 10 m apart. The heading has to be a unit vector, because
  // the tests turn distance into path time by dividing by 20.
  explicit FollowerWorld(Vector3 start = {0, 0, 0}, Vector3 heading = {0, 0, 1}) {
    path = &world.create("Track")->addComponent<BezierPath>();
    path->fromPoints({start, start + heading * 10.0f, start + heading * 20.0f}, false);
    runner = world.create("Runner");
    follower = &runner->addComponent<SplineFollower>();
    // Handing the path over this way does not initialise the follower yet; that waits for the
    // first tick. Tests can therefore still subscribe to SplineInitializeEvent after building the
    // fixture. setPath, by contrast, initialises within the call.
    follower->setSpline(path);
  }
};

TEST(SplineFollower, NewComponentHasTheDesignDefaults) {
  FollowerWorld w;
  EXPECT_EQ(w.follower->FollowSpeed(), 10.0f);
  EXPECT_EQ(w.follower->SplineOffset(), 0.0f);
  EXPECT_EQ(w.follower->followAs(), game::SplineFollowTargetType::Transform);
  EXPECT_EQ(w.follower->endOfSplineInstruction(), EndOfPathInstruction::Stop);
  expectNear(w.follower->rotationOffset(), {0, 0, 90});
  EXPECT_EQ(w.follower->directionLerpSpeed(), 1.0f);
  // Follows at start by default, and measures its own transform.
  EXPECT_TRUE(w.follower->CanFollow());
  // The follower's own transform is the target from the outset, while the rotation transform stays
  // null until placeOnSpline fills it in.
  EXPECT_EQ(w.follower->targetTransform(), &w.runner->transform());
  EXPECT_EQ(w.follower->rotationTransform(), nullptr);
}

TEST(SplineFollower, ScenePathIsTakenUpBeforeTheFirstFrame) {
  FollowerWorld w;
  std::vector<BezierPath*> seen;
  w.follower->SplineInitializeEvent.add([&](BezierPath* p) { seen.push_back(p); });
  EXPECT_FALSE(w.follower->SplineInitialized());
  w.world.tick();
  EXPECT_TRUE(w.follower->SplineInitialized());
  // Comparing the whole list checks both that the event fired exactly once and that it carried the
  // scene's path.
  EXPECT_EQ(seen, std::vector<BezierPath*>{w.path});
}

struct AdvanceCase {
  float speed;
  float offset;
  int frames;
};

class SplineFollowerAdvance : public ::testing::TestWithParam<AdvanceCase> {};

// The distance is read after the last frame's advance, but the guide point was placed before that
// advance, so the two differ by one frame of travel. Each case stays short of 20 m (the longest
// run is 12 × 45 / 60 = 9 m), which keeps the end of the path out of the picture.
TEST_P(SplineFollowerAdvance, GuidePointRunsAtItsSpeedBesideTheCentreLine) {
  const AdvanceCase c = GetParam();
  FollowerWorld w;
  w.follower->setSpeed(c.speed);
  w.follower->setOffset(c.offset);
  w.world.tick(c.frames);

  // For speed 6 and 60 frames this is 6 m, so the path time is 6 / 20 = 0.3. The guide point was
  // placed at 6 × 59 / 60 = 5.9 m, and an offset of 1.5 puts the second point at (1.5, 0, 5.9),
  // since the track's normal is +X.
  const float distance = c.speed * kDt * c.frames;
  EXPECT_NEAR(w.follower->splineDistance(), distance, kEps);
  EXPECT_NEAR(w.follower->SplineTime(), distance / 20.0f, kEps);
  // The guide point is placed from the distance the last frame started at.
  const float placed = c.speed * kDt * (c.frames - 1);
  expectNear(w.follower->pointOnPath(), {0, 0, placed});
  expectNear(w.follower->pointOnPathWithOffset(), {c.offset, 0, placed});
  expectNear(w.follower->SplineDirection(), {0, 0, 1});
  EXPECT_FALSE(w.follower->SplineEnded());
  // Following never moves the target.
  expectNear(w.runner->transform().position(), {0, 0, 0});
}

// The cases cover standing still, an offset to either side, and a single frame. In the last one
// the distance is already 0.05 m while the guide point is still at the start.
INSTANTIATE_TEST_SUITE_P(Speeds, SplineFollowerAdvance,
                         ::testing::Values(AdvanceCase{0.0f, 0.0f, 30}, AdvanceCase{6.0f, 1.5f, 60},
                                           AdvanceCase{12.0f, -2.0f, 45},
                                           AdvanceCase{3.0f, 0.25f, 1}));

// The vector under test runs from the target to the offset guide point. Speed 0 keeps that point
// at (2, 0, 0), so any change comes from the smoothing or from moving the runner. At 3 units per
// second it changes by 0.05 a frame: 0.55 after 11 frames, and the full 2 after 40, well within
// the 71 frames run before the arrival check.
TEST(SplineFollower, DirectionWithOffsetTurnsAtMostAtTheLerpSpeed) {
  FollowerWorld w;
  w.follower->setSpeed(0.0f);
  w.follower->setOffset(2.0f);
  w.follower->setDirectionLerpSpeed(3.0f);
  // Nothing anchored yet: the vector starts at zero and grows towards (2, 0, 0).
  w.world.tick();
  expectNear(w.follower->SplineDirectionWithOffset(), {3.0f * kDt, 0, 0}, 1e-5f);
  w.world.tick(10);
  expectNear(w.follower->SplineDirectionWithOffset(), {3.0f * kDt * 11, 0, 0}, 1e-4f);
  // It arrives exactly instead of overshooting.
  w.world.tick(60);
  expectNear(w.follower->SplineDirectionWithOffset(), {2, 0, 0}, 1e-5f);

  // A respawn far off is approached slowly...
  w.runner->transform().setPosition({-4, 0, 0});
  w.world.tick();
  // With the runner at x = -4 the wanted vector is 2 - (-4) = 6, while the smoothed one still
  // stands at 2. One frame moves it 0.05 along the gap, to 2.05.
  const Vector3 gap = Vector3{6, 0, 0} - Vector3{2, 0, 0};
  expectNear(w.follower->SplineDirectionWithOffset(),
             Vector3{2, 0, 0} + glm::normalize(gap) * (3.0f * kDt), 1e-4f);
  // ...but placeOnSpline sets it at once (measured from where the target stood).
  w.follower->placeOnSpline();
  expectNear(w.follower->SplineDirectionWithOffset(), {6, 0, 0}, 1e-4f);
  expectNear(w.runner->transform().position(), {2, 0, 0}, 1e-4f);
}

// A target placed in the track's own frame: `side` metres to the right of travel, `along`
// metres from the start, `height` above the track.
struct SetPathCase {
  const char* name;
  Vector3 start, heading;
  float side, along, height;
};

class SplineFollowerSetPath : public ::testing::TestWithParam<SetPathCase> {};

// The target is built from a known side of the track, and setPath has to recover that side as a
// signed offset. In MinusZRight the track point is (0, 0, 8) and the target (-1.5, 0, 8), yet the
// offset must be +1.5, because right of a -Z heading is -X. No tick is run, so everything checked
// here is set inside setPath itself.
TEST_P(SplineFollowerSetPath, OffsetIsMeasuredToTheTracksRightWhicheverWayItHeads) {
  const SetPathCase c = GetParam();
  FollowerWorld w(c.start, c.heading);
  // Up × heading gives the right-hand side: +X for a +Z heading, and -Z for a +X heading.
  const Vector3 right = glm::normalize(glm::cross(Vector3{0, 1, 0}, c.heading));
  const Vector3 onTrack = c.start + c.heading * c.along;
  const Vector3 target = onTrack + right * c.side + Vector3{0, c.height, 0};
  w.runner->transform().setPosition(target);
  std::vector<BezierPath*> seen;
  w.follower->SplineInitializeEvent.add([&](BezierPath* p) { seen.push_back(p); });
  // Switched on first so that the CanFollow check below shows the effect of setPath's second
  // argument and not a leftover state.
  w.follower->setCanFollow(true);
  w.follower->setPath(w.path, false);

  EXPECT_NEAR(w.follower->SplineOffset(), c.side, kEps);
  EXPECT_FALSE(w.follower->CanFollow());
  EXPECT_TRUE(w.follower->SplineInitialized());
  EXPECT_EQ(seen, std::vector<BezierPath*>{w.path});
  expectNear(w.follower->pointOnPath(), onTrack);
  // The offset guide point lies under the target: it starts where it was placed, not on
  // the mirrored side.
  expectNear(w.follower->pointOnPathWithOffset(), onTrack + right * c.side);
  expectNear(w.follower->SplineDirection(), c.heading);
  // Set at once, no smoothing.
  expectNear(w.follower->SplineDirectionWithOffset(), w.follower->pointOnPathWithOffset() - target);
  EXPECT_NEAR(w.follower->SplineTime(), c.along / 20.0f, kEps);
}

// Opposite headings are paired on purpose: an offset sign tied to a world axis would pass on +Z
// and fail on -Z. The case names become test names, so they must be unique and purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Headings, SplineFollowerSetPath,
    ::testing::Values(SetPathCase{"CentreLine", {0, 0, 0}, {0, 0, 1}, 0.0f, 5, 0},
                      SetPathCase{"PlusZRight", {0, 0, 0}, {0, 0, 1}, 1.5f, 5, 0},
                      SetPathCase{"PlusZLeft", {0, 0, 0}, {0, 0, 1}, -1.5f, 8, 0},
                      SetPathCase{"MinusZRight", {0, 0, 20}, {0, 0, -1}, 1.5f, 12, 0},
                      SetPathCase{"MinusZLeft", {0, 0, 20}, {0, 0, -1}, -2.0f, 8, 0},
                      SetPathCase{"PlusXRight", {-10, 0, 3}, {1, 0, 0}, 1.25f, 6, 0},
                      SetPathCase{"PlusXLeft", {-10, 0, 3}, {1, 0, 0}, -1.25f, 6, 0},
                      SetPathCase{"MinusXRight", {10, 0, -3}, {-1, 0, 0}, 0.75f, 14, 0},
                      SetPathCase{"MinusXLeft", {10, 0, -3}, {-1, 0, 0}, -0.75f, 14, 0},
                      // Height above the track does not count.
                      SetPathCase{"Raised", {0, 0, 20}, {0, 0, -1}, 1.0f, 4, 3.0f}),
    [](const ::testing::TestParamInfo<SetPathCase>& param) { return param.param.name; });

// At 10 m a frame the follower reaches 20 m in frame 2 and reports the end in frame 3. The runner
// is then moved to z = 2, so re-anchoring gives a distance of 2 m instead of the end it had
// stopped at.
TEST(SplineFollower, SetPathClearsTheEndedState) {
  FollowerWorld w;
  w.follower->setSpeed(600.0f);
  w.world.tick(3);
  ASSERT_TRUE(w.follower->SplineEnded());
  w.runner->transform().setPosition({0, 0, 2});
  w.follower->setPath(w.path, true);
  EXPECT_FALSE(w.follower->SplineEnded());
  EXPECT_TRUE(w.follower->CanFollow());
  EXPECT_NEAR(w.follower->splineDistance(), 2.0f, kEps);
}

class SplineFollowerEnd : public ::testing::TestWithParam<EndOfPathInstruction> {};

TEST_P(SplineFollowerEnd, EndIsReportedOnceOnTheFrameAfterPassingIt) {
  FollowerWorld w;
  w.follower->setEndOfSplineInstruction(GetParam());
  // 4.5 m a frame: the advance passes 20 m during frame 5; frame 6 reports it.
  w.follower->setSpeed(4.5f * 60.0f);
  std::vector<BezierPath*> ended;
  w.follower->SplineEndEvent.add([&](BezierPath* p) { ended.push_back(p); });

  w.world.tick(5);
  EXPECT_TRUE(ended.empty());
  EXPECT_GT(w.follower->SplineTime(), 1.0f);
  EXPECT_TRUE(w.follower->CanFollow());

  w.world.tick();
  EXPECT_EQ(ended, std::vector<BezierPath*>{w.path});
  EXPECT_FALSE(w.follower->CanFollow());
  EXPECT_TRUE(w.follower->SplineEnded());
  EXPECT_NEAR(w.follower->SplineTime(), 1.0f, 1e-6f);
  EXPECT_NEAR(w.follower->splineDistance(), 20.0f, 1e-6f);
  // Both directions frozen at a unit vector along the path's end.
  const Vector3 end = w.path->directionAtDistance(22.5f, GetParam());
  expectNear(w.follower->SplineDirection(), end, 1e-6f);
  expectNear(w.follower->SplineDirectionWithOffset(), end, 1e-6f);
  EXPECT_NEAR(engine::magnitude(w.follower->SplineDirectionWithOffset()), 1.0f, 1e-4f);

  // Further frames must not repeat the event, because following was switched off when it was sent.
  w.world.tick(10);
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_NEAR(w.follower->SplineTime(), 1.0f, 1e-6f);

  // Following again without re-anchoring ends again on its first frame.
  w.follower->setCanFollow(true);
  w.world.tick();
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_FALSE(w.follower->CanFollow());
}

// Loop and Reverse are held to the same result as Stop: the mode does not keep the follower
// running past the end.
INSTANTIATE_TEST_SUITE_P(EveryMode, SplineFollowerEnd,
                         ::testing::Values(EndOfPathInstruction::Loop,
                                           EndOfPathInstruction::Reverse,
                                           EndOfPathInstruction::Stop));

TEST(SplineFollower, ZeroSpeedEndsOnlyWhenAnchoredAtTheEnd) {
  FollowerWorld w;
  w.follower->setSpeed(0.0f);
  int ends = 0;
  w.follower->SplineEndEvent.add([&](BezierPath*) { ++ends; });
  w.runner->transform().setPosition({0, 0, 7});
  w.follower->setPath(w.path, true);
  w.world.tick(120);
  EXPECT_EQ(ends, 0);
  EXPECT_NEAR(w.follower->splineDistance(), 7.0f, kEps);

  // A target beyond the track is anchored to its nearest point, the end at 20 m. The first frame
  // therefore starts at the end and reports it, even with no speed.
  w.runner->transform().setPosition({0, 0, 25});
  w.follower->setPath(w.path, true);
  w.world.tick();
  EXPECT_EQ(ends, 1);
}

// The default speed of 10 would cover 5 m in these 30 frames, so a distance of exactly 0 shows
// that nothing advanced. The second follower keeps the default of following at start and lacks
// only a path.
TEST(SplineFollower, NothingHappensWhileNotFollowingOrWithoutAPath) {
  FollowerWorld w;
  w.follower->setCanFollow(false);
  w.world.tick(30);
  EXPECT_EQ(w.follower->splineDistance(), 0.0f);

  engine::test::TestWorld& world = w.world;
  auto& lone = world.create("Lone")->addComponent<SplineFollower>();
  int events = 0;
  lone.SplineInitializeEvent.add([&](BezierPath*) { ++events; });
  lone.SplineEndEvent.add([&](BezierPath*) { ++events; });
  world.tick(30);
  EXPECT_EQ(lone.splineDistance(), 0.0f);
  EXPECT_FALSE(lone.SplineInitialized());
  EXPECT_EQ(lone.SplineTime(), 0.0f);
  EXPECT_EQ(events, 0);
  lone.placeOnSpline();  // no path: nothing to place on, and no crash
  EXPECT_EQ(lone.transform().position(), Vector3(0, 0, 0));
}

// Unlike setPath, placeOnSpline keeps the offset already set and moves the target to fit it. From
// (-3, 1, 6) the nearest track point is (0, 0, 6), so the runner lands at (0.75, 0, 6): the old
// side distance of -3 and the height of 1 are both dropped.
TEST(SplineFollower, PlaceOnSplineKeepsTheOffsetAndTurnsTheRotationTransform) {
  FollowerWorld w;
  GameObject* model = w.world.create("Model", &w.runner->transform());
  w.follower->setRotationTransform(&model->transform());
  w.follower->setOffset(0.75f);
  w.follower->setCanFollow(false);
  w.runner->transform().setPosition({-3, 1, 6});

  w.follower->placeOnSpline();

  expectNear(w.runner->transform().position(), {0.75f, 0, 6});
  EXPECT_NEAR(w.follower->SplineOffset(), 0.75f, 1e-6f);
  EXPECT_NEAR(w.follower->splineDistance(), 6.0f, kEps);
  EXPECT_FALSE(w.follower->CanFollow());
  // 6 m of 20 is path time 0.3. The default rotation offset is multiplied on the right, so it
  // turns about the path's own axes.
  const engine::Quaternion expected =
      glm::normalize(w.path->rotationAtTime(0.3f)) * engine::euler(0, 0, 90);
  const engine::Quaternion actual = model->transform().localRotation();
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-4f);
}

TEST(SplineFollower, PlaceOnSplineDefaultsTheRotationTransformToItsOwn) {
  FollowerWorld w;
  w.follower->setRotationOffset({0, 0, 0});
  w.runner->transform().setPosition({1, 0, 3});
  w.follower->placeOnSpline();
  EXPECT_EQ(w.follower->rotationTransform(), &w.runner->transform());
  expectNear(w.runner->transform().forward(), {0, 0, 1}, 1e-4f);
}

// The log capture exists before any runner is made, because the missing body is reported during
// activation, ahead of the first tick. The first two runners are controls: a Transform target
// needs no body, and a Rigidbody target that has one is not reported.
TEST(SplineFollower, RigidbodyTargetWithoutABodyIsReportedOnce) {
  engine::test::TestWorld world;
  engine::test::LogCapture log;
  auto make = [&](game::SplineFollowTargetType type, bool withBody) {
    GameObject* o = world.create("Runner");
    // Kept inactive while it is assembled, so that the follower starts up with its target type and
    // its body already in place.
    o->setActive(false);
    if (withBody) o->addComponent<engine::Rigidbody>();
    auto& f = o->addComponent<SplineFollower>();
    f.setFollowAs(type);
    f.setFollowAtStart(false);
    o->setActive(true);
    return &f;
  };
  make(game::SplineFollowTargetType::Transform, false);
  EXPECT_TRUE(log.problems().empty());
  SplineFollower* withBody = make(game::SplineFollowTargetType::Rigidbody, true);
  EXPECT_TRUE(log.problems().empty());
  EXPECT_NE(withBody->targetRigidbody(), nullptr);
  EXPECT_FALSE(withBody->CanFollow());
  make(game::SplineFollowTargetType::Rigidbody, false);
  ASSERT_EQ(log.problems().size(), 1u);
  EXPECT_TRUE(log.contains("Can't find Rigidbody component"));
  world.tick(3);
  EXPECT_EQ(log.problems().size(), 1u);
}

}  // namespace

namespace {

// 30 frames at speed 6 give a distance of 3 m with the guide point at 2.9 m. The two spheres are
// thus 0.1 m apart, far more than the tolerance, and a swap between them would show.
TEST(SplineFollower, DebugViewShowsTheGuidePointsAndRaysOnlyWhenAsked) {
  FollowerWorld w;
  w.follower->setSpeed(6.0f);
  w.follower->setOffset(1.0f);
  w.world.tick(30);
  EXPECT_TRUE(w.follower->gizmos().spheres.empty());
  EXPECT_TRUE(w.follower->gizmos().lines.empty());

  w.follower->setDrawGizmos(true, true);
  const game::SplineFollowerGizmos g = w.follower->gizmos();
  ASSERT_EQ(g.spheres.size(), 2u);
  ASSERT_EQ(g.lines.size(), 3u);
  expectNear(g.spheres[0].center, w.follower->pointOnPath());
  expectNear(g.spheres[1].center, {0, 0, w.follower->splineDistance()});
  EXPECT_FLOAT_EQ(g.spheres[0].radius, 0.2f);
  EXPECT_TRUE(g.spheres[0].wire);
  EXPECT_EQ(g.spheres[0].color, engine::Vector4(0, 1, 0, 1));
  // Rays of unit length (the default) from the target; then the line to the guide point.
  expectNear(g.lines[0].from, {0, 0, 0});
  expectNear(g.lines[0].to, {0, 0, 1});
  // The runner stands at the origin, so a ray's end point equals its direction. This ray is cut to
  // unit length, whereas the last line keeps its full length up to the offset guide point.
  expectNear(g.lines[1].to, glm::normalize(w.follower->SplineDirectionWithOffset()));
  expectNear(g.lines[2].to, w.follower->pointOnPathWithOffset());
}

}  // namespace
