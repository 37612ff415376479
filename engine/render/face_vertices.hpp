// SPDX-License-Identifier: MIT
// Flat-shaded geometry laid out to be lit once per triangle in a vertex shader.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {
class Mesh;
}

namespace engine::detail {

// OpenGL takes a `flat` output from a triangle's last corner. Here every triangle's last
// corner is a vertex that no other triangle ends on, and it carries the triangle's own
// normal: a vertex shader working out the light there works it out for the whole face.
// Corners shared by several faces are copied only where no free one is left, so a closed
// shape needs about a vertex a triangle, a third of drawing every corner apart.
struct FaceVertices {
  // For each vertex of the layout, the mesh's vertex it copies.
  std::vector<uint32_t> source;
  // For each vertex of the layout, its normal: that of the face it ends, or the mesh's own
  // (up when the mesh has none) for a vertex that ends no face.
  std::vector<Vector3> normals;
  // The mesh's triangles in their places, each turned (its winding kept) to end on its own
  // vertex.
  std::vector<uint32_t> indices;
};

FaceVertices faceVertices(const Mesh& mesh);

}  // namespace engine::detail
