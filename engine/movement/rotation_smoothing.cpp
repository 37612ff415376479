// SPDX-License-Identifier: MIT
// Rotation smoothing towards a target's rotation.
#include "engine/movement/rotation_smoothing.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

// Keeps its own world rotation in _smoothed, moves it part of the way to targetRotation in each
// lateUpdate and writes it back over whatever turn the parent passed on.
Transform* RotationSmoothing::target() const {
  return _target ? _target.get() : transform().parent();
}

void RotationSmoothing::setTarget(Transform* target) {
  _target = target;
  // Restarting from the present pose keeps a change of target from causing a jump.
  if (isActiveAndEnabled()) _smoothed = transform().rotation();
}

Quaternion RotationSmoothing::targetRotation() const {
  Transform* t = target();
  return (t ? t->rotation() : identityRotation()) * _rotationOffset;
}

void RotationSmoothing::onEnable() { _smoothed = transform().rotation(); }

void RotationSmoothing::lateUpdate() {
  float dt = Time::deltaTime();
  // The exponential makes the approach independent of frame rate: at speed 10, one step of 0.1 s
  // closes 63% of the angle, and so do two of 0.05 s towards a still target.
  float follow = 1.0f - std::exp(-_smoothingSpeed * dt);
  _smoothed = glm::normalize(slerp(_smoothed, targetRotation(), follow));
  transform().setRotation(_smoothed);
}

}  // namespace engine
