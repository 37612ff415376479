// SPDX-License-Identifier: MIT
#include "engine/physics/physics.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {
// Forwards each query and setting to the current PhysicsWorld instance and holds no physics state
// of its own. When there is no world, queries report no hits and a gravity change is dropped, with
// a single warning for the whole run however many calls follow.
PhysicsWorld* worldOrWarn() {
  PhysicsWorld* w = PhysicsWorld::instance();
  if (!w) {
    static bool warned = false;
    if (!warned) Log::warn("Physics query without a PhysicsWorld module: nothing is hit");
    warned = true;
  }
  return w;
}
}  // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// Reads the instance directly, so asking without a world gives the fallback of -9.81 on y and logs
// nothing.
Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::instance();
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}

void Physics::setGravity(const Vector3& g) {
  if (PhysicsWorld* w = worldOrWarn()) w->setGravity(g);
}

bool Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      LayerMask layerMask, RaycastHit& hit, bool queryTriggers) {
  PhysicsWorld* w = worldOrWarn();
  // Without a world the && stops early: the result is false and hit keeps whatever the caller had
  // in it.
  return w && w->raycast(origin, direction, maxDistance, layerMask, hit, queryTriggers);
}

bool Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      LayerMask layerMask) {
  // The hit is thrown away; this form only tells whether something was met, and it leaves triggers
  // out.
  RaycastHit hit;
  return raycast(origin, direction, maxDistance, layerMask, hit, false);
}

std::vector<RaycastHit> Physics::raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, LayerMask layerMask,
                                            bool queryTriggers) {
  PhysicsWorld* w = worldOrWarn();
  if (!w) return {};
  return w->raycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
}

void Physics::raycastAll(std::vector<RaycastHit>& out, const Vector3& origin,
                         const Vector3& direction, float maxDistance, LayerMask layerMask,
                         bool queryTriggers) {
  // Cleared before the world is looked up, so a caller reusing the vector never sees the hits of
  // an earlier cast.
  out.clear();
  PhysicsWorld* w = worldOrWarn();
  if (!w) return;
  w->raycastAll(origin, direction, maxDistance, layerMask, queryTriggers, out);
}

std::vector<Collider*> Physics::overlapSphere(const Vector3& center, float radius,
                                              LayerMask layerMask, bool queryTriggers) {
  PhysicsWorld* w = worldOrWarn();
  if (!w) return {};
  return w->overlapSphere(center, radius, layerMask, queryTriggers);
}

}  // namespace engine
