// SPDX-License-Identifier: MIT
// Put on the real camera's object: every frame, after every component's lateUpdate (the
// RenderModule's lateUpdate runs it), it moves the camera and sets its lens from the live
// virtual camera (the enabled one of highest priority; on a tie the one enabled last), and
// blends over a while when the live one changes. With no virtual camera at all it leaves
// the camera alone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/render/virtual_camera.hpp"

namespace engine {

enum class BlendStyle {
  Cut,        // no blend at all
  EaseInOut,  // smoothstep
  EaseIn,
  EaseOut,
  Linear,
};

struct CameraBlend {
  BlendStyle style = BlendStyle::EaseInOut;
  float time = 2.0f;  // seconds

  // The weight of the incoming camera at `t` in [0, 1] of the blend's time.
  float evaluate(float t) const;
  bool isCut() const { return style == BlendStyle::Cut || time <= 0.0f; }
};

// A blend for one pair of cameras, by their objects' names; an empty name matches any.
struct CameraBlendOverride {
  std::string from;
  std::string to;
  CameraBlend blend;
};

class CameraBrain final : public Component {
 public:
  std::string typeName() const override { return "CameraBrain"; }

  const CameraBlend& defaultBlend() const { return _defaultBlend; }
  void setDefaultBlend(const CameraBlend& b) { _defaultBlend = b; }
  // The first match wins (exact pairs should come before the "any" entries).
  const std::vector<CameraBlendOverride>& customBlends() const { return _customBlends; }
  void setCustomBlends(std::vector<CameraBlendOverride> b) { _customBlends = std::move(b); }
  // Blends and damping in unscaled time (the camera keeps moving in a paused game).
  bool ignoreTimeScale() const { return _ignoreTimeScale; }
  void setIgnoreTimeScale(bool v) { _ignoreTimeScale = v; }

  // The live virtual camera: the one the camera follows, or blends toward. Null when none.
  VirtualCamera* activeVirtualCamera() const { return _active.get(); }
  bool isBlending() const { return _blending; }
  // During a blend: the camera blended from (null once it is destroyed, or when the blend
  // started from the middle of another) and the eased weight of the incoming one.
  VirtualCamera* blendingFrom() const { return _blending ? _from.get() : nullptr; }
  float blendWeight() const;
  // The pose and lens given to the camera by the last update.
  const CameraState& outputState() const { return _output; }

  // Raised when a new virtual camera goes live: (incoming, outgoing or null).
  Event<VirtualCamera*, VirtualCamera*> CameraActivatedEvent;

  // One frame's work; the render module calls it for every enabled brain. `dt` in seconds.
  void manualUpdate(float dt);
  // Every enabled brain, after the components' lateUpdate.
  static void updateAll();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  VirtualCamera* chooseLive() const;
  CameraBlend blendFor(const VirtualCamera* from, const VirtualCamera& to) const;
  void updateCamera(VirtualCamera& vcam, float dt);

  CameraBlend _defaultBlend;
  std::vector<CameraBlendOverride> _customBlends;
  bool _ignoreTimeScale = false;

  Ref<VirtualCamera> _active;
  bool _blending = false;
  CameraBlend _blend;
  float _blendElapsed = 0.0f;
  // The outgoing camera, kept moving while the blend lasts; when it is gone (or the blend
  // began mid-blend) the frozen `_fromState` stands in for it.
  Ref<VirtualCamera> _from;
  CameraState _fromState;
  CameraState _output;
  bool _haveOutput = false;
};

// The two states mixed: position and lens linearly, rotation spherically; corrections
// are folded into the pose.
CameraState blendStates(const CameraState& a, const CameraState& b, float t);

}  // namespace engine
