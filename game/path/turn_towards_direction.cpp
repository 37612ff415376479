// SPDX-License-Identifier: MIT
// The facing rule and the component that applies it to a provider's direction.
#include "game/path/turn_towards_direction.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

using engine::Vector3;

bool turnYawTowards(engine::Transform& self, const engine::Transform* parent,
                    const Vector3& direction, float& currentYRotation, float turnSpeed,
                    float fallOffAngle, float deltaTime) {
  const Vector3 up = parent ? parent->up() : engine::Vec3::up;
  Vector3 flat = engine::projectOnPlane(direction, up);
  if (glm::length(flat) < 0.001f) return false;
  flat = glm::normalize(flat);

  // An angle of exactly 180 counts as positive, so a direction straight behind turns one
  // consistent way instead of hesitating.
  const float angle = engine::signedAngle(self.forward(), flat, up);
  const float sign = angle < 0.0f ? -1.0f : 1.0f;
  // A fall-off angle of 0 (or less) means the full rate at any angle but 0 itself, which
  // would otherwise overshoot back and forth.
  const float falloff =
      fallOffAngle > 0.0f
          ? engine::clamp01(engine::inverseLerp(0.0f, fallOffAngle, std::fabs(angle)))
          : (angle != 0.0f ? 1.0f : 0.0f);
  float step = falloff * sign * turnSpeed * deltaTime;
  if (angle < 0.0f && step < angle) step = angle;
  if (angle > 0.0f && step > angle) step = angle;

  // Wrapping by one turn at a time keeps the yaw small without a visible jump.
  currentYRotation += step;
  if (currentYRotation > 360.0f) {
    currentYRotation -= 360.0f;
  } else if (currentYRotation < -360.0f) {
    currentYRotation += 360.0f;
  }
  self.setLocalRotation(engine::euler(0.0f, currentYRotation, 0.0f));
  return true;
}

void TurnTowardsDirection::reflect(engine::TypeBuilder<TurnTowardsDirection>& t) {
  t.field("_turnSpeed", &TurnTowardsDirection::_turnSpeed)
      .field("_fallOffAngle", &TurnTowardsDirection::_fallOffAngle);
}

Vector3 TurnTowardsDirection::Direction() const {
  const DirectionProvider* provider = _directionProvider.get();
  return provider ? provider->Direction() : engine::Vec3::zero;
}

void TurnTowardsDirection::awake() { initializeComponents(); }

void TurnTowardsDirection::initializeComponents() {
  _directionProvider = getComponent<DirectionProvider>();
  if (!_directionProvider) {
    engine::Log::error("Can't find DirectionProvider,Add to current gameObject (on \"{0}\")",
                       gameObject().name());
  }
}

void TurnTowardsDirection::onEnable() { _currentYRotation = transform().localEulerAngles().y; }

void TurnTowardsDirection::lateUpdate() {
  if (!_directionProvider) return;
  turnYawTowards(transform(), transform().parent(), _directionProvider->Direction(),
                 _currentYRotation, _turnSpeed, _fallOffAngle, engine::Time::deltaTime());
}

}  // namespace game
