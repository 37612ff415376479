// SPDX-License-Identifier: MIT
// Walker controller: input to velocity, ground check, gravity, jump and land.
#include "engine/movement/walker_controller.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/movement/walker_input_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

// Drives the character's body in fixed steps. Each step reads the input source, turns it into a
// desired horizontal velocity along the flattened axes, checks for ground, picks a vertical speed
// for jumping, walking or falling, and hands the sum to the Rigidbody. The state carried between
// steps is small: whether ground was found, whether a jump is still rising, and whether the ground
// state is known at all. Events are raised last, after that state and the body's velocity are up
// to date.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// A horizontal unit axis from `axis`, or from `fallback` when `axis` is (nearly) vertical.
Vector3 flatten(const Vector3& axis, const Vector3& fallback) {
  Vector3 flat = projectOnPlane(axis, Vec3::up);
  if (glm::length(flat) > 1e-4f) return glm::normalize(flat);
  // If the fallback is vertical as well, world forward is used, so callers get a usable axis in
  // any case.
  return normalizeSafe(projectOnPlane(fallback, Vec3::up), Vec3::forward);
}

}  // namespace

Rigidbody* WalkerController::rigidbody() const { return _rigidbody.get(); }

void WalkerController::awake() {
  if (!_rigidbody) _rigidbody = getComponent<Rigidbody>();
  if (!_inputSource) _inputSource = getComponentInChildren<WalkerInputSource>(true);
}

void WalkerController::onEnable() { _groundKnown = false; }

// Looks again only for what awake left unset, so a reference already assigned is kept.
void WalkerController::start() {
  if (!_rigidbody) _rigidbody = getComponent<Rigidbody>();
  if (!_inputSource) _inputSource = getComponentInChildren<WalkerInputSource>(true);
}

Vector3 WalkerController::velocity() const {
  if (Rigidbody* body = _rigidbody.get()) return body->velocity();
  return _velocity;
}

float WalkerController::horizontalSpeed() const {
  return glm::length(projectOnPlane(velocity(), Vec3::up));
}

float WalkerController::verticalSpeed() const { return glm::dot(velocity(), Vec3::up); }

void WalkerController::movementAxes(Vector3& forward, Vector3& right) const {
  const Transform& basis = _cameraTransform ? *_cameraTransform : transform();
  // A camera looking straight down has no horizontal forward; its up then points ahead.
  forward = flatten(basis.forward(), basis.up());
  // Needs the finished forward: if the basis is rolled until its right is vertical, the axis
  // perpendicular to forward replaces it.
  right = flatten(basis.right(), glm::cross(Vec3::up, forward));
}

WalkerController::GroundHit WalkerController::checkGround(const Vector3& feet,
                                                          const Vector3& forward,
                                                          const Vector3& right) const {
  GroundHit best;
  const Rigidbody* own = _rigidbody.get();
  // The ray starts above the feet so that it does not begin inside the floor. With the defaults it
  // is 0.5 + 0.1 = 0.6 long and ends 0.1 below the feet.
  const float length = _groundCheckHeight + _groundCheckDistance;
  Vector3 offsets[5] = {Vec3::zero, forward, -forward, right, -right};
  int rays = _groundCheckRadius > 0.0f ? 5 : 1;
  for (int i = 0; i < rays; ++i) {
    Vector3 origin = feet + Vec3::up * _groundCheckHeight + offsets[i] * _groundCheckRadius;
    Physics::raycastAll(_groundHits, origin, Vec3::down, length, _groundLayers);
    for (const RaycastHit& hit : _groundHits) {
      // The rays start within the character's own space, so its colliders can be the nearest hits;
      // they are skipped and the next hit is tried.
      bool mine = own && (hit.rigidbody == own ||
                          (hit.collider && hit.collider->attachedRigidbody() == own));
      if (mine) continue;
      // The nearest ground over the rays wins, so at a ledge one outer ray is enough to stay
      // grounded.
      if (!best.hit || hit.distance < best.distance) {
        best.hit = true;
        best.distance = hit.distance;
        best.normal = normalizeSafe(hit.normal, Vec3::up);
      }
      break;  // nearest first: the rest of this ray's hits are further
    }
  }
  return best;
}

void WalkerController::fixedUpdate() {
  Rigidbody* body = _rigidbody.get();
  if (!body) {
    if (!_warnedNoBody) {
      Log::warn("WalkerController on '{}': no Rigidbody to move", gameObject().name());
      _warnedNoBody = true;
    }
    return;
  }
  // A kinematic body is moved by someone else (a zone, a cut-scene); leave it be.
  if (body->isKinematic()) return;
  const float dt = Time::fixedDeltaTime();
  // Written negated so that NaN is refused too; dt is a divisor further down.
  if (!(dt > 0.0f)) return;

  float h = 0.0f, v = 0.0f;
  bool jump = false;
  if (WalkerInputSource* source = _inputSource.get()) {
    // A NaN or infinite input would otherwise end up in the body's velocity.
    h = finiteOr0(source->GetHorizontalMovementInput());
    v = finiteOr0(source->GetVerticalMovementInput());
    jump = source->IsJumpKeyPressed();
  }
  Vector3 forward, right;
  movementAxes(forward, right);
  _desiredVelocity = (right * h + forward * v) * _movementSpeed;

  const Vector3 current = body->velocity();
  float vertical = glm::dot(current, Vec3::up);
  const Vector3 horizontal = current - Vec3::up * vertical;
  // Ends the jump's rise once the body stops going up, whether through gravity or a ceiling.
  if (_rising && vertical <= 0.0f) _rising = false;

  // Just after take-off the feet are still within reach of the rays; a hit there would ground the
  // walker and overwrite its jump speed.
  GroundHit ground = _rising ? GroundHit{} : checkGround(body->position(), forward, right);
  // On the first step after enabling, the previous state is taken from this check, so a walker
  // that starts on the ground raises no OnLand.
  const bool wasGrounded = _groundKnown ? _grounded : ground.hit;
  _groundKnown = true;
  _grounded = ground.hit;
  _groundNormal = ground.hit ? ground.normal : Vec3::up;

  // The blend is applied per step: at 0.5 half of the remaining difference goes each step, at 0
  // the horizontal velocity is kept.
  Vector3 planar =
      _grounded ? _desiredVelocity : glm::mix(horizontal, _desiredVelocity, _airControl);
  bool jumped = false;
  if (_grounded && jump) {
    vertical = _jumpSpeed;
    _grounded = false;
    _rising = true;
    jumped = true;
  } else if (_grounded) {
    // Along the ground: the vertical part that keeps the velocity in the ground's plane,
    // plus whatever closes a gap under the feet within this step.
    float ny = glm::dot(_groundNormal, Vec3::up);
    // On a 45 degree rise, moving at 5 gives 5 upwards. The limit on ny avoids dividing by almost
    // zero on a near-vertical face.
    float slope = ny > 0.05f ? -glm::dot(planar, _groundNormal) / ny : 0.0f;
    float gap = ground.distance - _groundCheckHeight;
    // A hit at 0.55 with a check height of 0.5 leaves a gap of 0.05; at dt = 0.02 that adds 2.5
    // downwards. Feet below the surface give a negative gap, which is dropped.
    vertical = slope - std::max(0.0f, gap) / dt;
  } else if (!body->useGravity()) {
    vertical = std::max(vertical - _gravity * dt, -_maxFallSpeed);
  }
  _velocity = planar + Vec3::up * vertical;
  body->setVelocity(_velocity);

  // A step that touches down and jumps at once raises OnJump alone. OnLand passes the velocity
  // read before this step replaced it, so the impact speed is still in it.
  if (jumped) {
    OnJump.raise(_velocity);
  } else if (_grounded && !wasGrounded) {
    OnLand.raise(current);
  }
}

}  // namespace engine
