// SPDX-License-Identifier: MIT
// Smooths a visual object (a child of a physics body) towards where the body puts it, so
// that the body's fixed-rate steps do not show as judder at the frame rate. Switch it with
// setEnabled: while off, the object simply rides on its parent.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class PositionSmoothing final : public Component {
  HR_COMPONENT(PositionSmoothing)

 public:
  // Followed; the parent when none is set.
  Transform* target() const;
  void setTarget(Transform* target);
  // Rate of approach, per second: each frame closes 1 - e^(-speed × dt) of the gap; 0
  // freezes the object where it is.
  float smoothingSpeed() const { return _smoothingSpeed; }
  void setSmoothingSpeed(float value) { _smoothingSpeed = std::max(0.0f, value); }
  // Where the object sits relative to the target when it has caught up: the local
  // position it had when it was switched on.
  const Vector3& offset() const { return _offset; }
  void setOffset(const Vector3& offset) { _offset = offset; }
  // The point being approached.
  Vector3 targetPosition() const;

 protected:
  void onEnable() override;
  void lateUpdate() override;

 private:
  Ref<Transform> _target;
  float _smoothingSpeed = 20.0f;
  Vector3 _offset{0, 0, 0};
  Vector3 _smoothed{0, 0, 0};
};

}  // namespace engine
