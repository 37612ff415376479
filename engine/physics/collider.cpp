// SPDX-License-Identifier: MIT
#include "engine/physics/collider.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"

namespace engine {

namespace {
// Passes a collider's life and edits on to the physics world, which holds the built shape behind
// _slot. Enabling adds the collider, disabling or destroying removes it, and setters store the new
// value before telling the world, so that the world reads current data. Queries go to the world
// only while both it and a slot exist; otherwise they answer from the transform, the object
// hierarchy or the caller's own point.
uint64_t g_nextColliderSerial = 1;

detail::WorldImpl* world() {
  PhysicsWorld* w = PhysicsWorld::instance();
  return w ? &w->impl() : nullptr;
}

void warnNoWorld(const Component& c) {
  // One flag for the whole process: only the first object to get here is named in the log.
  static bool warned = false;
  if (warned) return;
  warned = true;
  Log::warn("\"{}\" has physics components but the engine has no PhysicsWorld module",
            c.gameObject().name());
}
}  // namespace

Collider::Collider() : _serial(g_nextColliderSerial++) {}

Collider::~Collider() {
  // No slot means nothing to take out. The world is looked up afresh because it may be gone before
  // the collider.
  if (_slot) {
    if (auto* w = world()) w->removeCollider(*this);
  }
}

void Collider::onEnable() {
  if (auto* w = world())
    w->addCollider(*this);
  else
    warnNoWorld(*this);
}

void Collider::onDisable() {
  if (auto* w = world()) w->removeCollider(*this);
}

void Collider::shapeChanged() {
  if (auto* w = world()) w->colliderShapeChanged(*this);
}

void Collider::setIsTrigger(bool value) {
  // An unchanged value stops here and costs the world no work.
  if (_isTrigger == value) return;
  _isTrigger = value;
  if (auto* w = world()) w->colliderTriggerChanged(*this);
}

void Collider::setMaterial(const PhysicsMaterial& material) {
  _material = material;
  // Contacts take the material when they form; rebuilding refreshes them.
  if (auto* w = world()) w->colliderTriggerChanged(*this);
}

void Collider::setSharedMaterial(AssetRef<PhysicsMaterial> material) {
  _sharedMaterial = std::move(material);
  if (auto* w = world()) w->colliderTriggerChanged(*this);
}

Bounds Collider::bounds() const {
  auto* w = world();
  if (!w || !_slot) return Bounds{transform().position(), Vector3(0)};
  return w->colliderBounds(const_cast<Collider&>(*this));
}

Rigidbody* Collider::attachedRigidbody() const {
  auto* w = world();
  if (w && _slot) {
    // sync() runs before the slot is read, and _slot is tested again after it because WorldImpl, a
    // friend, can change it.
    w->sync();
    return _slot && _slot->body ? _slot->body->rb : nullptr;
  }
  // Without a world or slot, walks from this object up through its parents and takes the first
  // active, enabled body, passing over disabled ones.
  for (GameObject* o = &gameObject(); o; o = o->parent()) {
    if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

Vector3 Collider::closestPoint(const Vector3& point) const {
  auto* w = world();
  if (!w || !_slot) return point;
  return w->closestPoint(const_cast<Collider&>(*this), point);
}

detail::ShapeDesc BoxCollider::shapeDesc() const {
  return {.kind = detail::ShapeDesc::Kind::Box, .center = _center, .size = _size};
}

detail::ShapeDesc SphereCollider::shapeDesc() const {
  return {.kind = detail::ShapeDesc::Kind::Sphere, .center = _center, .radius = _radius};
}

void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::error("CapsuleCollider on \"{}\": direction {} is not 0, 1 or 2", gameObject().name(),
               axis);
    // Leaves before the store, so a bad axis keeps the old direction and triggers no shape change.
    return;
  }
  setShapeValue(_direction, axis);
}
detail::ShapeDesc CapsuleCollider::shapeDesc() const {
  return {.kind = detail::ShapeDesc::Kind::Capsule,
          .center = _center,
          .radius = _radius,
          .height = _height,
          .direction = _direction};
}

}  // namespace engine
