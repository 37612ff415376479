// SPDX-License-Identifier: MIT
// A collider made of triangles (the road), for static geometry only. The mesh is plain data
// so that whatever generates it (the road-mesh generator, a test) need not know the
// renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.hpp"

namespace engine {

struct TriangleMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // three per triangle

  size_t triangleCount() const { return indices.size() / 3; }
};

class MeshCollider final : public Collider {
 public:
  const std::shared_ptr<const TriangleMesh>& mesh() const { return _mesh; }
  // Share the mesh; change it by setting a new one, not by editing the old in place.
  void setMesh(std::shared_ptr<const TriangleMesh> mesh);
  void setMesh(TriangleMesh mesh) {
    setMesh(std::make_shared<const TriangleMesh>(std::move(mesh)));
  }
  detail::ShapeDesc shapeDesc() const override;

 private:
  std::shared_ptr<const TriangleMesh> _mesh;
};

}  // namespace engine
