// SPDX-License-Identifier: MIT
#include "engine/physics/spinner.hpp"

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

void Spinner::update() {
  const float length = glm::length(_axis);
  if (length < 1e-6f || _speed == 0.0f) return;
  Transform& t = transform();
  // Applied on the right: about the object's own axis, whatever its parent does.
  t.setLocalRotation(
      glm::normalize(t.localRotation() * angleAxis(_speed * Time::deltaTime(), _axis / length)));
}

}  // namespace engine
