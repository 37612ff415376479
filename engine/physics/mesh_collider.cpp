// SPDX-License-Identifier: MIT
#include "engine/physics/mesh_collider.hpp"

namespace engine {

// Keeps the shared triangle mesh it is given and puts it in a description of kind Mesh.
void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
  setShapeValue(_mesh, std::move(mesh));
}

detail::ShapeDesc MeshCollider::shapeDesc() const {
  return {.kind = detail::ShapeDesc::Kind::Mesh, .mesh = _mesh};
}

}  // namespace engine
