// SPDX-License-Identifier: MIT
// Lengths, points, directions, normals, nearest places and end rules of sampled Bezier
// curves, checked against exact geometry and an independent arc-length integration.
#include "engine/path/sampled_path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A cubic Bezier quarter circle with handles at 0.5523 r is 1.45e-4 longer than the arc
// and strays up to 2.7e-4 r from the circle.
constexpr float kQuarterCircleHandle = 0.5523f;
constexpr float kCircleLengthTolerance = 3e-4f;
constexpr float kCircleRadiusTolerance = 3e-4f;

// Four anchors on a circle of radius r in the XZ plane, going round from +X to +Z, -X, -Z
// (clockwise seen from above, a right turn all the way).
BezierCurve circle(float r) {
  BezierCurve c = BezierCurve::fromPoints({{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}}, true);
  // Automatic handles sit at autoControlLength × the distance to the neighbour (r√2).
  c.setAutoControlLength(kQuarterCircleHandle / std::numbers::sqrt2_v<float>);
  return c;
}

// A winding 3D curve with uneven anchor spacing and free handles.
BezierCurve wiggle() {
  return BezierCurve::fromControlPoints({{0, 0, 0},
                                         {0, 0, 4},
                                         {3, 1, 5},
                                         {5, 1, 9},
                                         {7, 1, 13},
                                         {2, 3, 14},
                                         {0, 2, 20},
                                         {-2, 1, 26},
                                         {-9, 0, 24},
                                         {-10, 0, 30}},
                                        false);
}

// Arc length from the start to parameter u by the midpoint rule with many small steps:
// independent of the table and of its quadrature.
double referenceLength(const BezierCurve& c, double u) {
  constexpr int kStepsPerSegment = 40000;
  int steps = static_cast<int>(std::ceil(u * kStepsPerSegment));
  if (steps == 0) return 0.0;
  double h = u / steps, total = 0.0;
  for (int i = 0; i < steps; ++i) total += glm::length(glm::dvec3(c.derivative((i + 0.5) * h))) * h;
  return total;
}

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(SampledPath, StraightLengthIsExact) {
  // Uneven anchor spacing on one line: the parameter speed varies, the length must not.
  SampledPath path(BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 1.5f}, {0, 0, 10}}, false));
  EXPECT_NEAR(path.length(), 10.0f, 1e-4f);
  SampledPath diagonal(BezierCurve::fromPoints({{1, 2, 3}, {4, 6, 3}}, false));
  EXPECT_NEAR(diagonal.length(), 5.0f, 1e-4f);
}

TEST(SampledPath, CircleLengthMatchesTheArc) {
  for (float r : {1.0f, 5.0f, 40.0f}) {
    SampledPath path(circle(r));
    EXPECT_NEAR(path.length(), 2 * kPi * r, kCircleLengthTolerance * 2 * kPi * r) << "r = " << r;
  }
}

TEST(SampledPath, QuarterCircleWithFreeHandlesMatchesTheArc) {
  const float r = 8.0f, k = kQuarterCircleHandle * r;
  SampledPath path(
      BezierCurve::fromControlPoints({{r, 0, 0}, {r, 0, k}, {k, 0, r}, {0, 0, r}}, false));
  EXPECT_NEAR(path.length(), kPi * r / 2, kCircleLengthTolerance * kPi * r / 2);
}

TEST(SampledPath, PointsAndDirectionsAtDistancesOnACircle) {
  const float r = 5.0f;
  SampledPath path(circle(r));
  for (float d = 0.0f; d < path.length(); d += 0.37f) {
    Vector3 p = path.pointAtDistance(d);
    EXPECT_NEAR(glm::length(p), r, kCircleRadiusTolerance * r) << "d = " << d;
    // From +X towards +Z: the angle travelled is d / r (to the arc's small error).
    float angle = std::atan2(p.z, p.x);
    if (angle < -1e-3f) angle += 2 * kPi;
    EXPECT_NEAR(angle, d / r * (2 * kPi * r / path.length()), 2e-3f) << "d = " << d;
    Vector3 dir = path.directionAtDistance(d);
    EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
    // Tangent to the circle: square to the radius, heading from +X towards +Z.
    EXPECT_NEAR(glm::dot(dir, p / r), 0.0f, 2e-3f);
    EXPECT_LT(glm::cross(p, dir).y, 0.0f) << "d = " << d;
  }
}

TEST(SampledPath, PointsAtDistancesOnAStraightPath) {
  SampledPath path(BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 2}, {0, 0, 10}}, false));
  for (float d : {0.0f, 0.05f, 1.0f, 2.0f, 3.33f, 9.99f, 10.0f}) {
    expectNear(path.pointAtDistance(d, EndOfPathInstruction::Stop), {0, 0, d}, 1e-4f);
    expectNear(path.directionAtDistance(d, EndOfPathInstruction::Stop), Vec3::forward, 1e-5f);
  }
}

TEST(SampledPath, DistanceQueriesAreWithinTheStatedTolerance) {
  BezierCurve curve = wiggle();
  SampledPath path(curve);
  EXPECT_NEAR(path.length(), referenceLength(curve, curve.numSegments()), 1e-3);
  for (float d = 0.0f; d <= path.length(); d += 0.173f) {
    double u = path.parameterAtDistance(d);
    EXPECT_NEAR(referenceLength(curve, u), d, SampledPath::kDistanceTolerance) << "d = " << d;
    // The point is on the curve, not on a chord between samples.
    expectNear(path.pointAtDistance(d, EndOfPathInstruction::Stop), curve.evaluate(u), 1e-5f);
    EXPECT_NEAR(path.distanceAtParameter(u), d, SampledPath::kDistanceTolerance);
  }
}

TEST(SampledPath, CoarseSpacingKeepsPointsOnTheCurve) {
  BezierCurve curve = wiggle();
  SampledPath fine(curve, 0.05f), coarse(curve, 2.0f);
  EXPECT_NEAR(coarse.length(), fine.length(), 1e-3f);
  for (float d = 0.0f; d <= fine.length(); d += 0.5f) {
    expectNear(coarse.pointAtDistance(d, EndOfPathInstruction::Stop),
               fine.pointAtDistance(d, EndOfPathInstruction::Stop), 5e-3f);
  }
}

TEST(SampledPath, NormalIsUnitHorizontalAndToTheRight) {
  // A flat S-bend, plus a circle: the normal must be across the track everywhere.
  SampledPath bend(BezierCurve::fromPoints({{0, 1, 0}, {4, 1, 6}, {-3, 1, 12}, {2, 1, 20}}, false));
  SampledPath ring(circle(6.0f));
  for (const SampledPath* path : {&bend, &ring}) {
    for (float d = 0.0f; d <= path->length(); d += 0.29f) {
      Vector3 n = path->normalAtDistance(d, EndOfPathInstruction::Stop);
      Vector3 dir = path->directionAtDistance(d, EndOfPathInstruction::Stop);
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << "d = " << d;
      EXPECT_NEAR(n.y, 0.0f, 1e-5f) << "d = " << d;
      EXPECT_NEAR(glm::dot(n, dir), 0.0f, 1e-5f) << "d = " << d;
      // Right of the direction of travel: cross(direction, normal) is up.
      EXPECT_GT(glm::cross(dir, n).y, 0.99f) << "d = " << d;
    }
  }
  SampledPath north(BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 10}}, false));
  expectNear(north.normalAtDistance(5.0f), Vec3::right, 1e-6f);
  SampledPath east(BezierCurve::fromPoints({{0, 0, 0}, {10, 0, 0}}, false));
  expectNear(east.normalAtDistance(5.0f), Vec3::back, 1e-6f);
}

TEST(SampledPath, NormalOnASlopeStaysHorizontal) {
  SampledPath ramp(BezierCurve::fromPoints({{0, 0, 0}, {0, 5, 10}}, false));
  expectNear(ramp.normalAtDistance(3.0f), Vec3::right, 1e-5f);
  Quaternion q = ramp.rotationAtDistance(3.0f);
  expectNear(q * Vec3::forward, glm::normalize(Vector3(0, 5, 10)), 1e-5f);
  expectNear(q * Vec3::right, Vec3::right, 1e-5f);
}

TEST(SampledPath, NormalThroughAVerticalStretchIsStable) {
  // Heading +Z, straight up, then +Z again: the normal keeps pointing +X through the climb.
  SampledPath climb(BezierCurve::fromControlPoints(
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {0, 1, 2}, {0, 4, 2}, {0, 5, 2}}, false));
  for (float d = 0.0f; d <= climb.length(); d += 0.05f) {
    Vector3 n = climb.normalAtDistance(d, EndOfPathInstruction::Stop);
    ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << d;
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << "d = " << d;
    EXPECT_GT(n.x, 0.99f) << "d = " << d;
  }
  // Entirely vertical: still a unit normal square to the path.
  SampledPath pole(BezierCurve::fromPoints({{0, 0, 0}, {0, 10, 0}}, false));
  Vector3 n = pole.normalAtDistance(5.0f);
  EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  EXPECT_NEAR(n.y, 0.0f, 1e-5f);
}

TEST(SampledPath, RotationLooksAlongThePathWithTheNormalToTheRight) {
  SampledPath ring(circle(4.0f));
  for (float d = 0.0f; d < ring.length(); d += 1.1f) {
    Quaternion q = ring.rotationAtDistance(d);
    expectNear(q * Vec3::forward, ring.directionAtDistance(d), 1e-5f);
    expectNear(q * Vec3::right, ring.normalAtDistance(d), 1e-5f);
    expectNear(q * Vec3::up, Vec3::up, 1e-5f);
  }
}

struct EndCase {
  EndOfPathInstruction end;
  float distance;
  float expected;
};

TEST(SampledPath, EndOfPathRules) {
  // 10 long along +Z, so a point's z is its distance.
  SampledPath path(BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 10}}, false));
  using E = EndOfPathInstruction;
  const EndCase cases[] = {
      {E::Loop, 0, 0},     {E::Loop, 4, 4},       {E::Loop, 12, 2},    {E::Loop, 25, 5},
      {E::Loop, -2, 8},    {E::Loop, 9.5f, 9.5f}, {E::Loop, 10, 10},   {E::Loop, 20.5f, 0.5f},
      {E::Reverse, 0, 0},  {E::Reverse, 10, 10},  {E::Reverse, 12, 8}, {E::Reverse, 20, 0},
      {E::Reverse, 23, 3}, {E::Reverse, -2, 2},   {E::Stop, 0, 0},     {E::Stop, 10, 10},
      {E::Stop, 12, 10},   {E::Stop, 1000, 10},   {E::Stop, -2, 0},    {E::Stop, 7, 7},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << static_cast<int>(c.end) << " distance " << c.distance);
    EXPECT_NEAR(path.pointAtDistance(c.distance, c.end).z, c.expected, 1e-4f);
    EXPECT_NEAR(path.pointAtTime(c.distance / 10.0f, c.end).z, c.expected, 1e-4f);
    EXPECT_NEAR(path.resolveDistance(c.distance, c.end), c.expected, 1e-4f);
  }
  // The stored numbers of the rules.
  EXPECT_EQ(static_cast<int>(E::Loop), 0);
  EXPECT_EQ(static_cast<int>(E::Reverse), 1);
  EXPECT_EQ(static_cast<int>(E::Stop), 2);
}

TEST(SampledPath, LoopOnAClosedPathWrapsSmoothly) {
  SampledPath ring(circle(3.0f));
  float len = ring.length();
  expectNear(ring.pointAtDistance(len + 1.0f), ring.pointAtDistance(1.0f), 1e-4f);
  expectNear(ring.pointAtDistance(-1.0f), ring.pointAtDistance(len - 1.0f), 1e-4f);
  expectNear(ring.pointAtDistance(len - 1e-3f, EndOfPathInstruction::Stop),
             ring.pointAtDistance(0.0f), 2e-3f);
}

TEST(SampledPath, ClosestDistanceBesideBeforeAndAfter) {
  SampledPath path(BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 4}, {0, 0, 10}}, false));
  struct Case {
    Vector3 point;
    float distance;
  };
  const Case cases[] = {
      {{2, 0, 3}, 3},   {{-1.5f, 0.5f, 7.25f}, 7.25f}, {{0, 0, -5}, 0}, {{3, 1, -0.5f}, 0},
      {{0, 0, 14}, 10}, {{-2, 0, 10.5f}, 10},          {{0, 0, 0}, 0},  {{0, 0, 10}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point " << c.point.x << "," << c.point.y << "," << c.point.z);
    EXPECT_NEAR(path.closestDistance(c.point), c.distance, 1e-4f);
    EXPECT_NEAR(path.closestTime(c.point), c.distance / 10.0f, 1e-5f);
  }
}

TEST(SampledPath, ClosestDistanceOfPointsBesideACurvedPath) {
  BezierCurve curve = wiggle();
  SampledPath path(curve);
  for (float d = 0.0f; d <= path.length(); d += 0.61f) {
    // Beside the path on either side, closer than the tightest bend's radius.
    for (float side : {-0.8f, 0.0f, 0.8f}) {
      Vector3 p = path.pointAtDistance(d, EndOfPathInstruction::Stop) +
                  path.normalAtDistance(d, EndOfPathInstruction::Stop) * side;
      EXPECT_NEAR(path.closestDistance(p), d, 2e-3f) << "d = " << d << " side " << side;
    }
  }
  // Cross-check against brute force over a fine polyline, away from the path too.
  SampledPath fine(curve, 0.005f);
  for (Vector3 p : {Vector3(10, 5, 3), Vector3(-20, -3, 40), Vector3(1, 0, 15), Vector3(0, 9, 0)}) {
    float bestD = 0, best = INFINITY;
    for (int k = 0; k < fine.sampleCount(); ++k) {
      float e = glm::length(fine.samplePoints()[static_cast<size_t>(k)] - p);
      if (e < best) {
        best = e;
        bestD = k * fine.spacing();
      }
    }
    EXPECT_NEAR(path.closestDistance(p), bestD, 0.01f);
    EXPECT_LE(glm::length(path.closestPoint(p) - p), best + 1e-4f);
  }
}

TEST(SampledPath, ClosestOnAClosedPath) {
  SampledPath ring(circle(5.0f));
  // From outside the ring at 90° round: a quarter of the length.
  EXPECT_NEAR(ring.closestDistance({0, 0, 9}), ring.length() / 4, 2e-3f);
  EXPECT_NEAR(ring.closestTime({-7, 2, 0}), 0.5f, 1e-3f);
}

TEST(SampledPath, EmptyCurveAnswersWithoutFailing) {
  SampledPath empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.length(), 0.0f);
  expectNear(empty.pointAtDistance(3.0f), Vec3::zero, 0.0f);
  EXPECT_EQ(empty.closestDistance({1, 2, 3}), 0.0f);
  EXPECT_EQ(empty.closestTime({1, 2, 3}), 0.0f);
  expectNear(empty.directionAtDistance(1.0f), Vec3::forward, 0.0f);
  // Two anchors in one place: zero length, finite answers.
  SampledPath dot(BezierCurve::fromPoints({{1, 1, 1}, {1, 1, 1}}, false));
  EXPECT_NEAR(dot.length(), 0.0f, 1e-6f);
  expectNear(dot.pointAtTime(0.5f), {1, 1, 1}, 1e-6f);
  Vector3 n = dot.normalAtTime(0.5f);
  EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
