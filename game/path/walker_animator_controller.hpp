// SPDX-License-Identifier: MIT
// Feeds a walker's speeds and grounded state to the character's animator every frame, the
// horizontal speed smoothed so that the run blend does not flicker.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/movement/walker_controller.hpp"

namespace game {

class WalkerAnimatorController final : public engine::Component {
  HR_COMPONENT(WalkerAnimatorController)

 public:
  engine::Animator* Animator() const { return _animator.get(); }
  // Points the feed at another animator (the skin model's, once it is put on).
  void manualInitialization(engine::Animator* animator) { _animator = animator; }

  engine::WalkerController* controller() const { return _controller.get(); }
  void setController(engine::WalkerController* controller) { _controller = controller; }
  float smoothingFactor() const { return _smoothingFactor; }
  void setSmoothingFactor(float factor) { _smoothingFactor = factor; }
  const engine::Vector3& cachedMovementVelocity() const { return _cachedMovementVelocity; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void initializeComponents();
  // The controller has no landing or jump states yet; the subscriptions are where they go.
  void onLand(const engine::Vector3&) {}
  void onJump(const engine::Vector3&) {}

  engine::Ref<engine::WalkerController> _controller;
  float _smoothingFactor = 0.8f;
  engine::Vector3 _cachedMovementVelocity{0, 0, 0};
  engine::Ref<engine::Animator> _animator;
  engine::ScopedConnection _landConnection;
  engine::ScopedConnection _jumpConnection;
};

}  // namespace game
