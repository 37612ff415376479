// SPDX-License-Identifier: MIT
// One link of a swing chain: a body hinged to the link before it, carrying a hoop as its
// ring. It shows and hides its ring, breaks off with a push, and can fly back onto a
// character's stack as a hoop.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {
class HingeJoint;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Hoop;
class Player;
class SwingController;

class SwingJoint : public engine::Component {
  HR_COMPONENT(SwingJoint)

 public:
  game::Hoop* Hoop() const { return _hoop.get(); }
  engine::Color Color() const;
  engine::Rigidbody* Rigidbody() const { return _rigidbody.get(); }
  engine::HingeJoint* HingeJoint() const { return _hingeJoint.get(); }
  SwingController* Controller() const { return _swingController.get(); }
  bool IsFollowing() const { return _player.get() != nullptr; }

  void showVisualImmediately();
  // The ring grows in from nothing over `duration` seconds.
  void showVisual(float duration);
  void hideVisual();
  // Off the chain with a push, its ring solid: it tumbles away and goes with the ring.
  void disconnectJointWithForce();
  // Off the chain and flying to the character's waist, where its ring joins the stack.
  void disconnectJointAndFollow(Player* player);
  void assignController(SwingController* controller) { _swingController = controller; }

 protected:
  void awake() override;
  void update() override;

 private:
  void initializeComponents();
  void removeJoint();

  engine::Ref<game::Hoop> _hoop;
  float _detachScale = 1.0f;
  float _detachForceMin = 1.0f;
  float _detachForceMax = 1.0f;
  float _detachUpForceMin = 1.0f;
  float _detachUpForceMax = 1.0f;
  float _detachMaxAngle = 0.0f;       // degrees about world up
  float _followMovementSpeed = 1.0f;  // units per second
  float _followRotationSpeed = 1.0f;  // degrees per second
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::HingeJoint> _hingeJoint;
  engine::Ref<Player> _player;
  engine::Ref<engine::Transform> _follorTarget;
  engine::Ref<SwingController> _swingController;
  bool _hadHoop = false;
};

}  // namespace game
