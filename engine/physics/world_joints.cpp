// SPDX-License-Identifier: MIT
// Joints: hinge joints coming and going, and the Bullet constraints built for them.
#include "engine/physics/world_impl.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

// Keeps one slot per hinge joint and turns it into a Bullet hinge constraint. Adding or changing a
// joint only marks it dirty; buildJoint later makes the constraint from the current transforms,
// once the bodies it needs are in the world. From then on driveJoints feeds its motor and spring.
// A constraint points at its bodies, so releaseJointsOf drops those of a given body and leaves
// their slots dirty for a rebuild.
void WorldImpl::addJoint(HingeJoint& j) {
  if (j._slot) return;
  auto slot = std::make_unique<JointSlot>();
  slot->joint = &j;
  j._slot = slot.get();
  _joints.push_back(std::move(slot));
  _anyDirty = true;
}

// The constraint leaves the world before the erase destroys the slot that owns it.
void WorldImpl::removeJoint(HingeJoint& j) {
  JointSlot* s = j._slot;
  if (!s) return;
  removeConstraint(*s);
  j._slot = nullptr;
  _joints.erase(
      std::remove_if(_joints.begin(), _joints.end(), [&](const auto& p) { return p.get() == s; }),
      _joints.end());
}

void WorldImpl::jointChanged(HingeJoint& j) {
  if (JointSlot* s = j._slot) {
    s->dirty = true;
    _anyDirty = true;
  }
}

// Matches by a and b, which are set only while a constraint exists, so joints still waiting for a
// body are passed over.
void WorldImpl::releaseJointsOf(BodySlot& b) {
  for (auto& j : _joints) {
    if (j->a == &b || j->b == &b) {
      removeConstraint(*j);
      j->dirty = true;
      _anyDirty = true;
    }
  }
}

// Bullet holds a plain pointer to the constraint, so it is taken out of the world before reset()
// frees it. Does nothing harmful on a joint that was never built.
void WorldImpl::removeConstraint(JointSlot& j) {
  if (j.constraint) _world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void WorldImpl::buildJoint(JointSlot& j) {
  // Cleared before the early returns: a joint that cannot be built now is not tried again until
  // something marks it dirty.
  j.dirty = false;
  removeConstraint(j);
  HingeJoint& h = *j.joint;
  Rigidbody* own = h.getComponent<Rigidbody>();
  if (!own || !own->_slot || !own->_slot->inWorld) {
    if (!j.warned && !own) {
      Log::warn("HingeJoint on \"{}\" needs a Rigidbody on the same object", h.gameObject().name());
      j.warned = true;
    }
    return;
  }
  Rigidbody* other = h._connectedBody.get();
  // No connected body means a hinge to the world, but one that was set and is gone or not in the
  // world must wait, or the joint would be pinned to the world instead.
  if (h._hasConnectedBody && (!other || !other->_slot || !other->_slot->inWorld)) return;
  if (other == own) {
    if (!j.warned)
      Log::warn("HingeJoint on \"{}\" is connected to its own body", h.gameObject().name());
    j.warned = true;
    return;
  }
  BodySlot* a = own->_slot;
  BodySlot* b = other ? other->_slot : nullptr;
  const Transform& ta = own->transform();
  // Bullet's bodies carry no scale, so it goes into the pivot: an anchor of (0, 1, 0) on an object
  // scaled by 2 becomes (0, 2, 0).
  Vector3 pivotA = h.anchor() * ta.lossyScale();
  Vector3 axisA = normalizeSafe(h.axis(), Vec3::right);
  Quaternion rotA = ta.rotation();
  Vector3 worldAnchor = ta.position() + rotA * pivotA;
  // Worked out once and kept, so a rebuild does not shift the anchor to wherever the bodies have
  // moved since.
  if (h._autoConfigure && !h._connectedAnchorComputed) {
    h._connectedAnchor =
        other ? other->transform().inverseTransformPoint(worldAnchor) : worldAnchor;
    h._connectedAnchorComputed = true;
  }
  // Frames with the hinge axis as Z; B's frame matches A's current orientation so that the
  // joint starts at angle 0.
  Quaternion frameRotA = fromToRotation(Vec3::forward, axisA);
  btTransform frameA(bt(frameRotA), bt(pivotA));
  Quaternion rotB = other ? other->transform().rotation() : identityRotation();
  Vector3 pivotB =
      other ? h._connectedAnchor * other->transform().lossyScale() : h._connectedAnchor;
  // Solves rotB * frameRotB = rotA * frameRotA. Each build does this afresh, so limits and the
  // spring's target count from the pose at the latest build.
  Quaternion frameRotB = glm::inverse(rotB) * rotA * frameRotA;
  btTransform frameB(bt(frameRotB), bt(pivotB));
  // The fixed body sits at the world's origin, which is why B's frame is in world space when there
  // is no other body.
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btHingeConstraint>(*a->body, bodyB, frameA, frameB, false);
  if (h.useLimits()) {
    j.constraint->setLimit(h.limits().min * kDeg2Rad, h.limits().max * kDeg2Rad);
  }
  if (h.solverIterations() > 0) j.constraint->setOverrideNumSolverIterations(h.solverIterations());
  // Bullet's flag means the opposite: true turns off collisions between the linked bodies.
  _world.addConstraint(j.constraint.get(), !h.enableCollision());
  a->body->activate(true);
  if (b) b->body->activate(true);
  j.a = a;
  j.b = b;
}

// Needs a built constraint. With A turning at 3 and B at 1 about the axis, the result is 2.
float WorldImpl::hingeVelocity(const JointSlot& j) {
  const btHingeConstraint& c = *j.constraint;
  const btRigidBody& a = c.getRigidBodyA();
  const btRigidBody& b = c.getRigidBodyB();
  // The frame's Z is the hinge axis.
  const btVector3 axis = a.getWorldTransform().getBasis() * c.getAFrame().getBasis().getColumn(2);
  return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis);
}

void WorldImpl::driveJoints(float dt) {
  for (auto& jp : _joints) {
    JointSlot& j = *jp;
    if (!j.constraint) continue;
    const HingeJoint& h = *j.joint;
    btHingeConstraint& c = *j.constraint;
    if (h.useMotor()) {
      // Bullet's motor takes the impulse of one step.
      c.enableAngularMotor(true, h.motor().targetVelocity * kDeg2Rad,
                           std::max(0.0f, h.motor().force) * dt);
    } else if (c.getEnableAngularMotor()) {
      c.enableAngularMotor(false, 0, 0);
    }
    if (!h.useSpring()) continue;
    const JointSpring& s = h.spring();
    const float angle = c.getHingeAngle() * kRad2Deg;
    const float rate = hingeVelocity(j) * kRad2Deg;
    // In degrees: spring 2, target 45, angle 30, damper 0.1 and rate 20 give -(2 * -15 + 0.1 * 20)
    // = 28, a push towards the target.
    const float torque = -(s.spring * (angle - s.targetPosition) + s.damper * rate);
    // A spring at rest must not reach the activate calls below, or its bodies could never fall
    // asleep.
    if (torque == 0.0f) continue;
    btRigidBody& a = c.getRigidBodyA();
    btRigidBody& b = c.getRigidBodyB();
    const btVector3 axis = a.getWorldTransform().getBasis() * c.getAFrame().getBasis().getColumn(2);
    a.applyTorque(axis * torque);
    b.applyTorque(-axis * torque);
    a.activate(true);
    if (!b.isStaticOrKinematicObject()) b.activate(true);
  }
}

}  // namespace engine::detail
