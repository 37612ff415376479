// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/world_impl.hpp"

namespace engine {

namespace {
// Forwards the engine's per-frame calls and the public queries to one detail::WorldImpl, and
// publishes the living world through a file-wide pointer by which rigidbodies find it. In a frame,
// fixedStep advances the simulation, lateUpdate moves transforms to their drawn poses and
// afterRender puts the physics poses back, so the last two must enclose the drawing.
PhysicsWorld* g_instance = nullptr;
}

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<detail::WorldImpl>()) {
  ENGINE_ASSERT(g_instance == nullptr, "only one PhysicsWorld may exist at a time");
  // Set after _impl is built, so whoever gets a pointer from instance() can call impl() on it.
  g_instance = this;
}

PhysicsWorld::~PhysicsWorld() {
  _impl.reset();
  g_instance = nullptr;
}

PhysicsWorld* PhysicsWorld::instance() { return g_instance; }

void PhysicsWorld::fixedStep(float fixedDeltaTime) {
  // A zero or negative length skips the whole step, along with the step's callbacks.
  if (fixedDeltaTime <= 0) return;
  _impl->step(fixedDeltaTime);
}

void PhysicsWorld::lateUpdate() { _impl->applyDrawnPoses(Time::fixedStepFraction()); }

void PhysicsWorld::afterRender() { _impl->restorePhysicsPoses(); }

Vector3 PhysicsWorld::gravity() const { return _impl->gravity(); }
void PhysicsWorld::setGravity(const Vector3& g) { _impl->setGravity(g); }
bool PhysicsWorld::sendTriggerStay() const { return _impl->sendTriggerStay; }
void PhysicsWorld::setSendTriggerStay(bool value) { _impl->sendTriggerStay = value; }

bool PhysicsWorld::loadLayers(const std::string& path, std::string& error) {
  // A failed load returns before any collider is touched. After a good one the refresh is needed
  // because Bullet objects hold copies of their group and mask, taken when they were added.
  if (!PhysicsLayers::load(path, error)) return false;
  _impl->refreshAll();
  return true;
}

void PhysicsWorld::refreshLayer(GameObject& object) { _impl->refreshObject(object); }
void PhysicsWorld::refreshAll() { _impl->refreshAll(); }

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           LayerMask layerMask, RaycastHit& hit, bool queryTriggers) {
  return _impl->raycast(origin, direction, maxDistance, layerMask, hit, queryTriggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, LayerMask layerMask,
                                                 bool queryTriggers) {
  return _impl->raycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
}

// Fills a vector the caller owns, so one vector can serve many queries.
void PhysicsWorld::raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              LayerMask layerMask, bool queryTriggers,
                              std::vector<RaycastHit>& out) {
  _impl->raycastAll(origin, direction, maxDistance, layerMask, queryTriggers, out);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vector3& center, float radius,
                                                   LayerMask layerMask, bool queryTriggers) {
  return _impl->overlapSphere(center, radius, layerMask, queryTriggers);
}

PhysicsWorldStats PhysicsWorld::stats() const { return _impl->stats(); }

}  // namespace engine
