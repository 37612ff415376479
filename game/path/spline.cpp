// SPDX-License-Identifier: MIT
#include "game/path/spline.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/path/road_mesh_generator.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "game/utility/utility_methods.hpp"

namespace game {

// Ties a track's path to its road and start quad in two steps. `awake` needs only the path and
// turns and shows the quad; `start` needs only the mesh object and swaps its colliders for one
// made through the generator that `RoadMeshBuilder` finds. A missing path or mesh object is logged
// and ends just that step, so either can fail without stopping the other.
void Spline::reflect(engine::TypeBuilder<Spline>& t) {
  t.field("_pathSource", &Spline::_pathSource)
      .field("_splineMesh", &Spline::_splineMesh)
      .field("_splineMeshMaterial", &Spline::_splineMeshMaterial)
      .field("_quad", &Spline::_quad);
}

void SplinesController::reflect(engine::TypeBuilder<SplinesController>&) {}

// The quarter turn stands on the right, so it acts in the path's own frame; on the left it would
// turn about the world's forward axis.
engine::Quaternion startQuadRotation(const engine::BezierPath& path) {
  return path.rotationAtTime(0.0f, engine::EndOfPathInstruction::Stop) *
         engine::angleAxis(90.0f, engine::Vec3::forward);
}

engine::RoadMeshGenerator* Spline::RoadMeshBuilder() const {
  engine::GameObject* mesh = _splineMesh.get();
  if (!mesh) return nullptr;
  if (auto* own = mesh->getComponent<engine::RoadMeshGenerator>()) return own;
  // The track object may carry generators for other objects too, so only one whose holder is this
  // mesh object counts.
  for (auto* g : gameObject().getComponents<engine::RoadMeshGenerator>()) {
    if (g->meshHolder() == mesh) return g;
  }
  return nullptr;
}

void Spline::awake() {
  engine::BezierPath* path = _pathSource.get();
  if (!path) {
    engine::Log::error("Spline on \"{}\": _pathSource is not set", gameObject().name());
    return;
  }
  // The quad is optional, and is turned before it is switched on so that it does not appear at its
  // old angle.
  if (engine::GameObject* quad = _quad.get()) {
    quad->transform().setLocalRotation(startQuadRotation(*path));
    quad->setActive(true);
  }
}

void Spline::start() {
  engine::GameObject* mesh = _splineMesh.get();
  if (!mesh) {
    engine::Log::error("Spline on \"{}\": _splineMesh is not set", gameObject().name());
    return;
  }
  // A collider saved with the scene holds whatever mesh was built when it was saved; the
  // road of this run may differ, so the old ones go and one made from this build replaces
  // them.
  for (auto* old : mesh->getComponents<engine::MeshCollider>()) {
    UtilityMethods::destroyComponent(old);
  }
  engine::RoadMeshGenerator* builder = RoadMeshBuilder();
  if (builder) {
    _meshCollider = &builder->addMeshCollider(_splineMeshMaterial);
  } else {
    engine::Log::error(
        "Spline on \"{}\": \"{}\" has no RoadMeshGenerator, so its collider "
        "stays empty",
        gameObject().name(), mesh->name());
    // Without a generator an empty collider is still added, so `MeshCollider()` has an object to
    // return after `start`.
    auto& collider = mesh->addComponent<engine::MeshCollider>();
    collider.setMaterial(_splineMeshMaterial);
    _meshCollider = &collider;
  }
}

}  // namespace game
