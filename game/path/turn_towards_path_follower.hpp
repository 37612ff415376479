// SPDX-License-Identifier: MIT
// Turns an object about the vertical towards a PlayerPathFollower's path heading, with the
// same fall-off facing rule as the character's model.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/component_macro.hpp"
#include "game/path/player_path_follower.hpp"

namespace game {

class TurnTowardsPathFollower final : public engine::Component {
  HR_COMPONENT(TurnTowardsPathFollower)

 public:
  engine::Ref<PlayerPathFollower> controller;
  // Largest turn rate, degrees per second.
  float turnSpeed = 500.0f;

  float fallOffAngle() const { return _fallOffAngle; }
  void setFallOffAngle(float degrees) { _fallOffAngle = degrees; }
  float currentYRotation() const { return _currentYRotation; }

 protected:
  void start() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  float _fallOffAngle = 90.0f;
  float _currentYRotation = 0.0f;
  engine::Ref<engine::Transform> _transform;
  engine::Ref<engine::Transform> _parent;
};

}  // namespace game
