// SPDX-License-Identifier: MIT
// The virtual camera's stages: body (follow with offset and damping), aim (look-at with
// damping), noise, and the extensions between them.
#include "engine/render/virtual_camera.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

std::vector<VirtualCamera*>& enabledCameras() {
  static std::vector<VirtualCamera*> v;
  return v;
}

uint64_t& activationCounter() {
  static uint64_t n = 0;
  return n;
}

// The share of a gap closed in `dt` when `damping` seconds close 99 % of it, the same at
// any frame rate.
float dampFactor(float damping, float dt) {
  if (damping <= 0.0f) return 1.0f;
  if (dt <= 0.0f) return 0.0f;
  constexpr float kLn100 = 4.605170186f;
  return 1.0f - std::exp(-kLn100 * dt / damping);
}

}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::allEnabled() { return enabledCameras(); }

void VirtualCamera::onEnable() {
  _activationSequence = ++activationCounter();
  _previousValid = false;
  enabledCameras().push_back(this);
}

void VirtualCamera::onDisable() {
  auto& list = enabledCameras();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == this) {
      list.erase(it);
      break;
    }
  }
}

Quaternion VirtualCamera::bindingFrame(const Transform& target) const {
  switch (_binding) {
    case FollowBinding::World:
      return identityRotation();
    case FollowBinding::LockToTarget:
      return target.rotation();
    case FollowBinding::LockToTargetYaw: {
      Vector3 f = projectOnPlane(target.forward(), Vec3::up);
      // Looking straight up or down the yaw is undefined; fall back on the target's up.
      if (sqrMagnitude(f) < 1e-8f) f = projectOnPlane(target.up(), Vec3::up);
      if (sqrMagnitude(f) < 1e-8f) return identityRotation();
      return lookRotation(glm::normalize(f), Vec3::up);
    }
  }
  return identityRotation();
}

Vector3 VirtualCamera::bodyStage(float dt) {
  const Transform* target = _follow.get();
  if (!target) return transform().position();
  Quaternion frame = bindingFrame(*target);
  Vector3 desired = target->position() + frame * _followOffset;
  if (!_previousValid) return desired;
  // Damping works per axis of the binding frame, so a runner's camera can trail along the
  // track while it stays rigid sideways.
  Vector3 local = glm::inverse(frame) * (desired - _previousBody);
  for (int axis = 0; axis < 3; ++axis) local[axis] *= dampFactor(_positionDamping[axis], dt);
  return _previousBody + frame * local;
}

Quaternion VirtualCamera::aimStage(const Vector3& position, float dt) {
  const Transform* target = _lookAt.get();
  if (!target) return _state.rotation;
  Vector3 point = target->position() + _lookAtOffset;
  _state.lookAtPoint = point;
  Vector3 dir = point - position;
  if (sqrMagnitude(dir) < 1e-10f) return _previousValid ? _previousAim : _state.rotation;
  dir = glm::normalize(dir);
  // Straight up or down, world up gives no roll; keep the camera's own up instead.
  Vector3 up = std::fabs(glm::dot(dir, Vec3::up)) > 0.9999f ? _state.rotation * Vec3::up : Vec3::up;
  Quaternion desired = lookRotation(dir, up);
  if (!_previousValid) return desired;
  return slerp(_previousAim, desired, dampFactor(_rotationDamping, dt));
}

void VirtualCamera::updateState(float dt) {
  _lastUpdateFrame = Time::frameCount();
  _state.lens = _lens;
  _state.positionCorrection = Vec3::zero;
  _state.rotationCorrection = identityRotation();
  _state.lookAtPoint.reset();
  _state.rotation = transform().rotation();

  _state.position = bodyStage(dt);
  _previousBody = _state.position;
  auto extensions = gameObject().getComponents<VirtualCameraExtension>();
  for (VirtualCameraExtension* e : extensions) {
    if (e->isActiveAndEnabled()) e->postBody(*this, _state, dt);
  }

  _state.rotation = aimStage(_state.position, dt);
  _previousAim = _state.rotation;
  for (VirtualCameraExtension* e : extensions) {
    if (e->isActiveAndEnabled()) e->postAim(*this, _state, dt);
  }

  _noise.advance(dt);
  if (_noise.active()) {
    _state.positionCorrection = _state.rotation * _noise.positionOffset();
    _state.rotationCorrection = euler(_noise.rotationOffset());
  }
  for (VirtualCameraExtension* e : extensions) {
    if (e->isActiveAndEnabled()) e->postNoise(*this, _state, dt);
  }

  _previousValid = true;
  transform().setPositionAndRotation(_state.position, _state.rotation);
}

}  // namespace engine
