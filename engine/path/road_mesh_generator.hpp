// SPDX-License-Identifier: MIT
// Builds a road's mesh along a BezierPath: the top surface (submesh 0, the road material),
// and with a thickness the underside, sides and end caps (submesh 1, the underside
// material). The mesh goes to the MeshFilter of the mesh holder (this object unless one is
// set; MeshFilter and MeshRenderer are added when missing) and every MeshCollider on the
// holder gets the same triangles.
//
// It builds when it wakes with a path, on rebuild(), and, while autoUpdate() is on, on
// every change of the path, of its own settings, or of which path it follows. With
// autoUpdate() off only rebuild() builds (a border sets its path, then asks once).
//
// Scene fields: "_path", "_roadWidth", "_thickness", "_textureTiling", "_sectionSpacing",
// "_autoUpdate", "_meshHolder"; operation "rebuild". Materials are the holder's
// MeshRenderer's in a scene; the two material setters are for code.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/path/road_geometry.hpp"

namespace engine {

class BezierPath;
class GameObject;
class Material;
class Mesh;
class MeshCollider;
struct PhysicsMaterial;
struct TriangleMesh;

class RoadMeshGenerator final : public Component {
  HR_COMPONENT(RoadMeshGenerator)

 public:
  RoadMeshGenerator();
  ~RoadMeshGenerator() override;

  BezierPath* path() const { return _path.get(); }
  void setPath(BezierPath* path);

  // From the centre line to either edge: the road is twice this wide.
  float roadWidth() const { return _roadWidth; }
  void setRoadWidth(float value);
  float thickness() const { return _thickness; }
  void setThickness(float value);
  float textureTiling() const { return _textureTiling; }
  void setTextureTiling(float value);
  float sectionSpacing() const { return _sectionSpacing; }
  void setSectionSpacing(float value);
  RoadSettings settings() const;

  bool autoUpdate() const { return _autoUpdate; }
  void setAutoUpdate(bool value);

  // The object that shows the road; null means this component's own object.
  GameObject* meshHolder() const;
  void setMeshHolder(GameObject* holder);
  const std::shared_ptr<Material>& roadMaterial() const { return _roadMaterial; }
  void setRoadMaterial(std::shared_ptr<Material> material);
  const std::shared_ptr<Material>& undersideMaterial() const { return _undersideMaterial; }
  void setUndersideMaterial(std::shared_ptr<Material> material);

  // Builds the mesh now. False, with a logged reason, when there is no path or the path
  // has no length; the previous mesh then stays.
  bool rebuild();

  // A new MeshCollider on the mesh holder, with `material` and the last build's triangles
  // (none before the first build): a collider added at run time would otherwise stay empty
  // until the next rebuild. Later rebuilds feed it like every other collider there.
  MeshCollider& addMeshCollider(const PhysicsMaterial& material);

  // The last build, in the holder's local space.
  const RoadGeometry& geometry() const { return _geometry; }
  // The render mesh (the same object across rebuilds) and the collider triangles (a new
  // one per build, as MeshCollider wants); null before the first build.
  const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
  const std::shared_ptr<const TriangleMesh>& triangleMesh() const { return _triangles; }
  int buildCount() const { return _buildCount; }

  // Raised after every successful build.
  Event<RoadMeshGenerator&> MeshRebuiltEvent;

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void subscribe();
  void settingsChanged();
  void applyToRenderer(GameObject& holder);

  Ref<BezierPath> _path;
  float _roadWidth = RoadSettings{}.roadWidth;
  float _thickness = RoadSettings{}.thickness;
  float _textureTiling = RoadSettings{}.textureTiling;
  float _sectionSpacing = RoadSettings{}.sectionSpacing;
  bool _autoUpdate = true;
  Ref<GameObject> _meshHolder;
  std::shared_ptr<Material> _roadMaterial;
  std::shared_ptr<Material> _undersideMaterial;
  RoadGeometry _geometry;
  std::shared_ptr<Mesh> _mesh;
  std::shared_ptr<const TriangleMesh> _triangles;
  ScopedConnection _pathChanged;
  int _buildCount = 0;
};

namespace detail {
// Kept in a file of their own: the physics and render headers each define engine::Bounds.
std::shared_ptr<const TriangleMesh> makeTriangleMesh(const RoadGeometry& geometry);
void feedMeshColliders(GameObject& holder, const std::shared_ptr<const TriangleMesh>& mesh);
}  // namespace detail

}  // namespace engine
