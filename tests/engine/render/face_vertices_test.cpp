// SPDX-License-Identifier: MIT
// Flat-shaded meshes laid out for lighting per face: every triangle ends on a vertex of its
// own that carries its normal, the triangles and their windings as they were.
#include "engine/render/face_vertices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/render/mesh.hpp"
#include "engine/render/mesh_factory.hpp"

namespace engine::test {
namespace {

// The corners of triangle t as positions, turned so that the smallest index comes first:
// two lists hold the same triangle with the same winding exactly when these agree.
std::array<uint32_t, 3> canonical(const uint32_t* corner) {
  const int first = static_cast<int>(std::min_element(corner, corner + 3) - corner);
  return {corner[first], corner[(first + 1) % 3], corner[(first + 2) % 3]};
}

struct LayoutCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
};

class FaceVerticesOf : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FaceVerticesOf, EveryTriangleEndsOnItsOwnVertexCarryingItsNormal) {
  const std::shared_ptr<Mesh> mesh = GetParam().make();
  const detail::FaceVertices f = detail::faceVertices(*mesh);
  const auto& p = mesh->vertices();
  const auto& idx = mesh->indices();
  ASSERT_EQ(f.indices.size(), idx.size());
  ASSERT_EQ(f.source.size(), f.normals.size());
  std::set<uint32_t> lasts;
  for (size_t t = 0; t < idx.size(); t += 3) {
    for (int k = 0; k < 3; ++k) ASSERT_LT(f.indices[t + k], f.source.size());
    // The same corners in the same turn: the same place on screen, facing the same way.
    uint32_t was[3], now[3];
    for (int k = 0; k < 3; ++k) {
      was[k] = idx[t + k];
      now[k] = f.source[f.indices[t + k]];
    }
    EXPECT_EQ(canonical(was), canonical(now)) << "triangle " << t / 3;
    const uint32_t last = f.indices[t + 2];
    EXPECT_TRUE(lasts.insert(last).second) << "vertex " << last << " ends two triangles";
    const Vector3 cross = glm::cross(p[was[1]] - p[was[0]], p[was[2]] - p[was[0]]);
    if (glm::length(cross) < 1e-9f) continue;  // no area, no pixel
    EXPECT_NEAR(glm::dot(f.normals[last], glm::normalize(cross)), 1.0f, 1e-5f)
        << "triangle " << t / 3 << " of " << GetParam().name;
  }
  // A closed shape has about twice the triangles of its vertices: most faces find a free
  // corner, so the layout stays near a vertex a triangle, far from three.
  const size_t triangles = idx.size() / 3;
  EXPECT_LE(f.source.size(), std::max(p.size(), triangles) + triangles / 4) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInShapes, FaceVerticesOf,
    ::testing::Values(LayoutCase{"cube", [] { return MeshFactory::cube(); }},
                      LayoutCase{"sphere", [] { return MeshFactory::sphere(0.5f, 24, 16); }},
                      LayoutCase{"coarse_sphere", [] { return MeshFactory::sphere(0.5f, 8, 6); }},
                      LayoutCase{"capsule", [] { return MeshFactory::capsule(); }},
                      LayoutCase{"cylinder", [] { return MeshFactory::cylinder(); }},
                      LayoutCase{"torus", [] { return MeshFactory::torus(0.5f, 0.1f, 24, 6); }},
                      LayoutCase{"plane", [] { return MeshFactory::plane(10, 10); }},
                      LayoutCase{"gem", [] { return MeshFactory::gem(); }}),
    [](const ::testing::TestParamInfo<LayoutCase>& c) { return std::string(c.param.name); });

TEST(FaceVertices, AFanRoundOneVertexCopiesItOnlyWhereNoCornerIsFree) {
  // Four triangles round a centre (0) that every one of them ends on: the first keeps it,
  // each other one is turned to end on a rim corner no triangle ended on yet.
  Mesh mesh;
  mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}});
  mesh.setIndices({1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0});
  const detail::FaceVertices f = detail::faceVertices(mesh);
  const uint32_t expected[] = {1, 2, 0, 3, 0, 2, 4, 0, 3, 1, 0, 4};
  EXPECT_EQ(f.indices, std::vector<uint32_t>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(f.source.size(), 5u) << "every triangle found a corner of its own";

  // Four triangles over the same three corners: the fourth finds none free.
  mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  mesh.setIndices({1, 2, 0, 0, 1, 2, 2, 0, 1, 1, 2, 0});
  const detail::FaceVertices g = detail::faceVertices(mesh);
  ASSERT_EQ(g.source.size(), 4u);
  EXPECT_EQ(g.source[3], 0u) << "the copy is of the triangle's own last corner";
  EXPECT_EQ(g.indices[11], 3u);
}

TEST(FaceVertices, ATriangleWithNoAreaKeepsAFiniteNormal) {
  Mesh mesh;
  mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  mesh.setIndices({0, 1, 2});
  const detail::FaceVertices f = detail::faceVertices(mesh);
  EXPECT_FLOAT_EQ(glm::length(f.normals[f.indices[2]]), 1.0f);
}

}  // namespace
}  // namespace engine::test
