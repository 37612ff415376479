// SPDX-License-Identifier: MIT
// The road's triangles for the physics world. Apart from road_mesh_generator.cpp because
// the physics and render headers cannot meet in one file (both define engine::Bounds).
#include "engine/core/game_object.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/mesh_collider.hpp"

namespace engine {

MeshCollider& RoadMeshGenerator::addMeshCollider(const PhysicsMaterial& material) {
  GameObject& holder = *meshHolder();
  auto& collider = holder.addComponent<MeshCollider>();
  collider.setMaterial(material);
  if (_triangles) collider.setMesh(_triangles);
  return collider;
}

}  // namespace engine

namespace engine::detail {

std::shared_ptr<const TriangleMesh> makeTriangleMesh(const RoadGeometry& geometry) {
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = geometry.vertices;
  mesh->indices.reserve(geometry.top.size() + geometry.underside.size());
  mesh->indices.insert(mesh->indices.end(), geometry.top.begin(), geometry.top.end());
  mesh->indices.insert(mesh->indices.end(), geometry.underside.begin(), geometry.underside.end());
  return mesh;
}

void feedMeshColliders(GameObject& holder, const std::shared_ptr<const TriangleMesh>& mesh) {
  for (MeshCollider* collider : holder.getComponents<MeshCollider>()) collider->setMesh(mesh);
}

}  // namespace engine::detail
