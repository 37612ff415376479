// SPDX-License-Identifier: MIT
// The track's own pieces: border strips along both edges, the road collider made for the
// run, and the hand-over to another track.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "game/path/change_path_trigger.hpp"
#include "game/path/spline.hpp"
#include "game/path/spline_border.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Vector3;
using game::SplineBorderType;

// [SECTION] Border lines

// A straight run that ends in a tight turn, so that the normal at the very end and the one
// just before it are visibly apart.
struct BorderLine : testing::Test {
  // These members initialise one another in the order they are declared: the track needs the
  // world, and the path and the border need the track. Reordering them would use a pointer before
  // it is set.
  engine::test::TestWorld world;
  engine::GameObject* track = world.create("Track");
  engine::BezierPath& path = track->addComponent<engine::BezierPath>();
  engine::GameObject* border = world.create("Border", &track->transform());

  // The path is filled here because a fatal assertion needs a function returning void, which a
  // constructor is not. If it fails, the test body is skipped.
  void SetUp() override {
    ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 10}, {2, 0, 10}}, false));
  }
  // Anchors sit at every third entry of the point list, with two control points between
  // neighbours, so anchor 2 is point 6. The anchor goes from track space through world space into
  // the border's space, and the normal is then added as it is. The result is therefore right only
  // while track and border are unrotated, as they are in the tests that call this.
  Vector3 expected(int k, float t, float offset, float sign, const Vector3& extra) const {
    const Vector3 p = track->transform().transformPoint(path.point(3 * k));
    return border->transform().inverseTransformPoint(p) + path.normalAtTime(t) * offset * sign +
           Vector3(sign * extra.x, extra.y, extra.z);
  }
};

TEST_F(BorderLine, EachSideIsPushedAlongItsSignOfTheNormalWithTheExtraXMirrored) {
  struct Case {
    SplineBorderType type;
    float sign;
  };
  const Vector3 extra(0.3f, 0.2f, 0.1f);
  for (const Case c : {Case{SplineBorderType::Left, -1.0f}, Case{SplineBorderType::Right, 1.0f},
                       Case{SplineBorderType::Default, 1.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const float sign = game::splineBorderSign(c.type);
    EXPECT_EQ(sign, c.sign);
    const auto points = game::splineBorderPoints(path, border->transform(), 2.0f, sign, extra);
    ASSERT_EQ(points.size(), 3u);
    // On the side the sign says, whatever the normal's direction.
    EXPECT_GT(glm::dot(points[0] - path.point(0), path.normalAtTime(0.0f)) * sign, 1.9f);
    // Only the first two anchors are compared, since the last one takes its normal from slightly
    // before the end and has its own test.
    for (int k = 0; k < 2; ++k) {
      const Vector3 want = expected(k, path.closestTime(path.point(3 * k)), 2.0f, sign, extra);
      EXPECT_NEAR(glm::distance(points[k], want), 0.0f, 1e-3f) << "anchor " << k;
    }
  }
}

// Two candidates are computed for the last anchor, with the normal at time 1 and at 0.99. The
// assertion first makes sure that they lie more than 5e-3 apart; the tolerance of 1e-4 then
// accepts only the second.
TEST_F(BorderLine, TheLastAnchorTakesTheNormalJustBeforeTheEnd) {
  const auto points = game::splineBorderPoints(path, border->transform(), 2.0f, 1.0f, {});
  const Vector3 atEnd = expected(2, 1.0f, 2.0f, 1.0f, {});
  const Vector3 before = expected(2, 0.99f, 2.0f, 1.0f, {});
  ASSERT_GT(glm::distance(atEnd, before), 5e-3f) << "the fixture must tell the two apart";
  EXPECT_NEAR(glm::distance(points[2], before), 0.0f, 1e-4f);
}

// The border is raised by 0.5 and turned by 90 degrees relative to the track. Taking the first
// point back to world space must cancel both, so the expected position contains neither the lift
// nor the turn.
TEST_F(BorderLine, PointsAreInTheBorderObjectsSpaceUnderAMovedAndTurnedTrack) {
  track->transform().setPosition({10, 1, -4});
  border->transform().setLocalPosition({0, 0.5f, 0});
  border->transform().setLocalRotation(engine::angleAxis(90.0f, engine::Vec3::up));
  const auto points = game::splineBorderPoints(path, border->transform(), 2.0f, -1.0f, {});
  // Back in world space the first point is the track's start moved 2 m to its left.
  const Vector3 first = border->transform().transformPoint(points[0]);
  const Vector3 start = path.pointAtTime(0.0f);
  const Vector3 left = -path.normalAtTime(0.0f);
  EXPECT_NEAR(glm::distance(first, start + left * 2.0f), 0.0f, 1e-3f);
}

// [SECTION] Tracks built from scene text

// A straight road of half-width 2.5 along +Z on layer Ground, with a Spline, a saved
// collider, a start quad and a border on each side (ids 50 to 59; the player fixture's
// track is id 2).
std::string road(const std::string& borderFields = "") {
  // The extra fields follow _borderType in both borders, so the separating comma is added only
  // when there is something to separate. The road's seven path points make three anchors, at z 0,
  // 80 and 248 after the lead-in from -4: entries 0, 3 and 6 of the list are the anchors
  // themselves, at z -4, 0 and 248.
  const std::string fields = borderFields.empty() ? "" : ", " + borderFields;
  return R"(
  {"name": "Road", "id": 50, "layer": "Ground", "components": [
    {"type": "BezierPath", "fields": {"_points": [[0, 0, -4], [0, 0, -3], [0, 0, -1], [0, 0, 0], [0, 0, 80], [0, 0, 160], [0, 0, 248]]}},
    {"type": "MeshRenderer"}, {"type": "MeshCollider", "fields": {"friction": 0.2}},
    {"type": "RoadMeshGenerator", "fields": {"_path": {"ref": 50}, "_roadWidth": 2.5, "_thickness": 0}},
    {"type": "Spline", "fields": {"_pathSource": {"ref": 50}, "_splineMesh": {"ref": 50},
      "_splineMeshMaterial": {"friction": 0.8, "bounciness": 0.05}, "_quad": {"ref": 53}}}],
   "children": [
    {"prefab": "prefabs/track/spline_border", "name": "BorderLeft", "id": 51, "overrides": [
      {"component": "SplineBorder", "fields": {"_borderType": "Left")" +
         fields + R"(}}]},
    {"prefab": "prefabs/track/spline_border", "name": "BorderRight", "id": 52, "overrides": [
      {"component": "SplineBorder", "fields": {"_borderType": "Right")" +
         fields + R"(}}]},
    {"name": "Quad", "id": 53, "active": false}]})";
}

// Ground-free: the character has only the road to stand on.
std::string roadScene(const std::string& borderFields = "") {
  // Cuts the Ground object out of the scene text, from its opening brace through the first "]},"
  // after it. This relies on the object being present, being written with its name first, and
  // holding no earlier "]},". If the name is not found, erase throws std::out_of_range.
  std::string s = player_test::trackScene(road(borderFields));
  const auto ground = s.find(R"({"name": "Ground")");
  const auto end = s.find("]},", ground) + 3;
  return s.erase(ground, end - ground);
}

// Returns the first object found with that name, or null if there is none. With duplicate names
// the search order decides, so scene texts should keep the names they look up unique.
engine::GameObject* named(const std::string& name) {
  for (auto* t : engine::findObjectsOfType<engine::Transform>(true)) {
    if (t->gameObject().name() == name) return &t->gameObject();
  }
  return nullptr;
}

TEST(TrackScene, BordersLineBothEdgesAndDropTheirBuildingComponents) {
  player_test::PlayerRun r(roadScene());
  for (const auto& [name, sign] :
       {std::pair{"BorderLeft", -1.0f}, std::pair{"BorderRight", 1.0f}}) {
    SCOPED_TRACE(name);
    engine::GameObject* border = named(name);
    ASSERT_TRUE(border);
    EXPECT_FALSE(border->getComponent<engine::BezierPath>()) << "removed once built";
    EXPECT_FALSE(border->getComponent<engine::RoadMeshGenerator>());
    auto* b = border->getComponent<game::SplineBorder>();
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->BorderOffset(), 2.5f);
    ASSERT_EQ(border->transform().childCount(), 1u);
    engine::GameObject* strip = &border->transform().getChild(0)->gameObject();
    EXPECT_TRUE(strip->activeSelf()) << "shown once built";
    auto* filter = strip->getComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    const auto& vertices = filter->sharedMesh()->vertices();
    ASSERT_FALSE(vertices.empty());
    // The strip is 0.28 wide, centred 2.5 + 0.14 out from the centre line: it starts at the
    // road's edge and does not reach onto it.
    for (const Vector3& v : vertices) {
      // The track runs along Z at x = 0, so multiplying by the side's sign turns x into the
      // distance outwards on either side: -2.64 on the left and 2.64 on the right both become
      // 2.64.
      const float out = v.x * sign;
      ASSERT_GE(out, 2.5f - 1e-3f);
      ASSERT_LE(out, 2.78f + 1e-3f);
    }
  }
}

// The kept path is the strip's centre line, not the road's edge, so its first point lies at 2.5 +
// 0.14 = 2.64. Without the override the component is removed, as the previous test checks.
TEST(TrackScene, ABorderCanKeepItsPathForLaterEdits) {
  player_test::PlayerRun r(roadScene(R"("_removeComponentsAfter": false)"));
  engine::GameObject* border = named("BorderRight");
  ASSERT_TRUE(border);
  auto* path = border->getComponent<engine::BezierPath>();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->numAnchors(), 3) << "one per anchor of the track";
  EXPECT_NEAR(path->point(0).x, 2.64f, 1e-3f);
}

// The saved collider has friction 0.2 and the material given to the Spline has 0.8, so the
// friction value tells which of the two survived.
TEST(TrackScene, TheRoadGetsOneColliderOfThisBuildThatTheCharacterRunsOn) {
  player_test::PlayerRun r(roadScene());
  engine::GameObject* roadObject = named("Road");
  ASSERT_TRUE(roadObject);
  auto* spline = roadObject->getComponent<game::Spline>();
  ASSERT_TRUE(spline);
  auto colliders = roadObject->getComponents<engine::MeshCollider>();
  ASSERT_EQ(colliders.size(), 1u) << "the saved collider goes";
  EXPECT_EQ(colliders[0], spline->MeshCollider());
  EXPECT_FLOAT_EQ(colliders[0]->material().friction, 0.8f);
  EXPECT_FLOAT_EQ(colliders[0]->material().bounciness, 0.05f);
  // Pointer equality: the collider uses the very mesh held by the road builder, not a copy of it.
  EXPECT_EQ(colliders[0]->mesh(), spline->RoadMeshBuilder()->triangleMesh());

  engine::GameObject* quad = named("Quad");
  ASSERT_TRUE(quad);
  EXPECT_TRUE(quad->activeSelf());
  const engine::Quaternion want = game::startQuadRotation(*spline->Path());
  EXPECT_NEAR(std::abs(glm::dot(quad->transform().localRotation(), want)), 1.0f, 1e-5f);

  // The Ground object is missing from this scene, so the height check can pass only if the new
  // collider carries the character. The distance check shows that it really ran and did not just
  // stand at the start.
  r.player->activate();
  r.world.run(3.0);
  const Vector3 at = r.player->transform().position();
  EXPECT_GT(at.z, 10.0f) << "it ran";
  EXPECT_NEAR(at.y, 0.0f, 0.1f) << "on the road, not through it";
}

// The log capture is in place before loading, so a message from either loading or the first tick
// is caught. The strip child staying inactive is the sign that nothing was built, because a
// finished border switches it on.
TEST(TrackScene, ABorderWithoutATrackSaysSoAndBuildsNothing) {
  engine::test::TestWorld world;
  game::test::useGameLayers();
  engine::test::LogCapture log;
  ASSERT_EQ(game::test::loadSceneText(
                R"({"objects": [{"prefab": "prefabs/track/spline_border", "name": "Stray"}]})")
                .size(),
            1u);
  world.tick();
  EXPECT_TRUE(log.contains("SplineBorder on \"Stray\": no Spline on it or above it"));
  engine::GameObject* stray = named("Stray");
  ASSERT_TRUE(stray);
  EXPECT_FALSE(stray->transform().getChild(0)->gameObject().activeSelf());
}

// [SECTION] Path changes

// A second track leaves the first at z 30 and runs on 6 m to the right.
const std::string kFork = R"(
  {"name": "Fork", "id": 20, "components": [{"type": "BezierPath", "fields": {
    "_points": [[0, 0, 30], [0, 0, 32], [0, 0, 34], [0, 0, 36], [2, 0, 42], [6, 0, 48], [6, 0, 56], [6, 0, 70], [6, 0, 90], [6, 0, 240]]}}]},
  {"name": "ChangeAt", "components": [
    {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 30}}], "children": [
    {"prefab": "prefabs/track/change_path", "overrides": [
      {"component": "ChangePathTrigger", "fields": {"_path": {"ref": 20}}}]}]})";

// The character first runs until it is past the junction, then on to z 90. Path time and progress
// are sampled after the change, so both comparisons are made on the fork; a value from before it
// would belong to a different track.
TEST(PathChange, TheCharacterTakesTheOtherTrackAndGoesOnAlongIt) {
  player_test::PlayerRun r(player_test::trackScene(kFork));
  auto* follower = r.player->InputController()->splineFollower();
  ASSERT_TRUE(follower);
  const engine::BezierPath* fork = named("Fork")->getComponent<engine::BezierPath>();
  r.player->activate();
  // The frame limit ends the loop if the character gets stuck, so a failure shows up in the checks
  // below instead of as a hang. It is compared with the running frame count, which is why the
  // second loop has a higher limit.
  while (r.player->transform().position().z < 35 && engine::Time::frameCount() < 900)
    r.world.tick();
  EXPECT_EQ(follower->Spline(), fork);
  const float early = follower->SplineTime();
  const float earlyProgress = r.player->Progress();
  while (r.player->transform().position().z < 90 && engine::Time::frameCount() < 1800) {
    r.world.tick();
  }
  EXPECT_GT(follower->SplineTime(), early);
  EXPECT_GT(r.player->Progress(), earlyProgress);
  EXPECT_EQ(r.player->CurrentMode(), game::Player::Mode::Running);
}

// The trigger's _path is unset in both calls. With no character it returns silently, so that check
// comes before the one for the path; with a character it logs the missing path and leaves the
// follower on its current track.
TEST(PathChange, NoCharacterOrNoTrackLeavesTheFollowerAlone) {
  player_test::PlayerRun r(player_test::trackScene(R"(
  {"name": "Unset", "components": [{"type": "ChangePathTrigger"}]})"));
  auto* trigger = engine::findObjectOfType<game::ChangePathTrigger>();
  ASSERT_TRUE(trigger);
  auto* follower = r.player->InputController()->splineFollower();
  const engine::BezierPath* before = follower->Spline();
  engine::test::LogCapture log;
  trigger->changePath(nullptr);
  EXPECT_TRUE(log.lines().empty());
  trigger->changePath(r.player);
  EXPECT_EQ(follower->Spline(), before);
  EXPECT_TRUE(log.contains("ChangePathTrigger on \"Unset\": _path is not set"));
}

}  // namespace
