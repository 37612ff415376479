// SPDX-License-Identifier: MIT
// Paths and roads described in scene files: loading, refusal of a malformed points array,
// and a save of an edited path that loads back the same.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/scene_writer.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/path_registration.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

// The tests turn scene text into live objects by parse, build and adopt, then look at the path and
// road components. Types are registered before each test because the loader finds them by name.
// Two tests also write the live object out and build a second one from the result, comparing the
// two. The log is captured throughout: clean scenes must leave no problems in it, while a bad
// field must be named there and leave the default path in place.
class PathSceneTest : public testing::Test {
 protected:
  void SetUp() override { registerPathTypes(); }

  GameObject* load(const std::string& text) {
    Json doc;
    std::string error;
    std::vector<std::unique_ptr<GameObject>> roots;
    // These are EXPECT because ASSERT needs a void function. When loading fails, roots stays empty
    // and the caller gets null, which the tests assert on.
    EXPECT_TRUE(SceneLoader::parse(text, "track.json", doc, error)) << error;
    EXPECT_TRUE(SceneLoader::build(doc, "track.json", roots, error)) << error;
    if (roots.empty()) return nullptr;
    // The first root alone is handed over, so a scene text given to this helper should hold one
    // root. The scene owns the object from here and the returned pointer is borrowed.
    return SceneManager::activeScene().adopt(std::move(roots[0]));
  }

  test::TestWorld world;
  test::LogCapture log;
};

// The road object comes first and names the path that follows it.
const char* kTrack = R"({"objects": [
  {"name": "Track", "id": 1, "position": [0, 0, 5], "components": [
     {"type": "RoadMeshGenerator", "fields": {"_path": {"ref": 2}, "_roadWidth": 2.0,
                                              "_thickness": 0, "_sectionSpacing": 1.0}}],
   "children": [
     {"name": "Path", "id": 2, "components": [
        {"type": "BezierPath", "fields": {
           "_points": [[0, 0, 0], [0, 0, 3], [0, 0, 7], [0, 0, 10], [0, 0, 13], [0, 0, 17],
                       [0, 0, 20]],
           "_controlMode": "Free", "_spacing": 0.2}}]}]}
]})";

TEST_F(PathSceneTest, ATrackLoadsWithItsPathAndRoad) {
  GameObject* track = load(kTrack);
  ASSERT_NE(track, nullptr);
  auto* road = track->getComponent<RoadMeshGenerator>();
  auto* path = track->transform().find("Path")->gameObject().getComponent<BezierPath>();
  ASSERT_NE(road, nullptr);
  ASSERT_NE(path, nullptr);
  // The road refers to id 2 before that object appears in the text, so the reference has to be
  // resolved once the later object exists.
  EXPECT_EQ(road->path(), path);
  EXPECT_EQ(path->controlMode(), ControlMode::Free);
  EXPECT_EQ(path->numAnchors(), 3);
  EXPECT_NEAR(path->length(), 20.0f, 1e-4f);
  EXPECT_NEAR(path->sampled().spacing(), 0.2f, 1e-4f);
  EXPECT_NEAR(path->pointAtDistance(4.0f).z, 9.0f, 1e-4f);  // through the parent's offset
  // The road was built on waking, along the loaded path, at the loaded width.
  ASSERT_EQ(road->buildCount(), 1);
  // 20 m in sections 1 m apart makes 20 gaps and so 21 sections.
  EXPECT_EQ(road->geometry().sectionCount, 21);
  // The first two vertices are the two edges of the first section. They are 4 m apart for a
  // _roadWidth of 2, so the width is measured from the middle to each edge.
  EXPECT_NEAR(glm::length(road->geometry().vertices[1] - road->geometry().vertices[0]), 4.0f,
              1e-4f);
  EXPECT_TRUE(log.problems().empty());
}

TEST_F(PathSceneTest, AMalformedPointsArrayIsReportedAndTheDefaultKept) {
  GameObject* track = load(R"({"objects": [{"name": "Broken", "components": [
      {"type": "BezierPath", "fields": {"_points": [[0, 0, 0], [0, 0, 1], [0, 0, 2]]}}]}]})");
  ASSERT_NE(track, nullptr);
  auto* path = track->getComponent<BezierPath>();
  // Three points do not make whole segments. The message has to name the component, the object and
  // the field, so that the place in the file can be found.
  EXPECT_TRUE(log.contains("BezierPath on 'Broken': field \"_points\""));
  // 10 m is the length of the default path; the three points in the file would have given 2 m.
  EXPECT_NEAR(path->length(), 10.0f, 1e-4f);
}

TEST_F(PathSceneTest, AnEditedPathSavesAndLoadsBackTheSame) {
  GameObject* track = load(kTrack);
  auto* path = track->transform().find("Path")->gameObject().getComponent<BezierPath>();
  // The file sets free mode. Switching first means that the new anchor and the control length
  // below both shape automatic handles.
  path->setControlMode(ControlMode::Automatic);
  path->addAnchor({6, 1, 30});
  path->setAutoControlLength(0.4f);
  // Taken after the last edit, so it describes the path that is saved.
  float length = path->length();
  Json saved = SceneWriter::write({track});
  std::string error;
  std::vector<std::unique_ptr<GameObject>> roots;
  // The writer returns Json, so there is no text to parse before building.
  ASSERT_TRUE(SceneLoader::build(saved, "saved.json", roots, error)) << error;
  GameObject* copy = SceneManager::activeScene().adopt(std::move(roots[0]));
  auto* loaded = copy->transform().find("Path")->gameObject().getComponent<BezierPath>();
  EXPECT_EQ(loaded->numAnchors(), 4);
  EXPECT_EQ(loaded->controlMode(), ControlMode::Automatic);
  EXPECT_FLOAT_EQ(loaded->autoControlLength(), 0.4f);
  // An equal length covers the handles too: were they lost or placed differently, the curve
  // through the same anchors would have another length.
  EXPECT_NEAR(loaded->length(), length, 1e-4f);
}

// A designer lays a track through the places it passes; the handles are placed for them.
TEST_F(PathSceneTest, AnchorsAloneLayAnAutomaticPathThroughEachOfThem) {
  GameObject* track = load(R"({"objects": [{"name": "Hill", "position": [0, 0, 5], "components": [
      {"type": "BezierPath", "fields": {"_anchors": [[0, 0, 0], [0, 2, 20], [6, 0, 40]],
                                        "_autoControlLength": 0.4}}]}]})");
  ASSERT_NE(track, nullptr);
  auto* path = track->getComponent<BezierPath>();
  ASSERT_EQ(path->numAnchors(), 3);
  EXPECT_EQ(path->controlMode(), ControlMode::Automatic);
  EXPECT_FLOAT_EQ(path->autoControlLength(), 0.4f);
  // Given as anchors 1 and 2, these are found at points 3 and 6, with generated handles between
  // them.
  EXPECT_EQ(path->point(3), Vector3(0, 2, 20));
  EXPECT_EQ(path->point(6), Vector3(6, 0, 40));
  // The middle anchor's handles lie on one line through it (a smooth crest, no kink).
  const Vector3 in = path->point(3) - path->point(2);
  const Vector3 out = path->point(4) - path->point(3);
  // Both vectors point along the travel, so a smooth crest gives a dot near 1; 0.999 allows an
  // angle of about 2.6°.
  EXPECT_GT(glm::dot(glm::normalize(in), glm::normalize(out)), 0.999f);
  EXPECT_NEAR(path->pointAtDistance(0.0f).z, 5.0f, 1e-4f);
  // The straight lines between the anchors already add up to about 41 m, and a curve through them
  // cannot be shorter.
  EXPECT_GT(path->length(), 40.0f);

  // Saved, the path carries its points and no stale anchor list, and loads back the same.
  Json saved = SceneWriter::write({track});
  const Json& fields = saved["objects"][0]["components"][0]["fields"];
  // A list left here beside the points would describe the path twice, and the two could disagree
  // after an edit.
  EXPECT_TRUE(fields["_anchors"].empty());
  // Three anchors on an open path are 3 × 3 - 2 = 7 points.
  EXPECT_EQ(fields["_points"].size(), 7u);
  std::string error;
  std::vector<std::unique_ptr<GameObject>> roots;
  ASSERT_TRUE(SceneLoader::build(saved, "saved.json", roots, error)) << error;
  auto* loaded = SceneManager::activeScene().adopt(std::move(roots[0]))->getComponent<BezierPath>();
  EXPECT_NEAR(loaded->length(), path->length(), 1e-4f);
  // Checked last, so it covers the first load, the save and the second load.
  EXPECT_TRUE(log.problems().empty());
}

TEST_F(PathSceneTest, TooFewAnchorsAreReportedAndTheDefaultKept) {
  GameObject* track = load(R"({"objects": [{"name": "Stub", "components": [
      {"type": "BezierPath", "fields": {"_anchors": [[0, 0, 3]]}}]}]})");
  ASSERT_NE(track, nullptr);
  auto* path = track->getComponent<BezierPath>();
  // One anchor makes no segment, so the field is reported with its reason and the 10 m default
  // remains.
  EXPECT_TRUE(log.contains("BezierPath on 'Stub': field \"_anchors\": a path needs at least 2"));
  EXPECT_NEAR(path->length(), 10.0f, 1e-4f);
}

TEST_F(PathSceneTest, EndOfPathRulesAreStoredByNumber) {
  const EnumInfo* info = TypeRegistry::findEnum(typeid(EndOfPathInstruction));
  ASSERT_NE(info, nullptr);
  // valueOf returns a pointer, null for an unknown name, so it is tested before being read.
  ASSERT_NE(info->valueOf("Loop"), nullptr);
  // Files that store a rule as a number depend on these values; reordering the enum would give
  // them another rule without an error.
  EXPECT_EQ(*info->valueOf("Loop"), 0);
  EXPECT_EQ(*info->valueOf("Reverse"), 1);
  EXPECT_EQ(*info->valueOf("Stop"), 2);
}

}  // namespace
}  // namespace engine
