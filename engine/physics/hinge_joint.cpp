// SPDX-License-Identifier: MIT
#include "engine/physics/hinge_joint.hpp"

#include <algorithm>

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
  // A body named by a scene file arrives in the reference without its setter.
  if (_connectedBody) _hasConnectedBody = true;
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

void HingeJoint::setUseSpring(bool value) {
  _useSpring = value;
  changed();
}

void HingeJoint::setSpring(const JointSpring& spring) {
  _spring = spring;
  changed();
}

void HingeJoint::setUseMotor(bool value) {
  _useMotor = value;
  changed();
}

void HingeJoint::setMotor(const JointMotor& motor) {
  _motor = motor;
  changed();
}

void HingeJoint::setSolverIterations(int rounds) {
  _solverIterations = std::max(0, rounds);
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

float HingeJoint::velocity() const {
  if (!_slot || !_slot->constraint) return 0.0f;
  return detail::WorldImpl::hingeVelocity(*_slot) * kRad2Deg;
}

bool HingeJoint::isConnected() const { return _slot && _slot->constraint; }

}  // namespace engine
