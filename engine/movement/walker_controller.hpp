// SPDX-License-Identifier: MIT
// Moves a character's rigid body every physics step from an input source.
//
// The ground velocity is (right × horizontal input + forward × vertical input) × movement
// speed, with the inputs as the source gives them (not normalised: inputs (1, 1) move at
// √2 × speed). The axes are the walker object's own forward and right, or, with a camera
// transform set, the camera's, in both cases flattened onto the horizontal plane and
// normalised. On the ground the velocity follows the slope under the body (its horizontal
// part stays exactly the ground velocity); in the air the walker applies its own gravity,
// unless the body's own gravity is on, in which case the physics world does.
//
// Ground check: rays cast down from groundCheckHeight() above the body's position to
// groundCheckDistance() below it, through the groundLayers() mask, ignoring the body's own
// colliders. The body's position is taken to be its feet. With a groundCheckRadius() above
// zero four more rays around the centre catch edges.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/movement/walker_input_source.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

class Transform;

// Scene fields: "_rigidbody", "_inputSource", "_cameraTransform", "_movementSpeed",
// "_jumpSpeed", "_gravity", "_maxFallSpeed", "_airControl", "_groundLayers" (layer names),
// "_groundCheckHeight", "_groundCheckDistance", "_groundCheckRadius".
class WalkerController final : public Component {
  HR_COMPONENT(WalkerController)

 public:
  // Raised on the step the walker touches ground after being in the air, with the body's
  // velocity as it came down.
  Event<Vector3> OnLand;
  // Raised on the step a jump leaves the ground, with the velocity it leaves with.
  Event<Vector3> OnJump;

  // The body moved (this object's Rigidbody unless set).
  Rigidbody* rigidbody() const;
  void setRigidbody(Rigidbody* body) { _rigidbody = body; }
  // The source of input (this object's, or the first in its children, unless set).
  WalkerInputSource* inputSource() const { return _inputSource.get(); }
  void setInputSource(WalkerInputSource* source) { _inputSource = source; }
  // When set, movement is relative to this camera's flattened axes.
  Transform* cameraTransform() const { return _cameraTransform.get(); }
  void setCameraTransform(Transform* camera) { _cameraTransform = camera; }

  // World units per second at an input of 1.
  float movementSpeed() const { return _movementSpeed; }
  void setMovementSpeed(float speed) { _movementSpeed = speed; }
  // Upward speed a jump starts with.
  float jumpSpeed() const { return _jumpSpeed; }
  void setJumpSpeed(float speed) { _jumpSpeed = speed; }
  // Downward acceleration in the air, m/s² (used while the body's own gravity is off).
  float gravity() const { return _gravity; }
  void setGravity(float value) { _gravity = value; }
  float maxFallSpeed() const { return _maxFallSpeed; }
  void setMaxFallSpeed(float value) { _maxFallSpeed = std::max(0.0f, value); }
  // How much of the ground velocity the input reaches in the air each step (1 = all).
  float airControl() const { return _airControl; }
  void setAirControl(float value) { _airControl = clamp01(value); }

  LayerMask groundLayers() const { return LayerMask(_groundLayers); }
  void setGroundLayers(LayerMask mask) { _groundLayers = mask.value; }
  float groundCheckHeight() const { return _groundCheckHeight; }
  void setGroundCheckHeight(float value) { _groundCheckHeight = std::max(0.0f, value); }
  float groundCheckDistance() const { return _groundCheckDistance; }
  void setGroundCheckDistance(float value) { _groundCheckDistance = std::max(0.0f, value); }
  float groundCheckRadius() const { return _groundCheckRadius; }
  void setGroundCheckRadius(float value) { _groundCheckRadius = std::max(0.0f, value); }

  // Whether the last physics step found ground under the body (false after a jump until
  // the walker comes down again).
  bool isGrounded() const { return _grounded; }
  // Normal of the ground under the body at the last step (up while in the air).
  const Vector3& groundNormal() const { return _groundNormal; }
  // The body's current velocity (the walker's own last velocity when it has no body).
  Vector3 velocity() const;
  float horizontalSpeed() const;
  // Signed: positive going up.
  float verticalSpeed() const;
  // The ground velocity the inputs asked for at the last step.
  const Vector3& desiredVelocity() const { return _desiredVelocity; }
  // The horizontal unit axes the inputs are read along: the camera's when one is set, else
  // this object's own (so a walker placed turned reads its inputs turned).
  void movementAxes(Vector3& forward, Vector3& right) const;

 protected:
  void awake() override;
  void onEnable() override;
  void start() override;
  void fixedUpdate() override;

 private:
  struct GroundHit {
    bool hit = false;
    float distance = 0.0f;  // from the ray origin
    Vector3 normal{0, 1, 0};
  };
  GroundHit checkGround(const Vector3& feet, const Vector3& forward, const Vector3& right) const;

  Ref<Rigidbody> _rigidbody;
  Ref<WalkerInputSource> _inputSource;
  Ref<Transform> _cameraTransform;
  float _movementSpeed = 5.0f;
  float _jumpSpeed = 5.0f;
  float _gravity = 9.81f;
  float _maxFallSpeed = 50.0f;
  float _airControl = 1.0f;
  uint32_t _groundLayers = Physics::kDefaultRaycastLayers;
  // The ground rays' hits, kept so that the check allocates nothing each step.
  mutable std::vector<RaycastHit> _groundHits;
  float _groundCheckHeight = 0.5f;
  float _groundCheckDistance = 0.1f;
  float _groundCheckRadius = 0.0f;

  bool _grounded = false;
  // False until the first check after switching on, which sets the state without a landing.
  bool _groundKnown = false;
  // Set by a jump: the ground is not looked for again until the walker starts to fall.
  bool _rising = false;
  bool _warnedNoBody = false;
  Vector3 _groundNormal{0, 1, 0};
  Vector3 _velocity{0, 0, 0};
  Vector3 _desiredVelocity{0, 0, 0};
};

}  // namespace engine
