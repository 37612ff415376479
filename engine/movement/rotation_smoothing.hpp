// SPDX-License-Identifier: MIT
// Eases an object's turning: its world rotation approaches a target's rotation (or its
// parent's) instead of snapping to it, so that a model under a body that turns sharply
// turns smoothly. Switch it with setEnabled: while off, the object keeps its local
// rotation and turns with its parent.
#pragma once

#include "engine/core/component.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class RotationSmoothing final : public Component {
  HR_COMPONENT(RotationSmoothing)

 public:
  // Followed; the parent when none is set.
  Transform* target() const;
  void setTarget(Transform* target);
  // Rate of approach, per second: each frame closes 1 - e^(-speed × dt) of the angle.
  float smoothingSpeed() const { return _smoothingSpeed; }
  void setSmoothingSpeed(float value) { _smoothingSpeed = std::max(0.0f, value); }
  // Applied after the target's rotation (identity: line up with the target).
  const Quaternion& rotationOffset() const { return _rotationOffset; }
  void setRotationOffset(const Quaternion& q) { _rotationOffset = glm::normalize(q); }
  Quaternion targetRotation() const;

 protected:
  void onEnable() override;
  void lateUpdate() override;

 private:
  Ref<Transform> _target;
  float _smoothingSpeed = 10.0f;
  Quaternion _rotationOffset{1, 0, 0, 0};
  Quaternion _smoothed{1, 0, 0, 0};
};

}  // namespace engine
