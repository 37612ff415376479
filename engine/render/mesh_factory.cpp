// SPDX-License-Identifier: MIT
// The procedural shapes.
#include "engine/render/mesh_factory.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Generates shapes by sampling a position and a normal per vertex into a Builder, joining the
// vertices into triangles and moving the arrays into a new Mesh. Most curved and flat surfaces
// come from Builder::grid, which walks u and v from 0 to 1 and asks a lambda for each point; cube
// and gem place their corners directly. Generators need not care about corner order, because
// Builder::triangle settles the winding from the normals. That makes correct outward normals the
// one thing a new shape must supply. Builder::build comes last, since it empties the arrays.
constexpr float kPi = std::numbers::pi_v<float>;

// Collects vertices and triangles; each triangle is wound to face the way its vertices'
// normals point, so that every generator gets the winding right by construction, and
// triangles of no area (the poles of a sphere) are dropped.
struct Builder {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;

  uint32_t vertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
    positions.push_back(p);
    // Unit length gives the three corners an equal say in triangle(). A zero normal must not be
    // passed, as it cannot be normalized.
    normals.push_back(glm::normalize(n));
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    // The limit is above zero because the sine of a float pi is not exactly 0, so the points of a
    // sphere's top pole differ by a tiny amount. It applies to the squared cross product and does
    // not scale with the shape. Vertices of a dropped triangle stay in the arrays.
    if (sqrMagnitude(face) < 1e-14f) return;
    // Swapping two corners reverses the cross product, and so the side the triangle faces.
    if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // The corners go round the outline, and a-c is the diagonal. Where a side collapses at a pole,
  // one half is dropped and the other remains: with a and b at the same point, only (a, c, d) is
  // kept.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // A (columns + 1) × (rows + 1) grid of vertices from `at(u, v)` → {position, normal}.
  template <class Fn>
  void grid(int columns, int rows, Fn&& at) {
    // Ids are offset by what is already stored, so a grid may follow other parts in the same
    // builder.
    uint32_t base = static_cast<uint32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
      // The extra column closes a round shape: it repeats the first column's place but has u = 1
      // instead of 0, so the texture does not run backwards across the last segment.
      for (int c = 0; c <= columns; ++c) {
        float u = static_cast<float>(c) / static_cast<float>(columns);
        float v = static_cast<float>(r) / static_cast<float>(rows);
        auto [p, n] = at(u, v);
        vertex(p, n, {u, v});
      }
    }
    // Vertices are stored row by row: with 4 columns a row holds 5, so column 1 of row 2 is base +
    // 11.
    auto id = [&](int c, int r) { return base + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c)
        quad(id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1));
    }
  }
  // A flat disc at height y facing `up` (+1 or -1).
  void disc(float radius, float y, float up, int segments) {
    uint32_t centre = vertex({0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(positions.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertex({radius * std::cos(a), y, radius * std::sin(a)}, {0, up, 0},
             {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The same order serves both directions of `up`, since triangle() turns the winding to match
    // the normals.
    for (int i = 0; i < segments; ++i) triangle(centre, first + i, first + i + 1);
  }

  std::shared_ptr<Mesh> build(const char* name, Shading shading) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(std::move(positions));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uvs));
    mesh->setIndices(std::move(indices));
    mesh->setShading(shading);
    return mesh;
  }
};

// A unit vector in the XZ plane: angle 0 gives +X and a quarter turn gives +Z.
Vector3 ring(float angle) { return {std::cos(angle), 0, std::sin(angle)}; }

}  // namespace

std::shared_ptr<Mesh> MeshFactory::cube(float size, Shading shading) {
  Builder b;
  const float h = size * 0.5f;
  const Vector3 axes[3] = {Vec3::right, Vec3::up, Vec3::forward};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {1.0f, -1.0f}) {
      Vector3 n = axes[axis] * side;
      // The two following axes, cyclically, span the face: for axis 1 (up) they are forward and
      // right.
      Vector3 t = axes[(axis + 1) % 3];
      Vector3 s = axes[(axis + 2) % 3];
      // Four vertices per face, 24 in all, because corners shared between faces could not hold a
      // separate normal for each. With size 1, the first corner of the +X face is (0.5, -0.5,
      // -0.5).
      uint32_t v0 = b.vertex((n - t - s) * h, n, {0, 0});
      uint32_t v1 = b.vertex((n + t - s) * h, n, {1, 0});
      uint32_t v2 = b.vertex((n + t + s) * h, n, {1, 1});
      uint32_t v3 = b.vertex((n - t + s) * h, n, {0, 1});
      b.quad(v0, v1, v2, v3);
    }
  }
  return b.build("cube", shading);
}

std::shared_ptr<Mesh> MeshFactory::sphere(float radius, int lon, int lat, Shading shading) {
  lon = std::max(lon, 3);
  lat = std::max(lat, 2);
  Builder b;
  b.grid(lon, lat, [&](float u, float v) {
    float polar = kPi * v;  // 0 at the bottom pole
    // v = 0 gives down, v = 0.5 the equator and v = 1 up. On a unit sphere the normal is also the
    // position, so scaling it by the radius places the vertex.
    Vector3 n = ring(2 * kPi * u) * std::sin(polar) + Vec3::down * std::cos(polar);
    return std::pair{n * radius, n};
  });
  return b.build("sphere", shading);
}

std::shared_ptr<Mesh> MeshFactory::cylinder(float radius, float height, int segments,
                                            Shading shading) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5f;
  b.grid(segments, 1, [&](float u, float v) {
    Vector3 n = ring(2 * kPi * u);
    return std::pair{n * radius + Vec3::up * (-h + height * v), n};
  });
  // The discs bring their own rim vertices with vertical normals, so the edge against the side
  // stays sharp even when shaded smoothly.
  b.disc(radius, h, 1.0f, segments);
  b.disc(radius, -h, -1.0f, segments);
  return b.build("cylinder", shading);
}

std::shared_ptr<Mesh> MeshFactory::capsule(float radius, float height, int segments, int capRings,
                                           Shading shading) {
  segments = std::max(segments, 3);
  capRings = std::max(capRings, 1);
  // Half the length between the cap centres: the defaults give (2 - 1) * 0.5 = 0.5, putting the
  // tips at ±1. A height below two radii gives 0, hence a sphere of the full radius that is taller
  // than asked.
  const float straight = std::max(height - 2 * radius, 0.0f) * 0.5f;
  Builder b;
  // One grid from the bottom pole to the top pole; the two middle rows sit at the ends of
  // the straight part, so the side is one smooth band.
  const int rows = 2 * capRings + 1;
  b.grid(segments, rows, [&](float u, float v) {
    // Recovers the row number from v. Rounding matters, because v * rows may land just under a
    // whole number and truncation would then pick the row below.
    int r = static_cast<int>(std::lround(v * static_cast<float>(rows)));
    float polar;
    float offset;
    if (r <= capRings) {
      polar = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
      offset = -straight;
    } else {
      // Row capRings + 1 repeats the equator's angle at the upper offset. With 8 rings, rows 8 and
      // 9 are both at a quarter turn, and row 17 reaches the top pole.
      polar =
          0.5f * kPi * (1.0f + static_cast<float>(r - capRings - 1) / static_cast<float>(capRings));
      offset = straight;
    }
    Vector3 n = ring(2 * kPi * u) * std::sin(polar) + Vec3::down * std::cos(polar);
    return std::pair{n * radius + Vec3::up * offset, n};
  });
  return b.build("capsule", shading);
}

std::shared_ptr<Mesh> MeshFactory::plane(float size, int subdivisions, Shading shading) {
  subdivisions = std::max(subdivisions, 1);
  Builder b;
  b.grid(subdivisions, subdivisions, [&](float u, float v) {
    return std::pair{Vector3((u - 0.5f) * size, 0, (v - 0.5f) * size), Vec3::up};
  });
  return b.build("plane", shading);
}

std::shared_ptr<Mesh> MeshFactory::quad(float size, Shading shading) {
  Builder b;
  b.grid(1, 1, [&](float u, float v) {
    return std::pair{Vector3((u - 0.5f) * size, (v - 0.5f) * size, 0), Vec3::back};
  });
  return b.build("quad", shading);
}

std::shared_ptr<Mesh> MeshFactory::fadeQuad(float size, Shading shading) {
  auto mesh = quad(size, shading);
  std::vector<Color> colors;
  for (const Vector3& p : mesh->vertices()) {
    // y runs from -size / 2 to size / 2, so alpha is 1 at the bottom and 0 at the top. The size
    // must not be 0.
    colors.emplace_back(1.0f, 1.0f, 1.0f, clamp01(0.5f - p.y / size));
  }
  mesh->setColors(std::move(colors));
  mesh->setName("fade_quad");
  return mesh;
}

std::shared_ptr<Mesh> MeshFactory::torus(float majorRadius, float minorRadius, int majorSegments,
                                         int minorSegments, Shading shading) {
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  Builder b;
  b.grid(majorSegments, minorSegments, [&](float u, float v) {
    Vector3 radial = ring(2 * kPi * u);
    float tube = 2 * kPi * v;
    // The normal turns from outward through up as the tube angle grows. With radii 0.5 and 0.1,
    // angle 0 lies 0.6 from the axis and half a turn lies 0.4 from it.
    Vector3 n = radial * std::cos(tube) + Vec3::up * std::sin(tube);
    return std::pair{radial * majorRadius + n * minorRadius, n};
  });
  return b.build("torus", shading);
}

std::shared_ptr<Mesh> MeshFactory::gem(int facets) {
  facets = std::max(facets, 3);
  Builder b;
  const float tableY = 0.5f;
  const float girdleY = 0.2f;
  const float tableRadius = 0.3f;
  const float girdleRadius = 0.5f;
  const Vector3 culet{0, -0.5f, 0};
  const Vector3 centre{0, 0, 0};
  // A facet with its own face normal, turned outwards from the stone's centre.
  auto facet = [&](const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 n = glm::cross(p1 - p0, p2 - p0);
    // The origin lies inside the stone, so a normal pointing away from it towards the facet's
    // middle points outwards.
    if (glm::dot(n, (p0 + p1 + p2) / 3.0f - centre) < 0) n = -n;
    // C++ leaves the order of these three vertex() calls open. That does no harm: each returns its
    // own index, and triangle() fixes the winding.
    b.triangle(b.vertex(p0, n, {0, 0}), b.vertex(p1, n, {1, 0}), b.vertex(p2, n, {0.5f, 1}));
  };
  const float step = 2 * kPi / static_cast<float>(facets);
  auto girdle = [&](int i) {
    return ring(step * static_cast<float>(i)) * girdleRadius + Vec3::up * girdleY;
  };
  // The table's corners sit between the girdle's, so the crown breaks into triangles.
  auto table = [&](int i) {
    // With 8 facets the step is 45 degrees: girdle corners at 0 and 45, the table corner between
    // them at 22.5.
    return ring(step * (static_cast<float>(i) + 0.5f)) * tableRadius + Vec3::up * tableY;
  };
  // Each step adds two crown facets, one pavilion facet and one slice of the table, so 8 facets
  // make 32 triangles. At the last step i + 1 comes round to the starting angle, so no index has
  // to wrap.
  for (int i = 0; i < facets; ++i) {
    facet(girdle(i), girdle(i + 1), table(i));
    facet(table(i), girdle(i + 1), table(i + 1));
    facet(girdle(i), girdle(i + 1), culet);
    facet(Vec3::up * tableY, table(i), table(i + 1));
  }
  return b.build("gem", Shading::Flat);
}

}  // namespace engine
