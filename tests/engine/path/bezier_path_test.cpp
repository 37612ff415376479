// SPDX-License-Identifier: MIT
// The path component: control-point layout and editing, change events, and world-space
// queries through its object's transform.
#include "engine/path/bezier_path.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

// The first tests edit bare BezierCurve values and check where anchors and handles land in the
// flat point list. The later ones use the BezierPath component, which adds change events, a
// sampled length and the object's transform. Anchor k is point 3k and its handles are the points
// on either side, so the indices below follow from that. In automatic mode an edit places the
// handles again; moving one by hand needs free mode first.
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BezierCurve, LayoutPutsAnchorKAtIndexThreeK) {
  std::vector<Vector3> anchors{{0, 0, 0}, {1, 0, 5}, {0, 2, 9}, {3, 0, 14}};
  BezierCurve open = BezierCurve::fromPoints(anchors, false);
  // An open curve of n anchors has 3n - 2 points, here 10. Closing it adds two handles for the
  // segment back to the start, which makes 3n = 12.
  EXPECT_EQ(open.numPoints(), 10);
  EXPECT_EQ(open.numAnchors(), 4);
  EXPECT_EQ(open.numSegments(), 3);
  BezierCurve closed = BezierCurve::fromPoints(anchors, true);
  EXPECT_EQ(closed.numPoints(), 12);
  EXPECT_EQ(closed.numAnchors(), 4);
  EXPECT_EQ(closed.numSegments(), 4);
  for (int k = 0; k < 4; ++k) {
    expectNear(open.point(3 * k), anchors[static_cast<size_t>(k)], 0.0f);
    expectNear(closed.point(3 * k), anchors[static_cast<size_t>(k)], 0.0f);
  }
  // The curve passes through its anchors and a closed one comes back to the first.
  expectNear(open.evaluate(2.0), anchors[2], 1e-6f);
  // The parameter counts segments, so 4.0 is the end of the fourth and last one, which is anchor 0
  // again.
  expectNear(closed.evaluate(4.0), anchors[0], 1e-6f);
}

TEST(BezierCurve, AutomaticHandlesFollowTheControlLength) {
  // A straight run of evenly spaced anchors: every handle lies on the line at the set
  // fraction of the distance to its neighbour.
  BezierCurve c = BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false);
  c.setAutoControlLength(0.25f);
  // A quarter of the 10 m to the next anchor is 2.5 m, so the handle after the middle anchor is at
  // 12.5 and the one before it at 7.5.
  expectNear(c.point(4), {0, 0, 12.5f}, 1e-5f);
  expectNear(c.point(2), {0, 0, 7.5f}, 1e-5f);
  expectNear(c.point(1), {0, 0, 2.5f}, 1e-5f);
  expectNear(c.point(5), {0, 0, 17.5f}, 1e-5f);
  // Moving an anchor re-places its neighbours' handles.
  ASSERT_TRUE(c.setPoint(3, {5, 0, 10}));
  // Handles 1 and 5 belong to the end anchors, which did not move; they lean towards the shifted
  // middle one.
  EXPECT_GT(c.point(1).x, 0.0f);
  EXPECT_GT(c.point(5).x, 0.0f);
}

TEST(BezierCurve, ControlPointsAreOnlyMovedByHandInFreeMode) {
  test::LogCapture log;
  BezierCurve c = BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 10}}, false);
  // Point 1 is a handle, and automatic mode would overwrite a hand-set place at the next edit.
  EXPECT_FALSE(c.setPoint(1, {1, 1, 1}));
  EXPECT_TRUE(log.contains("placed automatically"));
  c.setControlMode(ControlMode::Free);
  // Taken after the change of mode, so the rise can come from the edit alone.
  uint64_t before = c.revision();
  EXPECT_TRUE(c.setPoint(1, {1, 1, 1}));
  expectNear(c.point(1), {1, 1, 1}, 0.0f);
  EXPECT_GT(c.revision(), before);
  // In free mode an anchor carries its handle.
  Vector3 handle = c.point(2);
  c.setPoint(3, {0, 0, 12});
  // The anchor went from z = 10 to 12, and its handle shifts by the same 2 m.
  expectNear(c.point(2), handle + Vector3(0, 0, 2), 1e-6f);
  EXPECT_FALSE(c.setPoint(99, {0, 0, 0}));
  EXPECT_TRUE(log.contains("out of range"));
}

TEST(BezierCurve, AddRemoveAndCloseKeepTheLayout) {
  BezierCurve c = BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 10}}, false);
  c.addAnchor({10, 0, 10});
  EXPECT_EQ(c.numAnchors(), 3);
  expectNear(c.anchor(2), {10, 0, 10}, 0.0f);
  c.setClosed(true);
  EXPECT_EQ(c.numPoints(), 9);
  // On a closed curve the new anchor goes in at the end of the list, between anchor 2 and the
  // return to anchor 0.
  c.addAnchor({10, 0, 0});
  EXPECT_EQ(c.numAnchors(), 4);
  expectNear(c.anchor(3), {10, 0, 0}, 0.0f);
  expectNear(c.evaluate(4.0), {0, 0, 0}, 1e-6f);
  ASSERT_TRUE(c.removeAnchor(0));
  EXPECT_EQ(c.numAnchors(), 3);
  // The anchors behind the removed one move down a place, so the old anchor 1 is now the first.
  expectNear(c.anchor(0), {0, 0, 10}, 0.0f);
  c.setClosed(false);
  // Opening drops the two handles of the closing segment: 9 points become 7.
  EXPECT_EQ(c.numPoints(), 7);
  EXPECT_TRUE(c.removeAnchor(2));
  test::LogCapture log;
  // Two anchors make one segment, the least a curve can be, so the removal is refused and the
  // count stays.
  EXPECT_FALSE(c.removeAnchor(0));
  EXPECT_EQ(c.numAnchors(), 2);
  EXPECT_TRUE(log.contains("at least 2"));
}

TEST(BezierCurve, FreeModeRemovalKeepsTheOtherSegments) {
  // Closed, free handles: removing anchor 0 must leave anchor 1 first and keep its handles.
  std::vector<Vector3> pts{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4},   {5, 0, 5},
                           {6, 0, 6}, {7, 0, 7}, {8, 0, 8}, {9, 0, 9}, {10, 0, 10}, {11, 0, 11}};
  // Each coordinate equals its index, so a misplaced point shows at once. The anchors are 0, 3, 6
  // and 9. Removal drops points 0, 1 and 11, and the joined segment from 9 to 3 keeps handles 10
  // and 2.
  BezierCurve c = BezierCurve::fromControlPoints(pts, true);
  ASSERT_TRUE(c.removeAnchor(0));
  ASSERT_EQ(c.numPoints(), 9);
  expectNear(c.point(0), pts[3], 0.0f);
  expectNear(c.point(1), pts[4], 0.0f);
  expectNear(c.point(7), pts[10], 0.0f);  // the handle after the last anchor
  expectNear(c.point(8), pts[2], 0.0f);   // the handle before the (new) first anchor
}

TEST(BezierCurve, BadInputIsRefusedWithAReason) {
  std::string error;
  // A refusal comes back as an empty curve with the reason in error.
  EXPECT_TRUE(BezierCurve::fromPoints({{1, 2, 3}}, false, &error).isEmpty());
  EXPECT_NE(error.find("at least 2 anchors"), std::string::npos) << error;
  EXPECT_TRUE(
      BezierCurve::fromControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, &error).isEmpty());
  EXPECT_NE(error.find("3 control points"), std::string::npos) << error;
  // Four points are one whole segment: two anchors and two handles. Three points fit no open
  // layout.
  EXPECT_FALSE(
      BezierCurve::fromControlPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false, &error)
          .isEmpty());
}

class BezierPathTest : public testing::Test {
 protected:
  // Members are built in this order and each needs the one before: the object comes from the
  // world, the path from the object.
  test::TestWorld world;
  GameObject* object = world.create("Track");
  BezierPath& path = object->addComponent<BezierPath>();
};

TEST_F(BezierPathTest, EditingRaisesTheChangeEventAndRebuildsTheTable) {
  int changes = 0;
  path.PathChangedEvent.add([&](BezierPath& p) {
    EXPECT_EQ(&p, &path);
    ++changes;
  });
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 10}}, false));
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(path.length(), 10.0f, 1e-4f);
  // Point 3 is an anchor, so it may move in automatic mode. The handles follow along the same
  // line, which keeps the length equal to the straight distance.
  ASSERT_TRUE(path.setPoint(3, {0, 0, 20}));
  EXPECT_EQ(changes, 2);
  EXPECT_NEAR(path.length(), 20.0f, 1e-4f);
  path.addAnchor({0, 0, 30});
  EXPECT_EQ(changes, 3);
  EXPECT_NEAR(path.length(), 30.0f, 1e-4f);
  path.setSpacing(0.5f);
  EXPECT_EQ(changes, 4);
  // 30 m divides into exactly 60 steps of 0.5 m, so the requested spacing can be met without
  // adjustment.
  EXPECT_NEAR(path.sampled().spacing(), 0.5f, 1e-4f);
  // A refused edit changes nothing and raises nothing.
  test::LogCapture log;
  // The default mode is still automatic, so moving a handle is refused.
  EXPECT_FALSE(path.setPoint(1, {5, 5, 5}));
  EXPECT_FALSE(path.fromPoints({{1, 1, 1}}, false));
  path.setSpacing(-1.0f);
  EXPECT_EQ(changes, 4);
  EXPECT_NEAR(path.length(), 30.0f, 1e-4f);
  EXPECT_TRUE(log.contains("at least 2 anchors"));
  EXPECT_TRUE(log.contains("spacing must be above 0"));
}

TEST_F(BezierPathTest, FromPointsKeepsTheControlLength) {
  path.setAutoControlLength(0.45f);
  // The points bend on purpose: on a straight line the control length would not affect the path's
  // length, and the comparison below would prove nothing.
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {5, 0, 5}, {0, 0, 10}}, false));
  EXPECT_FLOAT_EQ(path.autoControlLength(), 0.45f);
  BezierPath& other = world.create("Border")->addComponent<BezierPath>();
  other.setAutoControlLength(path.autoControlLength());
  ASSERT_TRUE(other.fromPoints({{0, 0, 0}, {5, 0, 5}, {0, 0, 10}}, false));
  EXPECT_NEAR(other.length(), path.length(), 1e-5f);
}

TEST_F(BezierPathTest, QueriesGoThroughTheTransform) {
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 10}}, false));
  object->transform().setPosition({5, 1, 0});
  // With this pose a local (0, 0, d) becomes world (5 + d, 1, 0), so 4 m along the path is (9, 1,
  // 0) and half way is (10, 1, 0).
  object->transform().setRotation(angleAxis(90.0f, Vec3::up));  // local +Z is world +X
  using E = EndOfPathInstruction;
  expectNear(path.pointAtDistance(4.0f, E::Stop), {9, 1, 0}, 1e-4f);
  expectNear(path.directionAtDistance(4.0f, E::Stop), Vec3::right, 1e-5f);
  // Right of travel along world +X is world -Z.
  expectNear(path.normalAtDistance(4.0f, E::Stop), Vec3::back, 1e-5f);
  expectNear(path.pointAtTime(0.5f, E::Stop), {10, 1, 0}, 1e-4f);
  expectNear(path.rotationAtTime(0.5f, E::Stop) * Vec3::forward, Vec3::right, 1e-5f);
  // The query is 2 m past the start at x = 5. Its offsets in y and z are square to the path and
  // drop out. As a time that is 2 / 10 = 0.2.
  EXPECT_NEAR(path.closestDistance({7, 3, 2}), 2.0f, 1e-4f);
  EXPECT_NEAR(path.closestTime({7, 3, 2}), 0.2f, 1e-5f);
  expectNear(path.closestPoint({7, 3, 2}), {7, 1, 0}, 1e-4f);
  // Beyond the ends the answer is the end itself, exactly.
  EXPECT_EQ(path.closestTime({-3, 0, 0}), 0.0f);
  // The path ends at x = 15, far short of the query.
  EXPECT_EQ(path.closestTime({40, 0, 0}), 1.0f);
}

TEST_F(BezierPathTest, DefaultPathIsUsable) {
  EXPECT_EQ(path.numAnchors(), 3);
  EXPECT_NEAR(path.length(), 10.0f, 1e-4f);
  // A normal of +X, to the right of travel, means that the default path heads along +Z.
  expectNear(path.normalAtTime(0.5f), Vec3::right, 1e-5f);
}

}  // namespace
}  // namespace engine
