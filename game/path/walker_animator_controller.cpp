// SPDX-License-Identifier: MIT
// The walker-to-animator parameter feed.
#include "game/path/walker_animator_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

using engine::Vector3;

void WalkerAnimatorController::reflect(engine::TypeBuilder<WalkerAnimatorController>& t) {
  t.field("_controller", &WalkerAnimatorController::_controller)
      .field("_smoothingFactor", &WalkerAnimatorController::_smoothingFactor)
      .field("_cachedMovementVelocity", &WalkerAnimatorController::_cachedMovementVelocity);
}

void WalkerAnimatorController::awake() { initializeComponents(); }

namespace {
// The first animator on this object or below it in an object that is active in its own
// right. Asked at creation, when a tree that is being switched on has not yet switched on
// the children: their flags, not their state in the hierarchy, say what will be active.
engine::Animator* firstAnimatorBelow(engine::GameObject& object) {
  if (!object.activeSelf()) return nullptr;
  if (auto* animator = object.getComponent<engine::Animator>()) return animator;
  const engine::Transform& t = object.transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    if (auto* animator = firstAnimatorBelow(t.getChild(i)->gameObject())) return animator;
  }
  return nullptr;
}
}  // namespace

void WalkerAnimatorController::initializeComponents() {
  _animator = firstAnimatorBelow(gameObject());
}

void WalkerAnimatorController::onEnable() {
  engine::WalkerController* walker = _controller.get();
  if (!walker) return;
  _landConnection = walker->OnLand.connect([this](Vector3 v) { onLand(v); });
  _jumpConnection = walker->OnJump.connect([this](Vector3 v) { onJump(v); });
}

void WalkerAnimatorController::onDisable() {
  _landConnection.reset();
  _jumpConnection.reset();
}

void WalkerAnimatorController::update() {
  engine::WalkerController* walker = _controller.get();
  if (!walker || !walker->enabled()) return;

  const Vector3 velocity = walker->velocity();
  const Vector3 up = engine::normalizeSafe(transform().up(), engine::Vec3::up);
  const Vector3 horizontal = velocity - up * glm::dot(velocity, up);
  const Vector3 vertical = velocity - horizontal;
  _cachedMovementVelocity =
      engine::lerp(_cachedMovementVelocity, horizontal, engine::clamp01(_smoothingFactor));

  engine::Animator* animator = _animator.get();
  if (!animator) return;
  // Signed: positive while rising along this object's up.
  const float verticalSpeed = glm::length(vertical) * glm::dot(engine::normalizeSafe(vertical), up);
  animator->setFloat("VerticalSpeed", verticalSpeed);
  animator->setFloat("HorizontalSpeed", glm::length(_cachedMovementVelocity));
  animator->setBool("IsGrounded", walker->isGrounded());
}

}  // namespace game
