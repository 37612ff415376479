// SPDX-License-Identifier: MIT
// A hinge between this object's Rigidbody and another body (or the world): the two keep
// the anchor points together and may turn only about the axis. Added and removed at run
// time (the swing chain hangs the character on one).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Rigidbody;
void registerPhysicsTypes();

namespace detail {
struct JointSlot;
class WorldImpl;
}  // namespace detail

struct JointLimits {
  // A scene field of this type is written as {"min": …, "max": …}.
  static constexpr bool kSerialisedRecord = true;
  float min = 0.0f;  // degrees
  float max = 0.0f;

  template <class F>
  static void recordFields(F&& f) {
    f("min", &JointLimits::min);
    f("max", &JointLimits::max);
  }
};

// Pulls the hinge towards an angle like a torsion spring, with damping.
struct JointSpring {
  static constexpr bool kSerialisedRecord = true;
  float spring = 0.0f;          // torque per degree away from the target
  float damper = 0.0f;          // torque per degree per second of turn
  float targetPosition = 0.0f;  // degrees

  template <class F>
  static void recordFields(F&& f) {
    f("spring", &JointSpring::spring);
    f("damper", &JointSpring::damper);
    f("targetPosition", &JointSpring::targetPosition);
  }
};

// Drives the hinge at a speed with at most a torque.
struct JointMotor {
  static constexpr bool kSerialisedRecord = true;
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;           // the most torque it may use, newton metres

  template <class F>
  static void recordFields(F&& f) {
    f("targetVelocity", &JointMotor::targetVelocity);
    f("force", &JointMotor::force);
  }
};

class HingeJoint final : public Component {
 public:
  HingeJoint();
  ~HingeJoint() override;

  // None: the joint holds the body to a point in the world.
  Rigidbody* connectedBody() const { return _connectedBody.get(); }
  void setConnectedBody(Rigidbody* body);
  // In this object's local space.
  const Vector3& anchor() const { return _anchor; }
  void setAnchor(const Vector3& a);
  // In the connected body's local space, or in world space without one. While automatic
  // configuration is on it is computed when the joint connects, so that the joint holds
  // the bodies where they are.
  Vector3 connectedAnchor() const;
  void setConnectedAnchor(const Vector3& a);
  bool autoConfigureConnectedAnchor() const { return _autoConfigure; }
  void setAutoConfigureConnectedAnchor(bool value);
  // In this object's local space.
  const Vector3& axis() const { return _axis; }
  void setAxis(const Vector3& a);
  bool useLimits() const { return _useLimits; }
  void setUseLimits(bool value);
  const JointLimits& limits() const { return _limits; }
  void setLimits(const JointLimits& limits);
  bool useSpring() const { return _useSpring; }
  void setUseSpring(bool value);
  const JointSpring& spring() const { return _spring; }
  void setSpring(const JointSpring& spring);
  bool useMotor() const { return _useMotor; }
  void setUseMotor(bool value);
  const JointMotor& motor() const { return _motor; }
  void setMotor(const JointMotor& motor);
  // Rounds of the constraint solver this joint gets per step; 0 takes the world's. A long
  // chain carrying a heavy body at its end needs more to stay its length.
  int solverIterations() const { return _solverIterations; }
  void setSolverIterations(int rounds);
  // Whether the two connected bodies collide with each other.
  bool enableCollision() const { return _enableCollision; }
  void setEnableCollision(bool value);

  // The joint's angle in degrees (0 where it connected); 0 while not connected.
  float angle() const;
  // Degrees per second, of this body against the connected one, about the axis.
  float velocity() const;
  bool isConnected() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::WorldImpl;
  // Scene files fill the connected body's reference in place.
  friend void registerPhysicsTypes();
  void changed();

  detail::JointSlot* _slot = nullptr;
  Ref<Rigidbody> _connectedBody;
  bool _hasConnectedBody = false;  // set to a body, as opposed to the world
  Vector3 _anchor{0, 0, 0};
  Vector3 _connectedAnchor{0, 0, 0};
  bool _autoConfigure = true;
  bool _connectedAnchorComputed = false;
  Vector3 _axis{1, 0, 0};
  bool _useLimits = false;
  JointLimits _limits;
  bool _useSpring = false;
  JointSpring _spring;
  bool _useMotor = false;
  JointMotor _motor;
  int _solverIterations = 0;
  bool _enableCollision = false;
};

}  // namespace engine
