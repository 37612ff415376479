// SPDX-License-Identifier: MIT
// Turns its object about one of its own axes at a steady rate (a fan, a turntable, a
// spinning arm). A kinematic body on the object follows the turned transform, so a
// spinning collider pushes what it meets. Switch it with setEnabled.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Spinner final : public Component {
  HR_COMPONENT(Spinner)

 public:
  // In the object's local axes; a zero axis turns nothing.
  const Vector3& axis() const { return _axis; }
  void setAxis(const Vector3& axis) { _axis = axis; }
  // Degrees per second of game time; negative turns the other way.
  float speed() const { return _speed; }
  void setSpeed(float degreesPerSecond) { _speed = degreesPerSecond; }

 protected:
  void update() override;

 private:
  Vector3 _axis{0, 1, 0};
  float _speed = 90.0f;
};

}  // namespace engine
