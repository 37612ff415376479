// SPDX-License-Identifier: MIT
// Laying a level out along its track: the patterns of a row of copies, and road pieces cut
// from the track (the stretch they cover, the road built on it, the stretches a designer
// can get wrong).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "game/path/path_placement.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::BezierPath;
using engine::GameObject;
using engine::Vector3;

// A straight track along +z, so that a copy's sideways offset is its x, and a straight climb
// after it.
TEST(PathRow, EachPatternPutsItsCopiesWhereTheDesignerDrewThem) {
  struct Case {
    const char* fields;
    std::vector<Vector3> expected;
  };
  const std::vector<Case> cases = {
      {R"("_path": {"ref": 1}, "_startDistance": 10, "_count": 3, "_spacing": 2, "_offset": 1)",
       {{1, 0, 10}, {1, 0, 12}, {1, 0, 14}}},
      {R"("_path": {"ref": 1}, "_startDistance": 0, "_count": 3, "_spacing": 5, "_offset": -2, "_offsetShift": 4)",
       {{-2, 0, 0}, {0, 0, 5}, {2, 0, 10}}},
      {R"("_path": {"ref": 1}, "_startDistance": 20, "_count": 3, "_spacing": 3, "_arcOffset": 1.5)",
       {{0, 0, 20}, {1.5f, 0, 23}, {0, 0, 26}}},
      {R"("_path": {"ref": 1}, "_startDistance": 20, "_count": 3, "_spacing": 3, "_arcHeight": 1.2, "_height": 0.5)",
       {{0, 0.5f, 20}, {0, 1.7f, 23}, {0, 0.5f, 26}}},
      {R"("_path": {"ref": 1}, "_startDistance": 30, "_count": 4, "_spacing": 4, "_offset": 0.5, "_zigzag": 1.5)",
       {{2, 0, 30}, {-1, 0, 34}, {2, 0, 38}, {-1, 0, 42}}},
      {R"("_path": {"ref": 1}, "_startDistance": 95, "_count": 3, "_spacing": 4)",  // past the end:
                                                                                    // held at it
       {{0, 0, 95}, {0, 0, 99}, {0, 0, 100}}},
      // Over the hill the copies rise with the path, unless they keep to the flat.
      {R"("_startDistance": 0, "_count": 2, "_spacing": 10, "_path": {"ref": 2})",
       {{0, 0, 0}, {0, 6, 8}}},
      {R"("_startDistance": 0, "_count": 2, "_spacing": 10, "_path": {"ref": 2},
          "_flat": true, "_height": 0.25)",
       {{0, 0.25f, 0}, {0, 0.25f, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    engine::test::TestWorld world;
    engine::test::LogCapture log;
    const std::string text = R"({"objects": [
      {"name": "Track", "id": 1, "components": [{"type": "BezierPath", "fields": {
        "_anchors": [[0, 0, 0], [0, 0, 100]]}}]},
      {"name": "Hill", "id": 2, "components": [{"type": "BezierPath", "fields": {
        "_anchors": [[0, 0, 0], [0, 6, 8]]}}]},
      {"name": "Row", "components": [{"type": "PathRow", "fields": {
        "_template": "prefabs/level/spawn_point", )" +
                             std::string(c.fields) + R"(}}]}]})";
    const auto roots = game::test::loadSceneText(text);
    ASSERT_EQ(roots.size(), 3u);
    GameObject* row = roots[2];
    ASSERT_EQ(row->transform().childCount(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const engine::Transform* copy = row->transform().getChild(i);
      EXPECT_EQ(copy->gameObject().name(), "Row_" + std::to_string(i));
      EXPECT_LT(glm::length(copy->position() - c.expected[i]), 1e-3f)
          << "copy " << i << " at " << copy->position().x << " " << copy->position().y << " "
          << copy->position().z;
    }
    EXPECT_TRUE(log.problems().empty());
  }
}

TEST(PathPlacement, PutsItsObjectAtTheDistanceOffsetAndHeightAsked) {
  struct Case {
    const char* fields;
    Vector3 expected;
  };
  // Along the climb of a 10 m path from (0, 0, 0) to (0, 6, 8), the object placed at y 2.
  for (const Case& c :
       {Case{R"("_distance": 5)", {0, 3, 4}},
        Case{R"("_distance": 5, "_offset": -1.5, "_height": 0.5)", {-1.5f, 3.5f, 4}},
        Case{R"("_distance": 2, "_fromEnd": true)", {0, 4.8f, 6.4f}},
        Case{R"("_distance": 40)", {0, 6, 8}}, Case{R"("_distance": 5, "_flat": true)", {0, 2, 4}},
        Case{R"("_distance": 5, "_flat": true, "_height": 1)", {0, 3, 4}}}) {
    SCOPED_TRACE(c.fields);
    engine::test::TestWorld world;
    engine::test::LogCapture log;
    const std::string text = R"({"objects": [
      {"name": "Hill", "id": 1, "components": [{"type": "BezierPath", "fields": {
        "_anchors": [[0, 0, 0], [0, 6, 8]]}}]},
      {"name": "Thing", "position": [7, 2, 7], "components": [{"type": "PathPlacement",
        "fields": {"_path": {"ref": 1}, )" +
                             std::string(c.fields) + R"(}}]}]})";
    const auto roots = game::test::loadSceneText(text);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* thing = roots[1];
    const Vector3 at = thing->transform().position();
    EXPECT_LT(glm::length(at - c.expected), 1e-3f) << at.x << " " << at.y << " " << at.z;
    // It faces along the path, level even on the climb.
    const Vector3 forward = thing->transform().rotation() * engine::Vec3::forward;
    EXPECT_LT(glm::length(forward - Vector3(0, 0, 1)), 1e-4f);
    EXPECT_TRUE(log.problems().empty());
  }
}

class PathSectionTest : public testing::Test {
 protected:
  // The track (a curve over a hill) and one piece cut from it with `section` as its fields;
  // the piece sits away from the origin so that its own transform matters.
  GameObject* loadPiece(const std::string& section) {
    const std::string text = R"({"objects": [
      {"name": "Track", "id": 1, "components": [{"type": "BezierPath", "fields": {
        "_anchors": [[0, 0, 0], [0, 0, 30], [10, 3, 60], [30, 0, 80]]}}]},
      {"name": "Piece", "id": 2, "position": [4, 1, -2], "components": [
        {"type": "BezierPath"},
        {"type": "PathSection", "fields": {"_source": {"ref": 1}, )" +
                             section + R"(}},
        {"type": "RoadMeshGenerator", "fields": {"_path": {"ref": 2}, "_roadWidth": 2,
                                                 "_thickness": 0}}]}]})";
    const auto roots = game::test::loadSceneText(text);
    if (roots.size() != 2) return nullptr;
    track = roots[0]->getComponent<BezierPath>();
    return roots[1];
  }

  engine::test::TestWorld world;
  engine::test::LogCapture log;
  BezierPath* track = nullptr;
};

TEST_F(PathSectionTest, ThePieceRunsUnderTheTrackOverItsStretch) {
  struct Case {
    const char* fields;
    float from;
    float to;
    bool toFromEnd;
  };
  for (const Case& c : {Case{R"("_from": 0, "_to": 25)", 0, 25, false},
                        Case{R"("_from": 40, "_to": 12, "_toFromEnd": true)", 40, 12, true},
                        Case{R"("_from": 31, "_to": 45, "_step": 0.5)", 31, 45, false},
                        Case{R"("_from": 50, "_to": 0, "_toFromEnd": true)", 50, 0, true}}) {
    SCOPED_TRACE(c.fields);
    GameObject* piece = loadPiece(c.fields);
    ASSERT_NE(piece, nullptr);
    auto* path = piece->getComponent<BezierPath>();
    const float to = c.toFromEnd ? track->length() - c.to : c.to;
    EXPECT_NEAR(path->length(), to - c.from, 0.05f);
    // Every metre of the piece lies on the track, at the same distance past the cut.
    for (float d = 0; d <= path->length(); d += 1.0f) {
      const Vector3 onPiece = path->pointAtDistance(d, engine::EndOfPathInstruction::Stop);
      const Vector3 onTrack =
          track->pointAtDistance(c.from + d, engine::EndOfPathInstruction::Stop);
      ASSERT_LT(glm::length(onPiece - onTrack), 0.03f) << "at " << d;
    }
    // The road on the piece was built along the cut path, not the default one.
    auto* road = piece->getComponent<engine::RoadMeshGenerator>();
    ASSERT_GE(road->geometry().sectionCount, 2);
    const Vector3 firstMiddle =
        (road->geometry().vertices[0] + road->geometry().vertices[1]) * 0.5f;
    EXPECT_LT(glm::length(piece->transform().transformPoint(firstMiddle) -
                          track->pointAtDistance(c.from, engine::EndOfPathInstruction::Stop)),
              0.03f);
    engine::destroyImmediate(piece);
    engine::destroyImmediate(&track->gameObject());
  }
  EXPECT_TRUE(log.problems().empty());
}

TEST_F(PathSectionTest, AnEmptyOrReversedStretchIsReportedAndThePathKept) {
  for (const char* fields :
       {R"("_from": 30, "_to": 30)", R"("_from": 30, "_to": 10)", R"("_from": 500, "_to": 600)"}) {
    SCOPED_TRACE(fields);
    log.clear();
    GameObject* piece = loadPiece(fields);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(log.contains("PathSection on \"Piece\": the stretch from"));
    EXPECT_NEAR(piece->getComponent<BezierPath>()->length(), 10.0f, 1e-4f);  // the default
    engine::destroyImmediate(piece);
    engine::destroyImmediate(&track->gameObject());
  }
}

TEST_F(PathSectionTest, APieceWithoutASourceSaysWhatIsMissing) {
  engine::GameObject* piece = world.create("Loose");
  piece->addComponent<BezierPath>();
  piece->addComponent<game::PathSection>();
  EXPECT_TRUE(log.contains("PathSection on \"Loose\": needs a BezierPath of its own and another"));
}

}  // namespace
