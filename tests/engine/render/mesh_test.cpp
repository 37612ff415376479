// SPDX-License-Identifier: MIT
// The procedural meshes (counts, normals, winding, sizes), normals and bounds recomputed,
// malformed meshes refused, and built-in meshes by name.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/mesh_factory.hpp"
#include "engine/render/meshes.hpp"

using namespace engine;

namespace {

// One row of the shape table: how to build a mesh and what it must measure.
struct ShapeCase {
  const char* name;
  // A function and not a finished mesh, so nothing is built while the static table is initialised.
  std::function<std::shared_ptr<Mesh>()> make;
  // Seam vertices count twice: a sphere of 24 segments and 16 rings has 25 columns by 17 rows, 425
  // vertices.
  size_t vertices;
  // At each pole one triangle of every quad would collapse to a line and is left out. For the
  // sphere that is 24 * 16 * 2 = 768, less 24 at each end, 720.
  size_t triangles;
  Vector3 size;  // of the bounds
  bool convex;   // every face faces away from the centre
};

// The cylinder's 102 vertices are 25 columns by 2 rows for the side and 26 for each cap, a centre
// and 25 on the rim. The capsule has 9 rows in each half, so 18 rows and 17 bands. The torus has
// no poles and loses no triangles; its width is 2 * (1 + 0.25) = 2.5. The gem shares no vertices
// between faces: 32 triangles with 3 each make 96.
const ShapeCase kShapes[] = {
    {"cube", [] { return MeshFactory::cube(); }, 24, 12, {1, 1, 1}, true},
    {"sphere",
     [] { return MeshFactory::sphere(0.5f, 24, 16); },
     25 * 17,
     24 * 16 * 2 - 48,
     {1, 1, 1},
     true},
    {"cylinder",
     [] { return MeshFactory::cylinder(0.5f, 2, 24); },
     50 + 2 * 26,
     48 + 48,
     {1, 2, 1},
     true},
    {"capsule",
     [] { return MeshFactory::capsule(0.5f, 2, 24, 8); },
     25 * 18,
     24 * 17 * 2 - 48,
     {1, 2, 1},
     true},
    {"plane", [] { return MeshFactory::plane(10, 10); }, 121, 200, {10, 0, 10}, false},
    {"quad", [] { return MeshFactory::quad(); }, 4, 2, {1, 1, 0}, false},
    {"torus",
     [] { return MeshFactory::torus(1.0f, 0.25f, 32, 12); },
     33 * 13,
     32 * 12 * 2,
     {2.5f, 0.5f, 2.5f},
     false},
    {"gem", [] { return MeshFactory::gem(8); }, 8 * 4 * 3, 8 * 4, {1, 1, 1}, true},
};

TEST(MeshFactory, ShapesHaveTheirCountsSizesAndOutwardUnitNormals) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    std::string error;
    // Validity and the array sizes are asserted first, because the loops below index vertices and
    // normals without checking.
    ASSERT_TRUE(mesh->validate(error)) << error;
    EXPECT_EQ(mesh->vertices().size(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
    for (const Vector3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    const Bounds& b = mesh->bounds();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(b.size()[axis], c.size[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(b.center[axis], 0.0f, 1e-4f) << "axis " << axis;
    }
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& idx = mesh->indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vector3 a = v[idx[i]], bb = v[idx[i + 1]], cc = v[idx[i + 2]];
      // The length of this cross product is twice the triangle's area, so a collapsed triangle
      // gives zero.
      Vector3 face = glm::cross(bb - a, cc - a);
      ASSERT_GT(glm::length(face), 0.0f) << "triangle " << i / 3 << " has no area";
      // Winding agrees with the normals: the front is the side they point to.
      ASSERT_GT(glm::dot(face, n[idx[i]] + n[idx[i + 1]] + n[idx[i + 2]]), 0.0f)
          << "triangle " << i / 3;
      // The shapes are centred on the origin, so the middle of an outward face lies on the side
      // its normal points to. Flat shapes would give zero here and the inner half of a torus a
      // negative value, so both are marked as not convex.
      if (c.convex) {
        ASSERT_GT(glm::dot(face, (a + bb + cc) / 3.0f), 0.0f)
            << "triangle " << i / 3 << " faces in";
      }
    }
  }
}

TEST(MeshFactory, TorusPointsLieOnTheTubeAroundTheYAxis) {
  const float major = 1.5f, minor = 0.2f;
  auto mesh = MeshFactory::torus(major, minor, 40, 10);
  // Starting values beyond any real distance, so the first vertex replaces both.
  float nearest = 1e9f, farthest = 0;
  for (const Vector3& p : mesh->vertices()) {
    float fromAxis = std::hypot(p.x, p.z);
    nearest = std::min(nearest, fromAxis);
    farthest = std::max(farthest, fromAxis);
    // Distance to the tube's centre circle is the minor radius everywhere.
    Vector3 onCircle = Vector3(p.x, 0, p.z) / fromAxis * major;
    // For a point 1.7 from the axis, scaling its horizontal part to 1.5 gives the nearest point of
    // the centre circle, 0.2 away.
    EXPECT_NEAR(glm::length(p - onCircle), minor, 1e-5f);
    EXPECT_LE(std::fabs(p.y), minor + 1e-6f);
  }
  // Expected limits are 1.3 and 1.7. Both segment counts are even, so the tube has vertices at its
  // innermost and outermost points; an odd count round it would miss one of them.
  EXPECT_NEAR(nearest, major - minor, 1e-5f);
  EXPECT_NEAR(farthest, major + minor, 1e-5f);
}

TEST(MeshFactory, SpherePointsLieAtTheRadius) {
  auto mesh = MeshFactory::sphere(2.0f, 12, 8);
  for (const Vector3& p : mesh->vertices()) EXPECT_NEAR(glm::length(p), 2.0f, 1e-5f);
}

// Two triangles wound the same way share vertices 1 and 2, so the shared normals must come out as
// +Y too.
TEST(Mesh, RecalculatedNormalsFollowTheWinding) {
  Mesh m("tri");
  m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}});
  // cross((0,0,1), (1,0,0)) = +Y
  m.setIndices({0, 1, 2, 2, 1, 3});
  m.recalculateNormals();
  for (const Vector3& n : m.normals()) {
    EXPECT_NEAR(n.x, 0, 1e-6f);
    EXPECT_NEAR(n.y, 1, 1e-6f);
    EXPECT_NEAR(n.z, 0, 1e-6f);
  }
  // A seam vertex of its own keeps its own normal (flipped triangle here).
  m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  // The old indices still refer to vertex 3, which is gone, so they are replaced before the
  // normals are recomputed. With the order reversed, cross((1,0,0), (0,0,1)) is -Y.
  m.setIndices({0, 2, 1});
  m.recalculateNormals();
  EXPECT_NEAR(m.normals()[0].y, -1, 1e-6f);
}

TEST(Mesh, ChangesBumpTheVersionAndMoveTheBounds) {
  Mesh m("road");
  uint64_t v0 = m.version();
  // Setting vertices also refreshes the bounds with no extra call: x runs from 0 to 4, so the
  // centre is at 2.
  m.setVertices({{0, 0, 0}, {4, 1, 0}, {0, 0, 8}});
  EXPECT_GT(m.version(), v0);
  EXPECT_FLOAT_EQ(m.bounds().max().z, 8);
  EXPECT_FLOAT_EQ(m.bounds().center.x, 2);
  uint64_t v1 = m.version();
  m.setIndices({0, 1, 2});
  // New indices leave the bounds alone but still count as a change.
  EXPECT_GT(m.version(), v1);
  // Bounds set by hand stay until asked to recompute.
  m.setBounds(Bounds{{0, 0, 0}, {100, 100, 100}});
  EXPECT_FLOAT_EQ(m.bounds().extents.x, 100);
  m.recalculateBounds();
  // Extents are half sizes, so a width of 4 gives 2.
  EXPECT_FLOAT_EQ(m.bounds().extents.x, 2);
}

TEST(Mesh, MalformedGeometryIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    // Breaks one thing in a mesh that was valid just before.
    std::function<void(Mesh&)> spoil;
    const char* fragment;
  };
  const Case cases[] = {
      {"index out of range",
       [](Mesh& m) {
         // Three vertices allow indices 0 to 2.
         m.setIndices({0, 1, 7});
       },
       "out of range"},
      {"partial triangle",
       [](Mesh& m) {
         m.setIndices({0, 1});
       },
       "whole number of triangles"},
      {"normal count",
       [](Mesh& m) {
         // Normals and uvs may be absent, as in the starting mesh, but if given there must be one
         // per vertex: here one normal, and in the next case two uvs, stand against three
         // vertices.
         m.setNormals({{0, 1, 0}});
       },
       "normals"},
      {"uv count",
       [](Mesh& m) {
         m.setUv({{0, 0}, {1, 1}});
       },
       "uvs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m("bad");
    m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.setIndices({0, 1, 2});
    // Proves the mesh was sound beforehand, so the refusal below can come only from the spoiling
    // step.
    ASSERT_TRUE(m.isValid());
    c.spoil(m);
    std::string error;
    EXPECT_FALSE(m.isValid(&error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_NE(error.find("\"bad\""), std::string::npos) << error;
  }
}

TEST(Mesh, SubMeshesKeepTheirOwnIndexRanges) {
  Mesh m("two");
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  // The lists are joined in order into one index buffer: the first takes positions 0 to 2 and the
  // second 3 to 8. Nine indices make three triangles, and both parts refer to the same vertices.
  m.setSubMeshIndices({{0, 1, 2}, {1, 3, 2, 0, 1, 2}});
  ASSERT_EQ(m.subMeshCount(), 2);
  EXPECT_EQ(m.subMesh(0).indexStart, 0u);
  EXPECT_EQ(m.subMesh(0).indexCount, 3u);
  EXPECT_EQ(m.subMesh(1).indexStart, 3u);
  EXPECT_EQ(m.subMesh(1).indexCount, 6u);
  EXPECT_EQ(m.triangleCount(), 3u);
  EXPECT_TRUE(m.isValid());
}

TEST(Meshes, BuiltInsByNameAreSharedAndUnknownNamesAreNamed) {
  for (const std::string& name : Meshes::names()) {
    SCOPED_TRACE(name);
    auto a = Meshes::get(name);
    ASSERT_NE(a, nullptr);
    // The prefix is optional, and both spellings give the same object, not an equal copy.
    EXPECT_EQ(Meshes::get("builtin:" + name), a);
    EXPECT_EQ(a->name(), name);
  }
  // This count has to change along with the list of built-in names.
  EXPECT_EQ(Meshes::names().size(), 9u);
  std::string error;
  EXPECT_EQ(Meshes::get("builtin:donut", error), nullptr);
  EXPECT_NE(error.find("\"builtin:donut\""), std::string::npos) << error;
  // The message repeats the name as it was asked for and also lists names that exist; torus stands
  // for that list.
  EXPECT_NE(error.find("torus"), std::string::npos) << error;
}

TEST(Meshes, RoundBuiltInsHaveCoarseTwinsOfTheirShapeAndNothingElseHas) {
  for (const char* name : {"sphere", "capsule", "cylinder", "torus"}) {
    SCOPED_TRACE(name);
    const auto full = Meshes::get(name);
    const Mesh* low = Meshes::lowDetail(*full);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(Meshes::lowDetail(*full), low) << "made once";
    // Leaving out the level gives the finer twin, and level 2 a coarser one.
    const Mesh* lower = Meshes::lowDetail(*full, 2);
    ASSERT_NE(lower, nullptr);
    EXPECT_LT(lower->triangleCount(), low->triangleCount());
    EXPECT_EQ(lower->shading(), full->shading());
    EXPECT_EQ(Meshes::lowDetail(*full, 3), nullptr) << "no third level";
    EXPECT_TRUE(low->isValid());
    EXPECT_EQ(low->name(), full->name());
    EXPECT_EQ(low->shading(), full->shading());
    // At most two thirds of the triangles, multiplied out to stay in whole numbers: a full mesh of
    // 720 allows a twin of 480.
    EXPECT_LE(low->triangleCount() * 3, full->triangleCount() * 2);
    // The same shape: its bounds within a tenth of the full one's.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(low->bounds().extents[axis], full->bounds().extents[axis],
                  0.1f * full->bounds().extents[axis]);
      EXPECT_NEAR(low->bounds().center[axis], full->bounds().center[axis], 0.01f);
    }
  }
  for (const char* name : {"cube", "plane", "quad", "gem"}) {
    EXPECT_EQ(Meshes::lowDetail(*Meshes::get(name)), nullptr) << name;
  }
  // A twin belongs to the built-in mesh object and not to its shape, so a sphere fresh from the
  // factory has none.
  EXPECT_EQ(Meshes::lowDetail(*MeshFactory::sphere()), nullptr) << "a sphere of one's own";
  // An edited built-in shows what it holds now, not its old shape.
  const auto cylinder = Meshes::get("cylinder");
  // This edits the very mesh that Meshes::get() shares, so it has to stay after the loop above,
  // which needs the cylinder's twin.
  cylinder->setColors(std::vector<Color>(cylinder->vertices().size(), Colors::white));
  EXPECT_EQ(Meshes::lowDetail(*cylinder), nullptr);
}

TEST(MeshFactory, AFadeQuadIsOpaqueAlongItsBottomEdgeAndClearAlongItsTop) {
  auto m = MeshFactory::fadeQuad(4.0f);
  ASSERT_EQ(m->colors().size(), m->vertices().size());
  for (size_t i = 0; i < m->vertices().size(); ++i) {
    const float y = m->vertices()[i].y;
    // The quad is centred on the origin, so the sign of y tells the bottom edge from the top.
    EXPECT_FLOAT_EQ(m->colors()[i].a, y < 0 ? 1.0f : 0.0f) << "vertex at y " << y;
    EXPECT_EQ(Vector3(m->colors()[i]), Vector3(1.0f)) << "only the alpha fades";
  }
  EXPECT_EQ(m->bounds().extents, MeshFactory::quad(4.0f)->bounds().extents);
}

}  // namespace
