// SPDX-License-Identifier: MIT
#include "engine/render/face_vertices.hpp"

#include "engine/render/mesh.hpp"

namespace engine::detail {

FaceVertices faceVertices(const Mesh& mesh) {
  const auto& p = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& idx = mesh.indices();
  FaceVertices out;
  out.source.resize(p.size());
  out.normals.resize(p.size());
  for (uint32_t i = 0; i < p.size(); ++i) {
    out.source[i] = i;
    out.normals[i] = n.size() == p.size() ? n[i] : Vec3::up;
  }
  out.indices.resize(idx.size());
  std::vector<bool> ends(p.size(), false);
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
    // A triangle with no area draws no pixel; its vertex's own normal keeps it finite.
    const Vector3 face = normalizeSafe(glm::cross(p[b] - p[a], p[c] - p[a]),
                                       normalizeSafe(out.normals[c], Vec3::up));
    // The three turns of (a, b, c) that keep its winding, as it is first.
    const uint32_t turns[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    int turn = 0;
    while (turn < 3 && ends[turns[turn][2]]) ++turn;
    uint32_t last;
    if (turn < 3) {
      last = turns[turn][2];
      ends[last] = true;
    } else {
      turn = 0;
      last = static_cast<uint32_t>(out.source.size());
      out.source.push_back(c);
      out.normals.push_back(face);
      ends.push_back(true);
    }
    out.normals[last] = face;
    out.indices[t] = turns[turn][0];
    out.indices[t + 1] = turns[turn][1];
    out.indices[t + 2] = last;
  }
  return out;
}

}  // namespace engine::detail
