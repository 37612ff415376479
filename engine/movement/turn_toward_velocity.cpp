// SPDX-License-Identifier: MIT
// Facing the walker's horizontal velocity.
#include "engine/movement/turn_toward_velocity.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/movement/walker_controller.hpp"

namespace engine {

void TurnTowardVelocity::awake() {
  if (!_controller) _controller = getComponentInParent<WalkerController>(true);
}

void TurnTowardVelocity::lateUpdate() {
  if (!_controller) _controller = getComponentInParent<WalkerController>(true);
  WalkerController* walker = _controller.get();
  if (!walker) return;
  Vector3 flat = projectOnPlane(walker->velocity(), Vec3::up);
  float speed = glm::length(flat);
  if (speed < _velocityThreshold || speed < 1e-6f) return;
  // Only the heading changes: the target keeps the object upright.
  Quaternion goal = lookRotation(flat / speed, Vec3::up);
  transform().setRotation(
      rotateTowards(transform().rotation(), goal, _turnSpeed * Time::deltaTime()));
}

}  // namespace engine
