// SPDX-License-Identifier: MIT
// Position smoothing towards a body's pose.
#include "engine/movement/position_smoothing.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

Transform* PositionSmoothing::target() const {
  return _target ? _target.get() : transform().parent();
}

void PositionSmoothing::setTarget(Transform* target) {
  _target = target;
  if (isActiveAndEnabled()) _smoothed = transform().position();
}

Vector3 PositionSmoothing::targetPosition() const {
  Transform* t = target();
  return t ? t->transformPoint(_offset) : _offset;
}

void PositionSmoothing::onEnable() {
  // Start from where the object is: switching on must not make it jump.
  Transform* t = target();
  Vector3 world = transform().position();
  _offset = t ? t->inverseTransformPoint(world) : world;
  _smoothed = world;
}

void PositionSmoothing::lateUpdate() {
  float dt = Time::deltaTime();
  float follow = 1.0f - std::exp(-_smoothingSpeed * dt);
  _smoothed = glm::mix(_smoothed, targetPosition(), follow);
  transform().setPosition(_smoothed);
}

}  // namespace engine
