// SPDX-License-Identifier: MIT
// The road mesh: its width against the setting along straight and curved paths, its slab,
// windings, uvs, and when it rebuilds.
#include "engine/path/road_mesh_generator.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

class RoadMeshGeneratorTest : public testing::Test {
 protected:
  test::TestWorld world;
  GameObject* track = world.create("Track");
  BezierPath& path = track->addComponent<BezierPath>();
  RoadMeshGenerator& road = track->addComponent<RoadMeshGenerator>();

  void SetUp() override {
    // A flat bend and a climb, so that width is checked off the straight too.
    ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 10}, {8, 2, 18}, {20, 2, 20}}, false));
    road.setPath(&path);
    ASSERT_EQ(road.buildCount(), 1);
  }

  // The world position of a geometry vertex (geometry is in the holder's space).
  Vector3 worldVertex(uint32_t index) const {
    return road.meshHolder()->transform().transformPoint(road.geometry().vertices[index]);
  }
};

TEST_F(RoadMeshGeneratorTest, WidthMatchesTheSettingAlongThePath) {
  for (float width : {0.4f, 1.5f, 3.0f}) {
    road.setRoadWidth(width);
    const RoadGeometry& g = road.geometry();
    ASSERT_GT(g.sectionCount, 10);
    for (int k = 0; k < g.sectionCount; ++k) {
      uint32_t base = static_cast<uint32_t>(k) * g.verticesPerSection;
      Vector3 left = worldVertex(base + RoadGeometry::kTopLeft);
      Vector3 right = worldVertex(base + RoadGeometry::kTopRight);
      SCOPED_TRACE(testing::Message() << "width " << width << " section " << k);
      EXPECT_NEAR(glm::length(right - left), 2 * width, 1e-4f);
      // Level across, centred on the path, and the right edge on the normal's side.
      EXPECT_NEAR(right.y, left.y, 1e-4f);
      Vector3 centre = 0.5f * (left + right);
      float d = path.closestDistance(centre);
      EXPECT_LT(glm::length(path.pointAtDistance(d, EndOfPathInstruction::Stop) - centre), 1e-3f);
      EXPECT_GT(glm::dot(right - left, path.normalAtDistance(d, EndOfPathInstruction::Stop)), 0.0f);
    }
  }
}

TEST_F(RoadMeshGeneratorTest, SectionsCoverThePathEvenly) {
  road.setSectionSpacing(0.5f);
  const RoadGeometry& g = road.geometry();
  float length = path.length();
  EXPECT_EQ(g.sectionCount, static_cast<int>(std::ceil(length / 0.5f)) + 1);
  Vector3 first = 0.5f * (worldVertex(0) + worldVertex(1));
  uint32_t last = static_cast<uint32_t>(g.sectionCount - 1) * g.verticesPerSection;
  Vector3 end = 0.5f * (worldVertex(last) + worldVertex(last + 1));
  EXPECT_LT(glm::length(first - path.pointAtTime(0.0f, EndOfPathInstruction::Stop)), 1e-4f);
  EXPECT_LT(glm::length(end - path.pointAtTime(1.0f, EndOfPathInstruction::Stop)), 1e-4f);
}

TEST_F(RoadMeshGeneratorTest, TrianglesFaceOutwards) {
  road.setThickness(0.3f);
  const RoadGeometry& g = road.geometry();
  auto faceNormal = [&](const std::vector<uint32_t>& list, size_t t) {
    Vector3 a = worldVertex(list[t]), b = worldVertex(list[t + 1]), c = worldVertex(list[t + 2]);
    return glm::cross(b - a, c - a);
  };
  for (size_t t = 0; t < g.top.size(); t += 3) {
    Vector3 n = faceNormal(g.top, t);
    ASSERT_GT(glm::length(n), 0.0f);
    EXPECT_GT(glm::normalize(n).y, 0.9f) << "top triangle " << t / 3;
  }
  // Every underside, side and cap triangle is wound to face the way its vertex normal
  // says, and those normals point away from the slab (down, out to the sides, off the ends).
  const Vector3 start = path.pointAtTime(0.0f), end = path.pointAtTime(1.0f);
  int down = 0, sideways = 0, ends = 0;
  for (size_t t = 0; t < g.underside.size(); t += 3) {
    Vector3 n = glm::normalize(faceNormal(g.underside, t));
    Vector3 stored = g.normals[g.underside[t]];
    EXPECT_GT(glm::dot(n, stored), 0.99f) << "triangle " << t / 3;
    Vector3 a = worldVertex(g.underside[t]);
    float d = path.closestDistance(a);
    Vector3 across = path.normalAtDistance(d, EndOfPathInstruction::Stop);
    if (n.y < -0.9f) {
      ++down;
    } else if (std::fabs(glm::dot(n, across)) > 0.9f) {
      // Away from the centre line, on the side the vertex is.
      EXPECT_GT(glm::dot(n, a - path.pointAtDistance(d, EndOfPathInstruction::Stop)), 0.0f);
      ++sideways;
    } else {
      Vector3 nearEnd = glm::length(a - start) < glm::length(a - end) ? start : end;
      Vector3 along = path.directionAtDistance(d, EndOfPathInstruction::Stop);
      EXPECT_NEAR(std::fabs(glm::dot(n, along)), 1.0f, 1e-3f);
      EXPECT_GT(glm::dot(n, nearEnd - path.pointAtTime(0.5f)), 0.0f)
          << n.x << "," << n.y << "," << n.z << " at " << a.x << "," << a.y << "," << a.z;
      ++ends;
    }
  }
  EXPECT_EQ(down, 2 * (g.sectionCount - 1));
  EXPECT_EQ(sideways, 4 * (g.sectionCount - 1));
  EXPECT_EQ(ends, 4);
}

TEST_F(RoadMeshGeneratorTest, ThicknessBuildsASlabUnderTheTop) {
  road.setThickness(0.25f);
  const RoadGeometry& g = road.geometry();
  EXPECT_EQ(g.verticesPerSection, 8u);
  EXPECT_EQ(road.mesh()->subMeshCount(), 2);
  for (int k = 0; k < g.sectionCount; k += 7) {
    uint32_t base = static_cast<uint32_t>(k) * g.verticesPerSection;
    // The bottom-left vertex is a thickness under the top-left one, square to the road.
    EXPECT_NEAR(glm::length(worldVertex(base + 2) - worldVertex(base + 0)), 0.25f, 1e-5f);
  }
  // Top only: two vertices a section and one submesh.
  road.setThickness(0.0f);
  EXPECT_EQ(road.geometry().verticesPerSection, 2u);
  EXPECT_TRUE(road.geometry().underside.empty());
  EXPECT_EQ(road.mesh()->subMeshCount(), 1);
  EXPECT_EQ(road.mesh()->triangleCount(), static_cast<size_t>(2 * (g.sectionCount - 1)));
  std::string error;
  EXPECT_TRUE(road.mesh()->validate(error)) << error;
}

TEST_F(RoadMeshGeneratorTest, UvRunsAlongTheLengthByTiling) {
  road.setTextureTiling(0.5f);
  const RoadGeometry& g = road.geometry();
  uint32_t last = static_cast<uint32_t>(g.sectionCount - 1) * g.verticesPerSection;
  EXPECT_FLOAT_EQ(g.uv[0].x, 0.0f);
  EXPECT_FLOAT_EQ(g.uv[1].x, 1.0f);
  EXPECT_FLOAT_EQ(g.uv[0].y, 0.0f);
  EXPECT_NEAR(g.uv[last].y, path.length() * 0.5f, 1e-4f);
  for (int k = 1; k < g.sectionCount; ++k) {
    EXPECT_GT(g.uv[static_cast<size_t>(k) * g.verticesPerSection].y,
              g.uv[static_cast<size_t>(k - 1) * g.verticesPerSection].y);
  }
}

TEST_F(RoadMeshGeneratorTest, MeshGoesToTheHolderInItsOwnSpace) {
  GameObject* holder = world.create("RoadMesh");
  holder->transform().setPosition({3, -1, 2});
  holder->transform().setRotation(angleAxis(30.0f, Vec3::up));
  road.setMeshHolder(holder);
  auto* filter = holder->getComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->sharedMesh(), road.mesh());
  EXPECT_NE(holder->getComponent<MeshRenderer>(), nullptr);
  // The first section straddles the path's start in world space whatever the holder's pose.
  Vector3 centre = 0.5f * (worldVertex(0) + worldVertex(1));
  EXPECT_LT(glm::length(centre - path.pointAtTime(0.0f)), 1e-4f);
  EXPECT_GT(glm::length(road.geometry().vertices[0] - (worldVertex(0))), 1.0f);
}

TEST_F(RoadMeshGeneratorTest, RebuildsOnPathChangesOnlyWithAutoUpdate) {
  int built = road.buildCount();
  size_t vertices = road.geometry().vertices.size();
  path.addAnchor({30, 2, 20});
  EXPECT_EQ(road.buildCount(), built + 1);
  EXPECT_GT(road.geometry().vertices.size(), vertices);

  road.setAutoUpdate(false);
  int frozen = road.buildCount();
  vertices = road.geometry().vertices.size();
  path.addAnchor({40, 2, 20});
  road.setRoadWidth(2.0f);
  EXPECT_EQ(road.buildCount(), frozen);
  EXPECT_EQ(road.geometry().vertices.size(), vertices);
  ASSERT_TRUE(road.rebuild());
  EXPECT_GT(road.geometry().vertices.size(), vertices);
  EXPECT_NEAR(glm::length(worldVertex(1) - worldVertex(0)), 4.0f, 1e-4f);

  // A disabled generator does not follow the path either.
  road.setAutoUpdate(true);
  road.setEnabled(false);
  int disabled = road.buildCount();
  path.addAnchor({50, 2, 20});
  EXPECT_EQ(road.buildCount(), disabled);
}

TEST_F(RoadMeshGeneratorTest, ABorderBuildsOnceAndKeepsItsMeshWhenItsToolsGo) {
  // The border routine: generator off auto-update, a new path built from points, the
  // generator pointed at it and asked once, then path and generator removed.
  GameObject* border = world.create("Border");
  auto& borderPath = border->addComponent<BezierPath>();
  auto& borderRoad = border->addComponent<RoadMeshGenerator>();
  borderRoad.setAutoUpdate(false);
  borderPath.setAutoControlLength(path.autoControlLength());
  ASSERT_TRUE(borderPath.fromPoints({{2, 0, 0}, {2, 0, 10}, {10, 2, 18}}, false));
  borderRoad.setPath(&borderPath);
  EXPECT_EQ(borderRoad.buildCount(), 0);
  ASSERT_TRUE(borderRoad.rebuild());
  EXPECT_EQ(borderRoad.buildCount(), 1);
  std::shared_ptr<Mesh> mesh = borderRoad.mesh();
  size_t triangles = mesh->triangleCount();
  destroyImmediate(&borderPath);
  destroyImmediate(&borderRoad);
  auto* filter = border->getComponent<MeshFilter>();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->sharedMesh(), mesh);
  EXPECT_EQ(filter->sharedMesh()->triangleCount(), triangles);
  // The track's own road is untouched by the border's path going.
  EXPECT_EQ(road.path(), &path);
}

TEST_F(RoadMeshGeneratorTest, MaterialsGoToTheirSubmeshes) {
  auto top = std::make_shared<Material>("Road");
  auto under = std::make_shared<Material>("Underside");
  road.setRoadMaterial(top);
  road.setUndersideMaterial(under);
  auto* renderer = track->getComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials()[0], top);
  EXPECT_EQ(renderer->sharedMaterials()[1], under);
}

TEST(RoadMeshGenerator, WithoutAPathItSaysWhy) {
  test::TestWorld world;
  test::LogCapture log;
  auto& road = world.create("Road")->addComponent<RoadMeshGenerator>();
  EXPECT_FALSE(road.rebuild());
  EXPECT_TRUE(log.contains("no path"));
  EXPECT_EQ(road.mesh(), nullptr);
  auto& path = road.gameObject().addComponent<BezierPath>();
  ASSERT_TRUE(path.fromPoints({{0, 0, 0}, {0, 0, 0}}, false));
  road.setPath(&path);
  EXPECT_TRUE(log.contains("has no length"));
  EXPECT_EQ(road.buildCount(), 0);
}

}  // namespace
}  // namespace engine
