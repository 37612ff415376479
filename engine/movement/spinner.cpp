// SPDX-License-Identifier: MIT
#include "engine/movement/spinner.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

void Spinner::reflect(TypeBuilder<Spinner>& t) {
  t.field("_axis", &Spinner::_axis)
      .field("_speed", &Spinner::_speed)
      .field("_ignoreTimeScale", &Spinner::_ignoreTimeScale);
}

void Spinner::update() {
  const float length = glm::length(_axis);
  if (length < 1e-6f || _speed == 0.0f) return;
  const float dt = _ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Turned from the local rotation, not accumulated as an angle: no float drift to wrap.
  Transform& t = transform();
  t.setLocalRotation(glm::normalize(t.localRotation() * angleAxis(_speed * dt, _axis / length)));
}

}  // namespace engine
