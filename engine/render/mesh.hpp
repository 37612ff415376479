// SPDX-License-Identifier: MIT
// Triangle geometry: vertex attributes, index lists per submesh, bounds. Meshes live on the
// CPU; a renderer uploads them on first draw and again after any change.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to. Faces
// pointing away from the camera are not drawn unless the material is double-sided.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/render/gpu_resource.hpp"

namespace engine {

enum class Shading {
  Smooth,  // interpolated vertex normals
  Flat,    // one normal per triangle, taken from its plane when drawn
};

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : _name(std::move(name)) {}
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }

  const std::vector<Vector3>& vertices() const { return _vertices; }
  // Also recomputes the bounds.
  void setVertices(std::vector<Vector3> vertices);
  // Optional attributes: empty, or one per vertex.
  const std::vector<Vector3>& normals() const { return _normals; }
  void setNormals(std::vector<Vector3> normals);
  const std::vector<Vector2>& uv() const { return _uv; }
  void setUv(std::vector<Vector2> uv);
  const std::vector<Color>& colors() const { return _colors; }
  void setColors(std::vector<Color> colors);

  // Every submesh's indices, one after the other; three per triangle.
  const std::vector<uint32_t>& indices() const { return _indices; }
  // One submesh covering all of `indices`.
  void setIndices(std::vector<uint32_t> indices);
  // Several submeshes, one index list each, drawn with one material each.
  void setSubMeshIndices(const std::vector<std::vector<uint32_t>>& lists);
  int subMeshCount() const { return static_cast<int>(_subMeshes.size()); }
  const SubMesh& subMesh(int index) const { return _subMeshes.at(static_cast<size_t>(index)); }
  size_t triangleCount() const { return _indices.size() / 3; }

  Shading shading() const { return _shading; }
  void setShading(Shading s) {
    _shading = s;
    touch();
  }

  const Bounds& bounds() const { return _bounds; }
  void setBounds(const Bounds& b) { _bounds = b; }
  void recalculateBounds();
  // Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
  // Vertices at the same place but with their own index (a seam) stay apart.
  void recalculateNormals();
  void clear();

  // False with a reason when attribute counts differ or an index is out of range; such a
  // mesh is not drawn.
  bool validate(std::string& error) const;
  // validate(), remembered until the next change.
  bool isValid(std::string* error = nullptr) const;

  // Changes whenever the geometry does; renderers compare it with their upload.
  uint64_t version() const { return _version; }
  detail::GpuSlot& gpuSlot() const { return _gpu; }

 private:
  void touch() { ++_version; }

  std::string _name;
  std::vector<Vector3> _vertices;
  std::vector<Vector3> _normals;
  std::vector<Vector2> _uv;
  std::vector<Color> _colors;
  std::vector<uint32_t> _indices;
  std::vector<SubMesh> _subMeshes;
  Shading _shading = Shading::Smooth;
  Bounds _bounds;
  uint64_t _version = 1;
  mutable detail::GpuSlot _gpu;
  mutable uint64_t _checkedVersion = 0;
  mutable bool _valid = false;
  mutable std::string _invalidReason;
};

}  // namespace engine
