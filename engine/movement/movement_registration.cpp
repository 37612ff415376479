// SPDX-License-Identifier: MIT
// Registration of the walker, its input-source base and the smoothing and facing components.
#include "engine/movement/movement_registration.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/movement/position_smoothing.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/spinner.hpp"
#include "engine/movement/turn_toward_velocity.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/movement/walker_input_source.hpp"

namespace engine {

// Binds text names to the private fields of the movement components and registers the types with
// the data layer. The reflect functions are members of the classes they describe, which is what
// lets them take pointers to private fields. WalkerInputSource adds no fields but is registered as
// a type along with the rest.
void WalkerInputSource::reflect(TypeBuilder<WalkerInputSource>&) {}

void WalkerController::reflect(TypeBuilder<WalkerController>& t) {
  // The strings, not the C++ member names, identify the fields in the data layer, so a member can
  // be renamed freely while its string stays the same. _groundLayers goes through layerMask
  // instead of the plain field call.
  t.field("_rigidbody", &WalkerController::_rigidbody)
      .field("_inputSource", &WalkerController::_inputSource)
      .field("_cameraTransform", &WalkerController::_cameraTransform)
      .field("_movementSpeed", &WalkerController::_movementSpeed)
      .field("_jumpSpeed", &WalkerController::_jumpSpeed)
      .field("_gravity", &WalkerController::_gravity)
      .field("_maxFallSpeed", &WalkerController::_maxFallSpeed)
      .field("_airControl", &WalkerController::_airControl)
      .layerMask("_groundLayers", &WalkerController::_groundLayers)
      .field("_groundCheckHeight", &WalkerController::_groundCheckHeight)
      .field("_groundCheckDistance", &WalkerController::_groundCheckDistance)
      .field("_groundCheckRadius", &WalkerController::_groundCheckRadius);
}

void PositionSmoothing::reflect(TypeBuilder<PositionSmoothing>& t) {
  // _offset and _smoothed are left out because onEnable works both out from where the object
  // stands.
  t.field("_target", &PositionSmoothing::_target)
      .field("_smoothingSpeed", &PositionSmoothing::_smoothingSpeed);
}

void RotationSmoothing::reflect(TypeBuilder<RotationSmoothing>& t) {
  // _rotationOffset is listed because, unlike the offset in PositionSmoothing, onEnable does not
  // derive it; _smoothed is still taken from the current pose.
  t.field("_target", &RotationSmoothing::_target)
      .field("_smoothingSpeed", &RotationSmoothing::_smoothingSpeed)
      .field("_rotationOffset", &RotationSmoothing::_rotationOffset);
}

void TurnTowardVelocity::reflect(TypeBuilder<TurnTowardVelocity>& t) {
  t.field("_controller", &TurnTowardVelocity::_controller)
      .field("_turnSpeed", &TurnTowardVelocity::_turnSpeed)
      .field("_velocityThreshold", &TurnTowardVelocity::_velocityThreshold);
}

// Describing fields in reflect does not register a type by itself; a new movement component also
// needs its line here.
void registerMovementTypes() {
  registerComponent<WalkerInputSource>();
  registerComponent<WalkerController>();
  registerComponent<PositionSmoothing>();
  registerComponent<RotationSmoothing>();
  registerComponent<TurnTowardVelocity>();
  registerComponent<Spinner>();
}

}  // namespace engine
