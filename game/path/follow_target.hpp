// SPDX-License-Identifier: MIT
// Keeps an object (a blob shadow, a marker) at its own height under or beside another
// object, following only the target's horizontal position.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace game {

class FollowTarget final : public engine::Component {
  HR_COMPONENT(FollowTarget)

 public:
  engine::Transform* target() const { return _target.get(); }
  void setTarget(engine::Transform* target) { _target = target; }
  float yOffset() const { return _yOffset; }
  // Horizontal (y is 0): where this object stands relative to the target.
  const engine::Vector3& offset() const { return _offset; }

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  void initializeComponents();

  engine::Ref<engine::Transform> _target;
  float _yOffset = 0.0f;
  engine::Vector3 _offset{0, 0, 0};
  bool _warnedNoTarget = false;
};

}  // namespace game
