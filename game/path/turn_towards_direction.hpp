// SPDX-License-Identifier: MIT
// Turns the character's model about its parent's up axis towards the direction a
// DirectionProvider on the same object gives, slowing the turn as it closes in.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "game/path/direction_provider.hpp"

namespace game {

// One frame of the shared facing rule: turns `self` (by its local yaw, kept in
// `currentYRotation`, degrees) towards `direction` at up to `turnSpeed` degrees per second,
// the rate falling off linearly below `fallOffAngle` degrees and never overshooting. The up
// axis is the parent's (world up without a parent). A direction shorter than 0.001 once
// flattened leaves everything as it is. Returns whether it turned.
bool turnYawTowards(engine::Transform& self, const engine::Transform* parent,
                    const engine::Vector3& direction, float& currentYRotation, float turnSpeed,
                    float fallOffAngle, float deltaTime);

class TurnTowardsDirection final : public engine::Component {
  HR_COMPONENT(TurnTowardsDirection)

 public:
  // The provider's direction; zero without one.
  engine::Vector3 Direction() const;

  float turnSpeed() const { return _turnSpeed; }
  void setTurnSpeed(float degreesPerSecond) { _turnSpeed = degreesPerSecond; }
  float fallOffAngle() const { return _fallOffAngle; }
  void setFallOffAngle(float degrees) { _fallOffAngle = degrees; }
  float currentYRotation() const { return _currentYRotation; }
  DirectionProvider* directionProvider() const { return _directionProvider.get(); }

 protected:
  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  void initializeComponents();

  float _turnSpeed = 500.0f;
  float _fallOffAngle = 90.0f;
  float _currentYRotation = 0.0f;
  engine::Ref<DirectionProvider> _directionProvider;
};

}  // namespace game
