// SPDX-License-Identifier: MIT
// Road-mesh generator: settings, rebuilding, hand-over to the renderer.
#include "engine/path/road_mesh_generator.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine {

// Turns a path and a few settings into a render mesh and collider triangles on a holder object.
// Setters that affect the shape store their value and go through settingsChanged, which builds at
// once only when automatic updating is on, a path is set and the component is active. Changes of
// the path itself arrive through the connection that subscribe renews. Both routes end in rebuild,
// which replaces the geometry, fills the mesh, updates the holder's components and then tells its
// listeners.
RoadMeshGenerator::RoadMeshGenerator() = default;
RoadMeshGenerator::~RoadMeshGenerator() = default;

void RoadMeshGenerator::setPath(BezierPath* path) {
  _path = path;
  subscribe();
  settingsChanged();
}

RoadSettings RoadMeshGenerator::settings() const {
  RoadSettings s;
  // Clamped again here because scene data reaches the fields without passing through the setters.
  s.roadWidth = std::max(0.0f, _roadWidth);
  s.thickness = std::max(0.0f, _thickness);
  s.textureTiling = _textureTiling;
  s.sectionSpacing = _sectionSpacing > 0.0f ? _sectionSpacing : RoadSettings{}.sectionSpacing;
  return s;
}

void RoadMeshGenerator::setRoadWidth(float value) {
  _roadWidth = std::max(0.0f, value);
  settingsChanged();
}
void RoadMeshGenerator::setThickness(float value) {
  _thickness = std::max(0.0f, value);
  settingsChanged();
}
void RoadMeshGenerator::setTextureTiling(float value) {
  _textureTiling = value;
  settingsChanged();
}
void RoadMeshGenerator::setSectionSpacing(float value) {
  // The negated test also rejects NaN. The old spacing stays and nothing is rebuilt.
  if (!(value > 0.0f)) {
    Log::error("RoadMeshGenerator on '{}': section spacing must be above 0, got {}",
               gameObject().name(), value);
    return;
  }
  _sectionSpacing = value;
  settingsChanged();
}

void RoadMeshGenerator::setAutoUpdate(bool value) {
  _autoUpdate = value;
  // Only the connection changes: edits made while updating was off show at the next build, not at
  // this call.
  subscribe();
}

GameObject* RoadMeshGenerator::meshHolder() const {
  return _meshHolder ? _meshHolder.get() : &gameObject();
}
void RoadMeshGenerator::setMeshHolder(GameObject* holder) {
  _meshHolder = holder;
  settingsChanged();
}
void RoadMeshGenerator::setRoadMaterial(std::shared_ptr<Material> material) {
  _roadMaterial = std::move(material);
  // Materials need no new geometry. Before the first build they are just stored, and rebuild
  // applies them.
  if (_mesh) applyToRenderer(*meshHolder());
}
void RoadMeshGenerator::setUndersideMaterial(std::shared_ptr<Material> material) {
  _undersideMaterial = std::move(material);
  if (_mesh) applyToRenderer(*meshHolder());
}

void RoadMeshGenerator::settingsChanged() {
  if (_autoUpdate && _path && isActiveAndEnabled()) rebuild();
}

void RoadMeshGenerator::subscribe() {
  // Dropping the old connection first means repeated calls never leave two rebuilds per change,
  // and a replaced path no longer triggers any.
  _pathChanged.reset();
  if (!_autoUpdate || !_path || !isActiveAndEnabled()) return;
  _pathChanged = _path->PathChangedEvent.connect([this](BezierPath&) { rebuild(); });
}

void RoadMeshGenerator::awake() {
  // A scene may name the path after this object: it exists by now, and BezierPath takes up
  // its own scene fields on first use, so building here is safe.
  if (_path) rebuild();
}

// Reconnects without building, so path changes made while disabled wait for the next rebuild.
void RoadMeshGenerator::onEnable() { subscribe(); }

void RoadMeshGenerator::onDisable() { _pathChanged.reset(); }

bool RoadMeshGenerator::rebuild() {
  if (!_path) {
    Log::warn("RoadMeshGenerator on '{}': no path to build the road along", gameObject().name());
    return false;
  }
  const SampledPath& sampled = _path->sampled();
  // Leaves before anything is touched, so the last geometry, mesh and triangles still belong
  // together.
  if (!(sampled.length() > 0.0f)) {
    Log::warn("RoadMeshGenerator on '{}': the path '{}' has no length", gameObject().name(),
              _path->gameObject().name());
    return false;
  }
  GameObject& holder = *meshHolder();
  // Path space to world, then world to holder space, so the road stays on the path when the holder
  // is a different object.
  Matrix4 toHolder =
      holder.transform().worldToLocalMatrix() * _path->transform().localToWorldMatrix();
  _geometry = buildRoadGeometry(sampled, settings(), toHolder);

  if (!_mesh) _mesh = std::make_shared<Mesh>(gameObject().name() + " road");
  // Indices first emptied so that no moment has indices beyond the new vertex count.
  _mesh->setIndices({});
  _mesh->setVertices(_geometry.vertices);
  _mesh->setNormals(_geometry.normals);
  _mesh->setUv(_geometry.uv);
  if (_geometry.underside.empty()) {
    _mesh->setIndices(_geometry.top);
  } else {
    // The indices must be in place before applyToRenderer, which reads the submesh count to decide
    // how many materials to hand over.
    _mesh->setSubMeshIndices({_geometry.top, _geometry.underside});
  }
  applyToRenderer(holder);

  _triangles = detail::makeTriangleMesh(_geometry);
  detail::feedMeshColliders(holder, _triangles);
  ++_buildCount;
  // Raised last, so that listeners find the new mesh, triangles and build count in place.
  MeshRebuiltEvent.raise(*this);
  return true;
}

void RoadMeshGenerator::applyToRenderer(GameObject& holder) {
  auto* filter = holder.getComponent<MeshFilter>();
  if (!filter) filter = &holder.addComponent<MeshFilter>();
  filter->setSharedMesh(_mesh);
  auto* renderer = holder.getComponent<MeshRenderer>();
  if (!renderer) renderer = &holder.addComponent<MeshRenderer>();
  MaterialList materials;
  // With neither material set from code, the renderer keeps the list it has, such as one from the
  // scene.
  if (_roadMaterial || _undersideMaterial) {
    materials.push_back(_roadMaterial);
    if (_mesh && _mesh->subMeshCount() > 1) {
      materials.push_back(_undersideMaterial ? _undersideMaterial : _roadMaterial);
    }
    renderer->setSharedMaterials(std::move(materials));
  }
}

}  // namespace engine
