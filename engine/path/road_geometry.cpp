// SPDX-License-Identifier: MIT
// Cross-sections along the path, joined into strips facing outwards.
#include "engine/path/road_geometry.hpp"

#include <cmath>

namespace engine {

namespace {

// Sweeps a cross-section along a sampled path and joins neighbouring sections into triangles.
// buildRoadGeometry first samples a frame at each even distance, then adds the vertices section by
// section in a fixed order, and last finds the corners of each strip by index arithmetic. Builder
// transforms vertices as they are added, and its quad reads them back to choose the winding, so a
// quad's corners must be added before it is called. It only refers to the result and the matrix,
// so both must outlive it.
struct Builder {
  RoadGeometry& g;
  const Matrix4& m;
  glm::mat3 normalMatrix;

  uint32_t add(const Vector3& p, const Vector3& n, const Vector2& uv) {
    g.vertices.push_back(Vector3(m * Vector4(p, 1.0f)));
    g.normals.push_back(normalizeSafe(normalMatrix * n, n));
    g.uv.push_back(uv);
    return static_cast<uint32_t>(g.vertices.size() - 1);
  }
  // Two triangles over a, b, c, d (a-b one edge, c-d the opposite one, a beside c), wound
  // so that they face `facing` (in the target space).
  void quad(std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
            const Vector3& facing) {
    const Vector3& pa = g.vertices[a];
    const Vector3& pb = g.vertices[b];
    const Vector3& pc = g.vertices[c];
    bool flip = glm::dot(glm::cross(pc - pa, pb - pa), facing) < 0.0f;
    if (flip) {
      out.insert(out.end(), {a, b, c, b, d, c});
    } else {
      out.insert(out.end(), {a, c, b, b, c, d});
    }
  }
};

}  // namespace

RoadGeometry buildRoadGeometry(const SampledPath& path, const RoadSettings& settings,
                               const Matrix4& toTarget) {
  RoadGeometry g;
  // Written as a negated comparison so that a NaN length also gives the empty result.
  if (path.isEmpty() || !(path.length() > 0.0f)) return g;
  const float w = std::max(0.0f, settings.roadWidth);
  const float thick = std::max(0.0f, settings.thickness);
  const bool solid = thick > 0.0f;
  const float spacing = std::max(settings.sectionSpacing, 1e-3f);
  // Rounding up keeps the gap within the spacing: length 10.2 at 0.5 gives 20.4, so 21 intervals
  // of about 0.486. The small subtraction stops a quotient such as 20.00001 from adding a needless
  // section.
  const int intervals = std::max(1, static_cast<int>(std::ceil(path.length() / spacing - 1e-4f)));
  const int sections = intervals + 1;
  Builder b{g, toTarget, glm::mat3(toTarget)};
  g.sectionCount = sections;
  // A solid section has four pairs: top, bottom, left side, right side. Corners are repeated
  // because each face needs its own normal and u coordinate.
  g.verticesPerSection = solid ? 8 : 2;
  g.vertices.reserve(static_cast<size_t>(sections) * g.verticesPerSection + 8);

  struct Section {
    Vector3 centre, dir, right, up;
    float v;
  };
  std::vector<Section> frames(static_cast<size_t>(sections));
  for (int k = 0; k < sections; ++k) {
    float d = path.length() * static_cast<float>(k) / static_cast<float>(intervals);
    Section& s = frames[static_cast<size_t>(k)];
    // Stop matters at the last section: if rounding put d just past the length, Loop would throw
    // it back to the start.
    s.centre = path.pointAtDistance(d, EndOfPathInstruction::Stop);
    s.dir = path.directionAtDistance(d, EndOfPathInstruction::Stop);
    s.right = path.normalAtDistance(d, EndOfPathInstruction::Stop);
    s.up = glm::normalize(glm::cross(s.dir, s.right));
    s.v = d * settings.textureTiling;
  }
  for (const Section& s : frames) {
    Vector3 tl = s.centre - s.right * w, tr = s.centre + s.right * w;
    b.add(tl, s.up, {0, s.v});
    b.add(tr, s.up, {1, s.v});
    if (solid) {
      Vector3 bl = tl - s.up * thick, br = tr - s.up * thick;
      b.add(bl, -s.up, {0, s.v});
      b.add(br, -s.up, {1, s.v});
      b.add(tl, -s.right, {1, s.v});
      b.add(bl, -s.right, {0, s.v});
      b.add(tr, s.right, {1, s.v});
      b.add(br, s.right, {0, s.v});
    }
  }
  const uint32_t n = g.verticesPerSection;
  for (int k = 0; k + 1 < sections; ++k) {
    // Section k starts at vertex k * n, which holds because the end caps are added after all the
    // sections.
    uint32_t i = static_cast<uint32_t>(k) * n, j = i + n;
    const Section& s = frames[static_cast<size_t>(k)];
    glm::mat3 r = b.normalMatrix;
    b.quad(g.top, i + 0, i + 1, j + 0, j + 1, r * s.up);
    if (solid) {
      b.quad(g.underside, i + 2, i + 3, j + 2, j + 3, r * -s.up);
      b.quad(g.underside, i + 4, i + 5, j + 4, j + 5, r * -s.right);
      b.quad(g.underside, i + 6, i + 7, j + 6, j + 7, r * s.right);
    }
  }
  // On a closed path the last section lies on the first, so there are no ends to cap. The two
  // remain separate vertices, which lets v run on to the full length instead of dropping to 0
  // within the last strip.
  if (solid && !path.isClosed()) {
    // Close the slab's two ends.
    for (int end = 0; end < 2; ++end) {
      const Section& s = frames[end == 0 ? 0 : static_cast<size_t>(sections - 1)];
      Vector3 facing = end == 0 ? -s.dir : s.dir;
      Vector3 tl = s.centre - s.right * w, tr = s.centre + s.right * w;
      uint32_t a = b.add(tl, facing, {0, 1});
      uint32_t c = b.add(tr, facing, {1, 1});
      uint32_t bb = b.add(tl - s.up * thick, facing, {0, 0});
      uint32_t d = b.add(tr - s.up * thick, facing, {1, 0});
      b.quad(g.underside, a, bb, c, d, b.normalMatrix * facing);
    }
  }
  return g;
}

}  // namespace engine
