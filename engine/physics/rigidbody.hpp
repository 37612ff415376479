// SPDX-License-Identifier: MIT
// A body the physics world moves: mass, drag, gravity, forces, constraints. Its colliders
// are those on its object and on its children (down to the next Rigidbody). A dynamic body
// writes its pose to its Transform after every physics step; a kinematic body follows its
// Transform (or movePosition/moveRotation) and pushes dynamic bodies out of its way.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class ForceMode {
  Force,           // mass × distance / time², applied over the next step
  Acceleration,    // distance / time², over the next step, whatever the mass
  Impulse,         // mass × distance / time, at once
  VelocityChange,  // distance / time, at once, whatever the mass
};

enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,
  ContinuousSpeculative
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// The bits of Rigidbody::constraints(); frozen axes are world axes.
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 2;
  static constexpr int FreezePositionY = 4;
  static constexpr int FreezePositionZ = 8;
  static constexpr int FreezeRotationX = 16;
  static constexpr int FreezeRotationY = 32;
  static constexpr int FreezeRotationZ = 64;
  static constexpr int FreezePosition = 14;
  static constexpr int FreezeRotation = 112;
  static constexpr int FreezeAll = 126;
};

namespace detail {
struct BodySlot;
class WorldImpl;
}  // namespace detail

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return _mass; }
  void setMass(float kg);
  // Linear drag: the velocity loses drag × dt of itself every step.
  float drag() const { return _drag; }
  void setDrag(float value);
  float angularDrag() const { return _angularDrag; }
  void setAngularDrag(float value);
  // Radians per second; faster spins are cut down to it.
  float maxAngularVelocity() const { return _maxAngularVelocity; }
  void setMaxAngularVelocity(float value);
  bool isKinematic() const { return _isKinematic; }
  void setIsKinematic(bool value);
  bool useGravity() const { return _useGravity; }
  void setUseGravity(bool value);
  int constraints() const { return _constraints; }
  void setConstraints(int bits);
  CollisionDetectionMode collisionDetectionMode() const { return _collisionDetection; }
  void setCollisionDetectionMode(CollisionDetectionMode mode);
  // How a dynamic body is drawn between physics steps (the step itself never reads it):
  // Interpolate between its last two steps by Time::fixedStepFraction, Extrapolate ahead of
  // its latest step along the last one, None at its latest step (a body whose children
  // already place themselves on every frame, such as a smoothed visual).
  RigidbodyInterpolation interpolation() const { return _interpolation; }
  void setInterpolation(RigidbodyInterpolation value) { _interpolation = value; }

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  // Radians per second about each world axis.
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& w);

  // The body's pose in the physics world (the transform's after a step).
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const { return position(); }

  void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vector3& force, const Vector3& position,
                          ForceMode mode = ForceMode::Force);
  // A push away from `position` that falls off linearly to zero at `radius` (measured to
  // the body's nearest collider point; radius 0 reaches everywhere). The push starts from
  // `upwardsModifier` below `position`, which lifts what it pushes.
  void addExplosionForce(float force, const Vector3& position, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  // For kinematic bodies: where the body goes in the next step (it pushes what is in the
  // way). A dynamic body is moved there at once.
  void movePosition(const Vector3& position);
  void moveRotation(const Quaternion& rotation);

  bool isSleeping() const;
  void wakeUp();
  void sleep();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::WorldImpl;
  void applyForce(const Vector3& force, const Vector3* at, ForceMode mode);

  detail::BodySlot* _slot = nullptr;
  uint64_t _serial;
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  float _maxAngularVelocity = 7.0f;
  bool _isKinematic = false;
  bool _useGravity = true;
  int _constraints = RigidbodyConstraints::None;
  CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation _interpolation = RigidbodyInterpolation::Interpolate;
  // Velocities set while the body is not in a world, handed over when it joins.
  Vector3 _pendingVelocity{0, 0, 0};
  Vector3 _pendingAngularVelocity{0, 0, 0};
  std::optional<Vector3> _movePosition;
  std::optional<Quaternion> _moveRotation;
};

}  // namespace engine
