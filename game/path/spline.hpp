// SPDX-License-Identifier: MIT
// A level's track: its Bezier path, the road mesh built along it with a collider made for
// this run, and the start quad turned to the path's first orientation.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_material.hpp"

namespace engine {
class BezierPath;
class GameObject;
class MeshCollider;
class RoadMeshGenerator;
}  // namespace engine

namespace game {

class Spline : public engine::Component {
  HR_COMPONENT(Spline)

 public:
  engine::BezierPath* Path() const { return _pathSource.get(); }
  engine::GameObject* SplineMesh() const { return _splineMesh.get(); }
  // The generator that builds the road on the mesh object: the mesh object's own, or one
  // on the track object that holds its mesh there. Null when neither exists.
  engine::RoadMeshGenerator* RoadMeshBuilder() const;
  engine::MeshCollider* MeshCollider() const { return _meshCollider.get(); }

 protected:
  void awake() override;
  void start() override;

 private:
  engine::Ref<engine::BezierPath> _pathSource;
  engine::Ref<engine::GameObject> _splineMesh;
  engine::PhysicsMaterial _splineMeshMaterial;
  engine::Ref<engine::GameObject> _quad;
  engine::Ref<engine::MeshCollider> _meshCollider;
};

// Groups a level's tracks in the scene; it has no behaviour of its own.
class SplinesController : public engine::Component {
  HR_COMPONENT(SplinesController)
};

// The rotation a start quad takes at the head of a path: the path's own, turned a quarter
// about its forward axis so that the quad lies flat across the road.
engine::Quaternion startQuadRotation(const engine::BezierPath& path);

}  // namespace game
