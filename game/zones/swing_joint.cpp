// SPDX-License-Identifier: MIT
#include "game/zones/swing_joint.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "game/player/player_model.hpp"
#include "game/utility/utils.hpp"
#include "game/zones/swing_controller.hpp"

namespace game {

namespace {
// A ring this close to the waist joins the stack.
constexpr float kFollowArrivalDistance = 0.25f;
}  // namespace

void SwingJoint::reflect(engine::TypeBuilder<SwingJoint>& t) {
  t.field("_hoop", &SwingJoint::_hoop)
      .field("_detachScale", &SwingJoint::_detachScale)
      .field("_detachForceMin", &SwingJoint::_detachForceMin)
      .field("_detachForceMax", &SwingJoint::_detachForceMax)
      .field("_detachUpForceMin", &SwingJoint::_detachUpForceMin)
      .field("_detachUpForceMax", &SwingJoint::_detachUpForceMax)
      .field("_detachMaxAngle", &SwingJoint::_detachMaxAngle)
      .field("_followMovementSpeed", &SwingJoint::_followMovementSpeed)
      .field("_followRotationSpeed", &SwingJoint::_followRotationSpeed)
      .operation("showVisualImmediately", &SwingJoint::showVisualImmediately)
      .operation("hideVisual", &SwingJoint::hideVisual)
      .operation("disconnectJointWithForce", &SwingJoint::disconnectJointWithForce);
}

void SwingJoint::awake() { initializeComponents(); }

// _hadHoop remembers that the link started with a ring. update needs it to tell a ring that has
// since gone from a link that never had one, which must not be removed.
void SwingJoint::initializeComponents() {
  _rigidbody = getComponent<engine::Rigidbody>();
  _hingeJoint = getComponent<engine::HingeJoint>();
  _hadHoop = _hoop.get() != nullptr;
}

engine::Color SwingJoint::Color() const {
  const game::Hoop* hoop = _hoop.get();
  return hoop ? hoop->Color() : engine::Color(1, 1, 1, 1);
}

// Only the renderer is switched off. The body and hinge are untouched, so a link with a hidden
// ring still hangs in the chain.
void SwingJoint::hideVisual() {
  game::Hoop* hoop = _hoop.get();
  if (engine::MeshRenderer* mesh = hoop ? hoop->Mesh() : nullptr) mesh->setEnabled(false);
}

void SwingJoint::showVisualImmediately() {
  game::Hoop* hoop = _hoop.get();
  if (!hoop) return;
  if (engine::MeshRenderer* mesh = hoop->Mesh()) mesh->setEnabled(true);
  if (engine::Transform* visual = hoop->Visual()) {
    // A growth started by showVisual may still be running and would overwrite the full scale set
    // next.
    engine::Tweens::killTweensOf(visual);
    visual->setLocalScale({1, 1, 1});
  }
}

void SwingJoint::showVisual(float duration) {
  game::Hoop* hoop = _hoop.get();
  if (!hoop) return;
  if (engine::MeshRenderer* mesh = hoop->Mesh()) mesh->setEnabled(true);
  if (engine::Transform* visual = hoop->Visual()) {
    // Starting from zero gives the tween its whole range. OutBack swells slightly past full size
    // before it settles at 1.
    visual->setLocalScale({0, 0, 0});
    engine::Tweens::scaleTo(*visual, 1.0f, duration).setEase(engine::Ease::OutBack);
  }
}

// The hinge is destroyed at once, so it no longer holds the link when the callers go on to push or
// remove the body. Clearing the reference makes a second call harmless.
void SwingJoint::removeJoint() {
  if (engine::HingeJoint* joint = _hingeJoint.get()) engine::destroyImmediate(joint);
  _hingeJoint = nullptr;
}

void SwingJoint::disconnectJointWithForce() {
  removeJoint();
  game::Hoop* hoop = _hoop.get();
  if (hoop) hoop->activateCollider(true);
  const float forward = engine::Random::range(_detachForceMin, _detachForceMax);
  const float up = engine::Random::range(_detachUpForceMin, _detachUpForceMax);
  const float angle =
      engine::Random::range(0.0f, _detachMaxAngle) * static_cast<float>(Utils::randomSign());
  // The push is in world axes, whatever way the link hangs. Turning about world up changes only
  // the heading: forward 4 and up 3 give a strength of 5 at each angle, and a _detachMaxAngle of
  // 30 spreads the heading from -30 to 30 degrees.
  const engine::Vector3 impulse = engine::angleAxis(angle, engine::Vec3::up) *
                                  (engine::Vec3::forward * forward + engine::Vec3::up * up);
  if (engine::Rigidbody* body = _rigidbody.get()) {
    // A loose link must fall even where the chain held it still.
    body->setIsKinematic(false);
    body->setUseGravity(true);
    // Drops the speed gained while swinging, so the impulse alone decides how the link flies off.
    body->setVelocity({0, 0, 0});
    body->addForce(impulse, engine::ForceMode::Impulse);
    body->setInterpolation(engine::RigidbodyInterpolation::Interpolate);
  }
  // Multiplies the current scale, so a repeated call shrinks or grows the ring again: 0.8 twice
  // gives 0.64.
  if (hoop) hoop->transform().setLocalScale(hoop->transform().localScale() * _detachScale);
}

// Removes the hinge and then the body it acts on, so physics no longer moves the link and update
// can steer it by position. Setting _player is what starts the flight. Without a spine the link
// heads for the character's own transform.
void SwingJoint::disconnectJointAndFollow(Player* player) {
  if (!player) return;
  removeJoint();
  if (engine::Rigidbody* body = _rigidbody.get()) engine::destroyImmediate(body);
  _rigidbody = nullptr;
  _player = player;
  game::PlayerModel* model = player->PlayerModel();
  _follorTarget = model ? model->Spine() : nullptr;
  if (!_follorTarget) _follorTarget = &player->transform();
  transform().setRotation(engine::identityRotation());
  if (game::Hoop* hoop = _hoop.get()) {
    hoop->activateCollider(false);
    if (engine::Transform* visual = hoop->Visual()) {
      visual->setLocalPositionAndRotation({0, 0, 0}, engine::identityRotation());
    }
  }
}

void SwingJoint::update() {
  if (_hadHoop && !_hoop) {
    // The ring has gone (a broken-off ring is removed after its lifetime): nothing is left
    // to see or to collide, so the bare body goes too instead of falling for ever.
    engine::destroy(&gameObject());
    // Keeps a further update from asking for the same removal again.
    _hadHoop = false;
    return;
  }
  Player* player = _player.get();
  if (!player) return;
  engine::Transform* target = _follorTarget.get();
  if (!target) target = &player->transform();
  const engine::Vector3 destination = target->position();
  // The destination is read anew each frame, so the link chases a moving character and has to be
  // faster than it to arrive. Arrival is noticed on the following update: at speed 10 and a frame
  // of 0.02 seconds, a link 0.4 away from a still target moves to 0.2 and joins one frame later.
  if (glm::distance(transform().position(), destination) > kFollowArrivalDistance) {
    const float dt = engine::Time::deltaTime();
    transform().setPosition(
        engine::moveTowards(transform().position(), destination, _followMovementSpeed * dt));
    if (game::Hoop* hoop = _hoop.get()) {
      if (engine::Transform* visual = hoop->Visual()) {
        visual->rotate(engine::Vec3::right, _followRotationSpeed * dt, engine::Space::Self);
      }
    }
    return;
  }
  game::Hoop* hoop = _hoop.get();
  if (HoopsController* hoops = player->HoopsController(); hoops && hoop) {
    hoops->addHoop(hoop);
    _hadHoop = false;  // handed on: the stack owns it now
  }
  // With no player set, another update stops early and cannot add the ring to the stack twice.
  _player = nullptr;
  engine::destroy(&gameObject());
}

}  // namespace game
