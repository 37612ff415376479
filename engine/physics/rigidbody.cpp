// SPDX-License-Identifier: MIT
#include "engine/physics/rigidbody.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_impl.hpp"

namespace engine {

namespace {
// Holds a Rigidbody's settings and turns script calls into calls on the btRigidBody in its slot.
// The slot exists from onEnable to onDisable, provided there is a world; without it, velocities
// wait in the pending fields and forces are dropped. Most settings are stored first and then
// passed on through bodySettingsChanged, while drag and the spin limit are just stored. Calls that
// should move a body also wake it, since Bullet does not integrate sleeping bodies.
uint64_t g_nextBodySerial = 1;

// Null when no PhysicsWorld exists, so callers test the result and otherwise leave the setting
// stored in the component.
detail::WorldImpl* world() {
  PhysicsWorld* w = PhysicsWorld::instance();
  return w ? &w->impl() : nullptr;
}

btVector3 bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// The counter only rises, so bodies get distinct serials, which WorldImpl uses as map keys.
Rigidbody::Rigidbody() : _serial(g_nextBodySerial++) {}

Rigidbody::~Rigidbody() {
  // removeBody clears _slot, so a body that was already disabled skips this.
  if (_slot) {
    if (auto* w = world()) w->removeBody(*this);
  }
}

void Rigidbody::onEnable() {
  if (auto* w = world()) w->addBody(*this);
}

void Rigidbody::onDisable() {
  if (auto* w = world()) w->removeBody(*this);
}

void Rigidbody::setMass(float kg) {
  // Written as a negated test so that NaN is caught too; kg <= 0 would let it through.
  if (!(kg > 0)) {
    Log::warn("Rigidbody on \"{}\": mass {} is not positive; using 1e-7", gameObject().name(), kg);
    kg = 1e-7f;
  }
  _mass = kg;
  if (auto* w = world()) w->bodySettingsChanged(*this);
}

// Negative values become 0, and so does NaN, because std::max returns its first argument when the
// comparison fails. Bullet needs no update here: applyBodySettings keeps its own damping at 0.
void Rigidbody::setDrag(float value) { _drag = std::max(0.0f, value); }
void Rigidbody::setAngularDrag(float value) { _angularDrag = std::max(0.0f, value); }
void Rigidbody::setMaxAngularVelocity(float value) { _maxAngularVelocity = std::max(0.0f, value); }

void Rigidbody::setIsKinematic(bool value) {
  if (_isKinematic == value) return;
  _isKinematic = value;
  if (auto* w = world()) w->bodySettingsChanged(*this);
}

void Rigidbody::setUseGravity(bool value) {
  if (_useGravity == value) return;
  _useGravity = value;
  if (auto* w = world()) w->bodySettingsChanged(*this);
  // A sleeping body would otherwise hang where it is after gravity is switched on.
  wakeUp();
}

void Rigidbody::setConstraints(int bits) {
  // Bits outside FreezeAll (126) are dropped: 130 is stored as 2, which is FreezePositionX.
  _constraints = bits & RigidbodyConstraints::FreezeAll;
  if (auto* w = world()) w->bodySettingsChanged(*this);
  // Writing the velocities back sends them through the setters, which multiply by the body's axis
  // factors. With FreezePositionY in force, (3, 5, 0) becomes (3, 0, 0).
  if (_slot) {
    // Frozen axes stop at once, not after the next contact.
    setVelocity(velocity());
    setAngularVelocity(angularVelocity());
  }
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode mode) {
  _collisionDetection = mode;
  if (auto* w = world()) w->bodySettingsChanged(*this);
}

Vector3 Rigidbody::velocity() const {
  // Without a slot this gives the value addBody will hand to Bullet, so a get after a set agrees
  // even on a disabled body.
  return _slot ? toVec(_slot->body->getLinearVelocity()) : _pendingVelocity;
}

void Rigidbody::setVelocity(const Vector3& v) {
  if (!_slot) {
    _pendingVelocity = v;
    return;
  }
  btRigidBody& b = *_slot->body;
  b.setLinearVelocity(bt(v) * b.getLinearFactor());
  // A zero velocity does not wake the body, so stopping one that sleeps leaves it asleep.
  if (v != Vector3(0)) b.activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return _slot ? toVec(_slot->body->getAngularVelocity()) : _pendingAngularVelocity;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (!_slot) {
    _pendingAngularVelocity = w;
    return;
  }
  btRigidBody& b = *_slot->body;
  b.setAngularVelocity(bt(w) * b.getAngularFactor());
  if (w != Vector3(0)) b.activate(true);
}

Vector3 Rigidbody::position() const {
  // A body outside the world may hold an old pose; rebuildBody will take the transform's, so that
  // is the one reported.
  if (_slot && _slot->inWorld) return toVec(_slot->body->getWorldTransform().getOrigin());
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (_slot && _slot->inWorld) {
    btQuaternion q = _slot->body->getWorldTransform().getRotation();
    // Bullet stores x, y, z, w, but this constructor takes w first.
    return Quaternion(q.w(), q.x(), q.y(), q.z());
  }
  return transform().rotation();
}

void Rigidbody::applyForce(const Vector3& force, const Vector3* at, ForceMode mode) {
  // Without a slot there is nothing to push, and a kinematic body has mass 0 in Bullet, so the
  // call is dropped rather than kept for later.
  if (!_slot || _isKinematic) return;
  btRigidBody& b = *_slot->body;
  btVector3 f = bt(force);
  // Bullet wants the lever arm from the centre of mass, in world axes: a body at (1, 0, 0) pushed
  // at (1, 2, 0) gets (0, 2, 0).
  btVector3 rel = at ? bt(*at) - b.getWorldTransform().getOrigin() : btVector3(0, 0, 0);
  switch (mode) {
    case ForceMode::Force:
      at ? b.applyForce(f, rel) : b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again, so it cancels: an acceleration of 3 on 2 kg is passed as
      // a force of 6.
      at ? b.applyForce(f * _mass, rel) : b.applyCentralForce(f * _mass);
      break;
    case ForceMode::Impulse:
      at ? b.applyImpulse(f, rel) : b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      at ? b.applyImpulse(f * _mass, rel) : b.applyCentralImpulse(f * _mass);
      break;
  }
  b.activate(true);
}

void Rigidbody::addForce(const Vector3& force, ForceMode mode) { applyForce(force, nullptr, mode); }

void Rigidbody::addRelativeForce(const Vector3& force, ForceMode mode) {
  // Turns the force from the body's axes to world axes, which applyForce expects.
  applyForce(rotation() * force, nullptr, mode);
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& at, ForceMode mode) {
  if (auto* w = world()) w->sync();  // the lever arm needs the current inertia
  applyForce(force, &at, mode);
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
  if (!_slot || _isKinematic) return;
  // Pending changes go in first, because the inverse inertia is read below.
  if (auto* w = world()) w->sync();
  btRigidBody& b = *_slot->body;
  btVector3 t = bt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Whatever the inertia: scale by the inverse of the inverse inertia, axis by axis of
      // the body's principal frame.
      btMatrix3x3 basis = b.getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * t;
      btVector3 inv = b.getInvInertiaDiagLocal();
      // Bullet multiplies by inv again: a wanted 3 with inv 0.5 is passed as 6. An axis with inv 0
      // cannot turn, so it gets 0 instead of a division by zero.
      for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
      btVector3 scaled = basis * local;
      mode == ForceMode::Acceleration ? b.applyTorque(scaled) : b.applyTorqueImpulse(scaled);
      break;
    }
  }
  b.activate(true);
}

void Rigidbody::addExplosionForce(float force, const Vector3& center, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!_slot || _isKinematic) return;
  Vector3 com = worldCenterOfMass();
  // Distance to the nearest point of the body's colliders, so a large body near the blast
  // is pushed as hard as its near side deserves.
  float distance = glm::length(com - center);
  for (Collider* c : gameObject().getComponentsInChildren<Collider>()) {
    // Colliders of a nested Rigidbody belong to that body, and triggers are not solid, so neither
    // brings the blast nearer.
    if (c->attachedRigidbody() != this || c->isTrigger()) continue;
    distance = std::min(distance, glm::length(c->closestPoint(center) - center));
  }
  float falloff = 1.0f;
  if (radius > 0) {
    if (distance > radius) return;
    // With radius 10 and distance 4 the push keeps 0.6 of its force; at the radius itself it is 0.
    falloff = 1.0f - distance / radius;
  }
  // Lowering the origin changes the direction but not the falloff. With the blast at (0, 0, 0), a
  // modifier of 1 and a body at (1, 0, 0), the push points along (1, 1, 0).
  Vector3 from = center - Vector3(0, upwardsModifier, 0);
  Vector3 dir = normalizeSafe(com - from, Vec3::up);
  addForce(dir * (force * falloff), mode);
}

void Rigidbody::movePosition(const Vector3& p) {
  // Kept in an optional for WorldImpl to pick up; a second call before that replaces the first.
  _movePosition = p;
  if (_slot) _slot->body->activate(true);
}

void Rigidbody::moveRotation(const Quaternion& q) {
  // Normalized because only a unit quaternion is a pure rotation.
  _moveRotation = glm::normalize(q);
  if (_slot) _slot->body->activate(true);
}

bool Rigidbody::isSleeping() const {
  return _slot && _slot->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
  if (_slot) _slot->body->activate(true);
}

void Rigidbody::sleep() {
  if (_slot && !_isKinematic) {
    // The velocities are cleared first so that the body is at rest when something wakes it.
    _slot->body->setLinearVelocity(btVector3(0, 0, 0));
    _slot->body->setAngularVelocity(btVector3(0, 0, 0));
    _slot->body->setActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace engine
