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

namespace detail {
struct JointSlot;
class WorldImpl;
}  // namespace detail

struct JointLimits {
  float min = 0.0f;  // degrees
  float max = 0.0f;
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
  // Whether the two connected bodies collide with each other.
  bool enableCollision() const { return _enableCollision; }
  void setEnableCollision(bool value);

  // The joint's angle in degrees (0 where it connected); 0 while not connected.
  float angle() const;
  bool isConnected() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::WorldImpl;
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
  bool _enableCollision = false;
};

}  // namespace engine
