// SPDX-License-Identifier: MIT
// A virtual camera: a camera pose worked out every frame from a follow target (body stage),
// a look-at target (aim stage) and noise, with hooks for extensions after each stage. It
// draws nothing; the CameraBrain on the real camera copies the live one's pose and lens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "engine/render/camera_noise.hpp"

namespace engine {

class VirtualCamera;

struct LensSettings {
  // Vertical, degrees.
  float fieldOfView = 60.0f;
  // Unset: the real camera keeps its own.
  std::optional<float> nearClipPlane;
  std::optional<float> farClipPlane;
};

// What a virtual camera hands to the brain. `position` and `rotation` are the pose that
// the stages build and that damping remembers; the corrections ride on top for one frame
// only (noise), so a shake never drags the damped pose with it.
struct CameraState {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  LensSettings lens;
  // World space.
  Vector3 positionCorrection{0, 0, 0};
  // Applied in the camera's own frame: final rotation = rotation × correction.
  Quaternion rotationCorrection{1, 0, 0, 0};
  // Where the aim stage looked, when it had a target.
  std::optional<Vector3> lookAtPoint;

  Vector3 finalPosition() const { return position + positionCorrection; }
  Quaternion finalRotation() const { return rotation * rotationCorrection; }
};

// Add one to a virtual camera's object to adjust its state between stages; every enabled
// extension on the object runs, in component order.
class VirtualCameraExtension : public Component {
 public:
  // After the body stage has placed the camera (before it aims).
  virtual void postBody(VirtualCamera& vcam, CameraState& state, float dt) = 0;
  // After the aim stage has turned it.
  virtual void postAim(VirtualCamera&, CameraState&, float) {}
  // After noise, last of all.
  virtual void postNoise(VirtualCamera&, CameraState&, float) {}
};

// How the follow offset is read.
void registerRenderTypes();

enum class FollowBinding {
  World,            // in world axes, whatever the target's rotation
  LockToTarget,     // in the target's own axes (turns and tilts with it)
  LockToTargetYaw,  // in the target's axes turned about world up only (no pitch, no roll)
};

class VirtualCamera final : public Component {
 public:
  std::string typeName() const override { return "VirtualCamera"; }

  // Higher wins among enabled cameras; on equal priority the one enabled last.
  int priority() const { return _priority; }
  void setPriority(int p) { _priority = p; }

  // No follow target: the camera stays where its transform is. No look-at target: it keeps
  // its transform's rotation.
  Transform* follow() const { return _follow.get(); }
  void setFollow(Transform* t) { _follow = t; }
  Transform* lookAt() const { return _lookAt.get(); }
  void setLookAt(Transform* t) { _lookAt = t; }

  const Vector3& followOffset() const { return _followOffset; }
  void setFollowOffset(const Vector3& o) { _followOffset = o; }
  FollowBinding binding() const { return _binding; }
  void setBinding(FollowBinding b) { _binding = b; }
  // Added to the look-at target's position, in world axes.
  const Vector3& lookAtOffset() const { return _lookAtOffset; }
  void setLookAtOffset(const Vector3& o) { _lookAtOffset = o; }

  // Seconds to close 99 % of a gap, per axis of the binding frame; 0 is rigid.
  const Vector3& positionDamping() const { return _positionDamping; }
  void setPositionDamping(const Vector3& d) { _positionDamping = glm::max(d, Vector3(0.0f)); }
  void setPositionDamping(float d) { setPositionDamping(Vector3(d)); }
  // The same for turning toward the look-at target.
  float rotationDamping() const { return _rotationDamping; }
  void setRotationDamping(float d) { _rotationDamping = std::max(d, 0.0f); }

  const LensSettings& lens() const { return _lens; }
  void setLens(const LensSettings& l) { _lens = l; }
  float fieldOfView() const { return _lens.fieldOfView; }
  void setFieldOfView(float degrees) { _lens.fieldOfView = degrees; }

  CameraNoise& noise() { return _noise; }
  const CameraNoise& noise() const { return _noise; }

  // The state of the last update.
  const CameraState& state() const { return _state; }
  // Runs the stages once with `dt` seconds of damping and noise; the brain calls it, at
  // most once a frame per camera. The raw pose is written back to the transform, so the
  // object shows where the camera is.
  void updateState(float dt);
  // The next update places the camera on its targets at once, without damping (after a
  // teleport, or when the camera goes live).
  void snapNextUpdate() { _previousValid = false; }
  // The frame of the last update (-1 before the first).
  int64_t lastUpdateFrame() const { return _lastUpdateFrame; }

  // Increases every time a virtual camera is enabled; ties of priority go to the larger.
  uint64_t activationSequence() const { return _activationSequence; }

  // The enabled virtual cameras, in the order they were enabled.
  static const std::vector<VirtualCamera*>& allEnabled();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  // Scene files name the follow and look-at targets: the registration reaches the members.
  friend void registerRenderTypes();

  Vector3 bodyStage(float dt);
  Quaternion aimStage(const Vector3& position, float dt);
  Quaternion bindingFrame(const Transform& target) const;

  int _priority = 10;
  Ref<Transform> _follow;
  Ref<Transform> _lookAt;
  Vector3 _followOffset{0, 0, -10};
  FollowBinding _binding = FollowBinding::LockToTargetYaw;
  Vector3 _lookAtOffset{0, 0, 0};
  Vector3 _positionDamping{1, 1, 1};
  float _rotationDamping = 0.5f;
  LensSettings _lens;
  CameraNoise _noise;

  CameraState _state;
  bool _previousValid = false;
  Vector3 _previousBody{0, 0, 0};
  Quaternion _previousAim{1, 0, 0, 0};
  int64_t _lastUpdateFrame = -1;
  uint64_t _activationSequence = 0;
};

}  // namespace engine
