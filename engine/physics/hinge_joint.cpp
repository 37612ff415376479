// SPDX-License-Identifier: MIT
#include "engine/physics/hinge_joint.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"

namespace engine {

namespace {
detail::WorldImpl* world() {
  PhysicsWorld* w = PhysicsWorld::instance();
  return w ? &w->impl() : nullptr;
}
}  // namespace

HingeJoint::HingeJoint() = default;

HingeJoint::~HingeJoint() {
  if (_slot) {
    if (auto* w = world()) w->removeJoint(*this);
  }
}

void HingeJoint::onEnable() {
  if (auto* w = world()) {
    w->addJoint(*this);
    // Connect now, so that a script reading the joint in the same frame sees it.
    w->sync();
  }
}

void HingeJoint::onDisable() {
  if (auto* w = world()) w->removeJoint(*this);
}

void HingeJoint::changed() {
  if (auto* w = world()) {
    w->jointChanged(*this);
    // Reconnect now: scripts set several fields in a row and read the result at once.
    if (_slot) w->sync();
  }
}

void HingeJoint::setConnectedBody(Rigidbody* body) {
  _connectedBody = body;
  _hasConnectedBody = body != nullptr;
  _connectedAnchorComputed = false;
  changed();
}

void HingeJoint::setAnchor(const Vector3& a) {
  _anchor = a;
  _connectedAnchorComputed = false;
  changed();
}

Vector3 HingeJoint::connectedAnchor() const { return _connectedAnchor; }

void HingeJoint::setConnectedAnchor(const Vector3& a) {
  _connectedAnchor = a;
  // A value set by hand wins until something re-triggers the automatic one.
  _connectedAnchorComputed = true;
  changed();
}

void HingeJoint::setAutoConfigureConnectedAnchor(bool value) {
  _autoConfigure = value;
  if (value) _connectedAnchorComputed = false;
  changed();
}

void HingeJoint::setAxis(const Vector3& a) {
  _axis = a;
  changed();
}

void HingeJoint::setUseLimits(bool value) {
  _useLimits = value;
  changed();
}

void HingeJoint::setLimits(const JointLimits& limits) {
  _limits = limits;
  changed();
}

void HingeJoint::setEnableCollision(bool value) {
  _enableCollision = value;
  changed();
}

float HingeJoint::angle() const {
  if (!_slot || !_slot->constraint) return 0.0f;
  return _slot->constraint->getHingeAngle() * kRad2Deg;
}

bool HingeJoint::isConnected() const { return _slot && _slot->constraint; }

}  // namespace engine
