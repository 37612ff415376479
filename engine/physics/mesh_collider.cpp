// SPDX-License-Identifier: MIT
#include "engine/physics/mesh_collider.hpp"

namespace engine {

void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
  _mesh = std::move(mesh);
  shapeChanged();
}

detail::ShapeDesc MeshCollider::shapeDesc() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::Mesh;
  d.mesh = _mesh;
  return d;
}

}  // namespace engine
