// SPDX-License-Identifier: MIT
// Choosing the live virtual camera, blending between two, and driving the real camera.
#include "engine/render/camera_brain.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"

namespace engine {

namespace {

std::vector<CameraBrain*>& enabledBrains() {
  static std::vector<CameraBrain*> v;
  return v;
}

std::optional<float> mixOptional(const std::optional<float>& a, const std::optional<float>& b,
                                 float t) {
  if (a && b) return lerpUnclamped(*a, *b, t);
  return t < 0.5f ? a : b;
}

}  // namespace

float CameraBlend::evaluate(float t) const {
  if (isCut()) return 1.0f;
  t = clamp01(t);
  switch (style) {
    case BlendStyle::Cut:
      return 1.0f;
    case BlendStyle::EaseInOut:
      return t * t * (3.0f - 2.0f * t);
    case BlendStyle::EaseIn:
      return t * t;
    case BlendStyle::EaseOut:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case BlendStyle::Linear:
      return t;
  }
  return t;
}

CameraState blendStates(const CameraState& a, const CameraState& b, float t) {
  CameraState out;
  out.position = glm::mix(a.finalPosition(), b.finalPosition(), t);
  out.rotation = slerp(a.finalRotation(), b.finalRotation(), t);
  out.lens.fieldOfView = lerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, t);
  out.lens.nearClipPlane = mixOptional(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
  out.lens.farClipPlane = mixOptional(a.lens.farClipPlane, b.lens.farClipPlane, t);
  if (a.lookAtPoint && b.lookAtPoint) {
    out.lookAtPoint = glm::mix(*a.lookAtPoint, *b.lookAtPoint, t);
  } else {
    out.lookAtPoint = t < 0.5f ? a.lookAtPoint : b.lookAtPoint;
  }
  return out;
}

void CameraBrain::onEnable() { enabledBrains().push_back(this); }

void CameraBrain::onDisable() {
  auto& list = enabledBrains();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CameraBrain::updateAll() {
  // A copy: a handler of the activation event may switch brains on or off. Its storage is
  // kept from frame to frame, so a steady frame allocates nothing here.
  static std::vector<Ref<CameraBrain>> brains;
  brains.assign(enabledBrains().begin(), enabledBrains().end());
  for (const Ref<CameraBrain>& b : brains) {
    if (!b || !b->isActiveAndEnabled()) continue;
    b->manualUpdate(b->_ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
  }
  brains.clear();
}

float CameraBrain::blendWeight() const {
  if (!_blending) return _active ? 1.0f : 0.0f;
  return _blend.evaluate(_blendElapsed / _blend.time);
}

VirtualCamera* CameraBrain::chooseLive() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : VirtualCamera::allEnabled()) {
    // The list is in enabling order, so >= lets the later of equals win.
    if (!best || v->priority() >= best->priority()) best = v;
  }
  return best;
}

CameraBlend CameraBrain::blendFor(const VirtualCamera* from, const VirtualCamera& to) const {
  const std::string& fromName = from ? from->gameObject().name() : std::string();
  for (const CameraBlendOverride& o : _customBlends) {
    bool fromMatches = o.from.empty() || (from && o.from == fromName);
    bool toMatches = o.to.empty() || o.to == to.gameObject().name();
    if (fromMatches && toMatches) return o.blend;
  }
  return _defaultBlend;
}

void CameraBrain::updateCamera(VirtualCamera& vcam, float dt) {
  // Several brains may watch one camera: damping must not run twice in a frame.
  if (vcam.lastUpdateFrame() == Time::frameCount()) return;
  vcam.updateState(dt);
}

void CameraBrain::manualUpdate(float dt) {
  VirtualCamera* live = chooseLive();
  VirtualCamera* previous = _active.get();

  if (live != previous) {
    if (live) {
      CameraBlend blend = blendFor(previous, *live);
      // With no camera live before (none yet, or the last one destroyed with its level)
      // there is nothing to blend from: a cut.
      if (_haveOutput && !blend.isCut() && (previous || _blending)) {
        _blend = blend;
        _blendElapsed = 0.0f;
        if (_blending) {
          // From the middle of a blend: start at the pose the camera has now, frozen.
          _from.reset();
          _fromState = _output;
        } else {
          _from = previous;
          _fromState = previous->state();
        }
        _blending = true;
      } else {
        _blending = false;
        _from.reset();
      }
      live->snapNextUpdate();
    } else {
      _blending = false;
      _from.reset();
    }
    _active = live;
    CameraActivatedEvent.raise(live, previous);
    // A handler may have switched cameras again; the next frame picks that up.
  }

  if (!live) return;

  if (_blending) {
    _blendElapsed += dt;
    // A little slack: sixty steps of 1/60 s in floats fall short of 1 s by a hair.
    if (_blendElapsed >= _blend.time - 1e-5f) {
      _blending = false;
      _from.reset();
    }
  }
  if (_blending && _from) {
    // The outgoing camera keeps following its targets while it fades out, even disabled.
    updateCamera(*_from, dt);
    _fromState = _from->state();
  }
  updateCamera(*live, dt);

  _output = _blending ? blendStates(_fromState, live->state(), blendWeight()) : live->state();
  _haveOutput = true;

  Transform& t = transform();
  t.setPositionAndRotation(_output.finalPosition(), _output.finalRotation());
  if (Camera* cam = getComponent<Camera>()) {
    cam->setFieldOfView(_output.lens.fieldOfView);
    if (_output.lens.nearClipPlane) cam->setNearClipPlane(*_output.lens.nearClipPlane);
    if (_output.lens.farClipPlane) cam->setFarClipPlane(*_output.lens.farClipPlane);
  }
}

}  // namespace engine
