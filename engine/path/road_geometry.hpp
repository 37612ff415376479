// SPDX-License-Identifier: MIT
// The triangles of a road laid along a sampled path, as plain data: the generator hands
// them to the renderer's Mesh and to the physics MeshCollider, which know nothing of paths.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/path/sampled_path.hpp"

namespace engine {

struct RoadSettings {
  // From the centre line to either edge (the road is twice this wide), along the path's
  // normal.
  float roadWidth = 0.4f;
  // Depth of the slab under the top surface; 0 builds the top surface alone.
  float thickness = 0.15f;
  // Texture repeats per unit of length along the road (the v coordinate is distance ×
  // tiling; u runs 0 at the left edge to 1 at the right).
  float textureTiling = 1.0f;
  // Largest distance between two cross-sections; the sections are spread evenly.
  float sectionSpacing = 0.5f;
};

struct RoadGeometry {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  // Triangles of the top surface (what is driven on), and of the underside, sides and end
  // caps (empty when thickness is 0). Three indices per triangle, wound to face outwards.
  std::vector<uint32_t> top;
  std::vector<uint32_t> underside;
  int sectionCount = 0;
  // Index of the first of a section's two top vertices (left edge, then right edge).
  static constexpr uint32_t kTopLeft = 0;
  static constexpr uint32_t kTopRight = 1;
  uint32_t verticesPerSection = 0;

  bool empty() const { return top.empty(); }
  size_t triangleCount() const { return (top.size() + underside.size()) / 3; }
};

// The road along `path`, each vertex put through `toTarget` (the path's space to the space
// of the object that will hold the mesh; normals go through its rotation part).
RoadGeometry buildRoadGeometry(const SampledPath& path, const RoadSettings& settings,
                               const Matrix4& toTarget = Matrix4(1.0f));

}  // namespace engine
