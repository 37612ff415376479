// SPDX-License-Identifier: MIT
// The one physics world of the engine, shared by every loaded scene. Add it once at
// start-up (engine.addModule<PhysicsWorld>()); every fixed step it steps the simulation by
// the fixed step length, writes dynamic bodies back to their transforms and then calls
// onTriggerEnter/Exit/Stay and onCollisionEnter/Exit. Bullet is kept behind it: nothing
// here or in the other physics headers includes Bullet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

class GameObject;

namespace detail {
class WorldImpl;
}

struct PhysicsWorldStats {
  size_t bodies = 0;
  size_t staticColliders = 0;
  size_t triggers = 0;
  size_t joints = 0;
  size_t triggerOverlaps = 0;
  size_t collisionContacts = 0;
  // Steps taken so far, and the wall seconds spent in Bullet's own part of them (for
  // benchmarks: the game's frame over Bullet's step of the same world).
  uint64_t steps = 0;
  double bulletSeconds = 0;
  // Every block Bullet's own allocator took from the heap in this process (which a counting
  // operator new does not see), from the first world on; those its kept blocks served are
  // not counted (engine/physics/bullet_memory.hpp).
  uint64_t bulletAllocations = 0;
};

class PhysicsWorld final : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the running engine, or null.
  static PhysicsWorld* instance();

  void fixedStep(float fixedDeltaTime) override;
  // Every dynamic body is drawn between its last two steps (Rigidbody::interpolation): its
  // transform is moved there after the last lateUpdate, so the cameras and the renderer see
  // it on every frame although the physics steps at 50 Hz, and put back bit for bit after
  // the frame is drawn. Scripts, the physics step and everything after the frame see only
  // the physics pose.
  void lateUpdate() override;
  void afterRender() override;
  void objectLayerChanged(GameObject& object) override { refreshLayer(object); }
  void objectReparented(GameObject& object) override { refreshLayer(object); }

  Vector3 gravity() const;
  void setGravity(const Vector3& g);
  // Whether trigger colliders report onTriggerStay every step they overlap.
  bool sendTriggerStay() const;
  void setSendTriggerStay(bool value);

  // Loads the layer names and collision matrix (see PhysicsLayers::load) and makes every
  // collider use them. On an error nothing changes.
  bool loadLayers(const std::string& path, std::string& error);
  // Re-reads the layer of the object and its children, and which body each of their
  // colliders belongs to (called by the engine when a layer or a parent changes).
  void refreshLayer(GameObject& object);
  // The same for everything in the world.
  void refreshAll();

  bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
               LayerMask layerMask, RaycastHit& hit, bool queryTriggers);
  std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance, LayerMask layerMask, bool queryTriggers);
  void raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                  LayerMask layerMask, bool queryTriggers, std::vector<RaycastHit>& out);
  std::vector<Collider*> overlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                       bool queryTriggers);

  PhysicsWorldStats stats() const;
  detail::WorldImpl& impl() { return *_impl; }

 private:
  std::unique_ptr<detail::WorldImpl> _impl;
};

}  // namespace engine
