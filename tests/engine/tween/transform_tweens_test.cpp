// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

using engine::Ease;
using engine::Quaternion;
using engine::Space;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;
using engine::test::TweenFixture;

namespace {

using TransformTweens = TweenFixture;

float angleBetween(const Quaternion& a, const Quaternion& b) { return engine::angle(a, b); }

TEST_F(TransformTweens, RotateToTakesTheShortestWayRound) {
  // From 350 to 10 is 20 degrees through 0, or 340 the other way. Linear easing puts the tween on
  // 0 at half time, which is the 30th tick, where i is 29.
  transform.setLocalRotation(engine::euler(0, 0, 350));
  Quaternion target = engine::euler(0, 0, 10);
  Tweens::localRotateTo(transform, Vector3(0, 0, 10), 1.0f).setEase(Ease::Linear);
  float largestFromZero = 0;
  for (int i = 0; i < 61; ++i) {
    frames(1);
    // Through 0, never past 180: every frame stays within 10 degrees of z = 0.
    float z = transform.localEulerAngles().z;
    // deltaAngle gives the signed shortest difference, so a reading of 350 counts as 10 degrees
    // from zero and not 350.
    largestFromZero = std::max(largestFromZero, std::fabs(engine::deltaAngle(0, z)));
    if (i == 29) {
      EXPECT_LT(angleBetween(transform.localRotation(), engine::identityRotation()), 0.05f);
    }
  }
  EXPECT_LE(largestFromZero, 10.01f);
  // The last frame must store the target rotation itself, not an interpolated one that is merely
  // close.
  EXPECT_EQ(transform.localRotation(), target);
}

TEST_F(TransformTweens, WorldRotateToEndsOnTheWorldRotationUnderATurnedParent) {
  engine::GameObject* parent = world.create("Parent");
  // With the parent turned by 90 degrees, the local and world rotations differ, so a tween that
  // wrote the target as a local rotation would end in the wrong place.
  parent->transform().setRotation(engine::euler(0, 90, 0));
  transform.setParent(&parent->transform(), false);
  Quaternion target = engine::euler(30, 0, 0);
  Tweens::rotateTo(transform, target, 0.25f);
  frames(16);
  EXPECT_LT(angleBetween(transform.rotation(), target), 0.01f);
}

TEST_F(TransformTweens, RotateByAddsTurnsInLocalAxesAndComesBackAfterTwoFullTurns) {
  const Quaternion start = engine::euler(0, 30, 0);
  transform.setLocalRotation(start);
  // 720 degrees in 60 ticks is 12 per tick, hence 96 at frame 8 and 276 at frame 23. Start and end
  // are the same orientation, so interpolating between the two rotations would not move at all;
  // the angle itself has to be advanced.
  Tween t = Tweens::rotateBy(transform, Vector3(720, 0, 0), 1.0f).setEase(Ease::Linear);
  struct Sample {
    int frame;
    float degrees;  // expected turn about the local X axis so far
  };
  // 1/60 s per frame: frame 15 = a quarter of the way (180°), 30 = half (360°), ...
  const Sample samples[] = {{8, 96}, {15, 180}, {23, 276}, {30, 360}, {45, 540}};
  int done = 0;
  for (const Sample& s : samples) {
    // Sample frames are counted from the start, so only the difference is played. The samples must
    // stay in ascending order.
    frames(s.frame - done);
    done = s.frame;
    // Multiplying on the right applies the turn in the object's own axes.
    Quaternion expected = start * engine::angleAxis(s.degrees, engine::Vec3::right);
    EXPECT_LT(angleBetween(transform.localRotation(), expected), 0.05f) << "frame " << s.frame;
  }
  // Half way it has made exactly one turn; it is not standing still there: a quarter turn
  // later it faces the other way.
  frames(61 - done);
  EXPECT_FALSE(t.isActive());
  EXPECT_EQ(transform.localRotation(), start);
}

TEST_F(TransformTweens, RotateByInWorldSpaceTurnsAboutWorldAxes) {
  transform.setRotation(engine::euler(90, 0, 0));
  Tweens::rotateBy(transform, Vector3(0, 90, 0), 0.25f, Space::World);
  frames(16);
  // The turn stands on the left here, which applies it about the world axes. With the object
  // already tilted by 90 degrees, the other order would give a different rotation.
  Quaternion expected = engine::angleAxis(90, engine::Vec3::up) * engine::euler(90, 0, 0);
  EXPECT_LT(angleBetween(transform.rotation(), expected), 0.01f);
}

TEST_F(TransformTweens, LocalEulerToInterpolatesTheAnglesThemselves) {
  // The z angle runs as a plain number from 0 to 270, so it passes 135 at half time.
  Tweens::localEulerTo(transform, Vector3(0, 0, 270), 1.0f).setEase(Ease::Linear);
  frames(30);
  // 135, not the -45 a shortest path would pass.
  EXPECT_NEAR(transform.localEulerAngles().z, 135, 0.05);
  frames(31);
  EXPECT_NEAR(transform.localEulerAngles().z, 270, 1e-3);
}

TEST_F(TransformTweens, MoveToEndsOnTheWorldPointUnderAParent) {
  engine::GameObject* parent = world.create("Parent");
  // Under this parent the world point (1, 2, 3) is the local point (-2, 1, 1.5): the offset of 5
  // is taken off x, then everything is halved. Writing the target as a local position would miss
  // it.
  parent->transform().setPosition({5, 0, 0});
  parent->transform().setLocalScale(Vector3(2));
  transform.setParent(&parent->transform(), false);
  Tweens::moveTo(transform, {1, 2, 3}, 0.25f);
  frames(16);
  Vector3 p = transform.position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
}

TEST_F(TransformTweens, MoveAxisTouchesOnlyThatAxis) {
  transform.setLocalPosition({1, 2, 3});
  // The z of 3 is driven by neither tween. If either wrote back a whole stored position, it would
  // undo the other's axis or disturb z.
  Tween t = Tweens::localMoveAxisTo(transform, engine::Axis::Y, 0, 0.25f);
  // Another tween moving x meanwhile keeps its effect.
  Tweens::localMoveAxisTo(transform, engine::Axis::X, 5, 0.25f);
  frames(16);
  EXPECT_EQ(transform.localPosition(), Vector3(5, 0, 3));
  EXPECT_FALSE(t.isActive());
}

TEST_F(TransformTweens, JumpArcsToTheGivenHeightAndLandsExactly) {
  transform.setPosition({0, 1, 0});
  // Two jumps in 1 s take 30 ticks each, so the peaks are at ticks 15 and 45 and the object lands
  // at 30 and 60. The height of 2 is added to the base y of 1, which gives 3.
  Tweens::jumpTo(transform, {12, 1, 0}, 2.0f, 2, 1.0f).setEase(Ease::Linear);
  float highest = 0;
  for (int i = 1; i <= 61; ++i) {
    frames(1);
    highest = std::max(highest, transform.position().y);
    if (i == 15) {
      EXPECT_NEAR(transform.position().y, 3.0f, 1e-3);
    }  // the first peak
    if (i == 30) {
      EXPECT_NEAR(transform.position().y, 1.0f, 1e-3);
    }  // landing between jumps
    if (i == 30) {
      EXPECT_NEAR(transform.position().x, 6.0f, 1e-3);
    }
  }
  // Taken over the whole run, so the second jump may not rise above the first.
  EXPECT_NEAR(highest, 3.0f, 1e-3);
  EXPECT_EQ(transform.position(), Vector3(12, 1, 0));
}

TEST_F(TransformTweens, PunchesSwingAndReturnExactlyToTheStart) {
  // Uneven start values, not all of which a float holds exactly. Adding offsets and taking them
  // off again could miss them by a rounding step, so the exact checks at the end need the stored
  // start to be written back.
  const Vector3 scale(1.5f, 0.7f, 1.1f);
  const Vector3 position(3, -2, 0.25f);
  const Quaternion rotation = engine::euler(10, 20, 30);
  transform.setLocalScale(scale);
  transform.setLocalPosition(position);
  transform.setLocalRotation(rotation);
  Tweens::punchScale(transform, Vector3(1), 1.0f, 5, 1.0f).setEase(Ease::Linear);
  Tweens::punchPosition(transform, Vector3(0, 2, 0), 1.0f, 5, 0.0f).setEase(Ease::Linear);
  Tween rot = Tweens::punchRotation(transform, Vector3(0, 0, 40), 1.0f, 5, 1.0f);
  // lowestY begins far above any height reached here, so the first frame replaces it.
  float most = 0, least = 0, lowestY = 100;
  // Stops at 60 ticks to measure the swing. The spare tick that makes sure of the end is played
  // separately below.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    most = std::max(most, transform.localScale().x - scale.x);
    least = std::min(least, transform.localScale().x - scale.x);
    lowestY = std::min(lowestY, transform.localPosition().y);
  }
  EXPECT_GT(most, 0.5f);                   // it really swings out...
  EXPECT_LT(least, -0.3f);                 // ...and, fully elastic, back past the start
  EXPECT_GE(lowestY, position.y - 1e-5f);  // elasticity 0 never passes the start
  frames(1);
  EXPECT_FALSE(rot.isActive());
  EXPECT_EQ(transform.localScale(), scale);
  EXPECT_EQ(transform.localPosition(), position);
  EXPECT_EQ(transform.localRotation(), rotation);
}

TEST_F(TransformTweens, ShakesStayWithinTheirStrengthFadeAndEndAtTheStart) {
  // Shakes draw on the engine's random numbers, so a fixed seed makes the limits below give the
  // same result on each run.
  engine::Random::initState(7);
  const Quaternion rotation = engine::euler(0, 0, 15);
  transform.setLocalRotation(rotation);
  transform.setLocalScale(Vector3(1));
  Tweens::shakeRotation(transform, Vector3(0, 0, 45), 1.0f, 6, 90, true).setEase(Ease::Linear);
  Tweens::shakeScale(transform, 0.75f, 1.0f, 5, 90, true).setEase(Ease::Linear);
  float early = 0, late = 0, largest = 0;
  for (int i = 1; i <= 60; ++i) {
    frames(1);
    float off = angleBetween(transform.localRotation(), rotation);
    largest = std::max(largest, off);
    // Compares the largest swing of the first third with that of the last quarter, since a single
    // frame of a shake may lie near zero at any time.
    if (i <= 20) early = std::max(early, off);
    if (i >= 45) late = std::max(late, off);
    Vector3 s = transform.localScale();
    // The limit holds for each axis on its own. The small allowance is for rounding.
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(s[a] - 1.0f), 0.75f + 1e-4f);
  }
  // Shows that the shake moved at all. Without it the upper limit would also pass for a tween that
  // did nothing.
  EXPECT_GT(early, 5.0f);
  EXPECT_LE(largest, 45.0f + 1e-3f);
  EXPECT_LT(late, early);
  frames(1);
  EXPECT_EQ(transform.localRotation(), rotation);
  EXPECT_EQ(transform.localScale(), Vector3(1));
}

TEST_F(TransformTweens, ShakesReplayFromTheSeed) {
  // Resets both the seed and the position, so two runs can differ only through the seed.
  auto run = [&](uint32_t seed) {
    engine::Random::initState(seed);
    transform.setLocalPosition({0, 0, 0});
    Tweens::shakePosition(transform, 1.0f, 0.5f, 8);
    std::vector<Vector3> path;
    for (int i = 0; i < 20; ++i) {
      frames(1);
      path.push_back(transform.localPosition());
    }
    // The shake lasts 30 ticks and only 20 are played. A leftover shake would go on writing to the
    // same transform during the next run and spoil the comparison.
    Tweens::killAll();
    return path;
  };
  EXPECT_EQ(run(3), run(3));
  // Another seed has to give another path, which rules out a shake that ignores the random
  // numbers.
  EXPECT_NE(run(3), run(4));
}

}  // namespace
