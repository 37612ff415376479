// SPDX-License-Identifier: MIT
// The virtual cameras of a level by type: exactly one enabled, zoom pulses on its lens and
// noise shakes.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/tween.hpp"
#include "game/flow/manager.hpp"

namespace engine {
class Camera;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraManager : public Manager {
  HR_COMPONENT(CameraManager)

 public:
  enum class VCAMType {
    DefaultView = 0,
    StartView = 1,
    EndView = 2,
    DeathView = 3,
    BackView = 4,
    ActionView = 5
  };
  using VCAMDictionary = std::map<VCAMType, engine::Ref<engine::VirtualCamera>>;

  static std::string_view vcamTypeName(VCAMType type);

  CameraManager() { _managerID = "camera"; }

  engine::VirtualCamera* Vcam() const { return _currentVcam.get(); }
  engine::Camera* MainCamera() const { return _mainCamera.get(); }
  engine::Transform* LocalVcamTarget() const { return _localVcamTarget.get(); }

  void initializeVirtual() override;

  void initializeVcams(const VCAMDictionary& vcams);
  void initializeVcam(VCAMType vcamType, engine::VirtualCamera* vcam);
  void removeVcam(VCAMType vcamType);
  void switchToVcam(VCAMType vcamType);

  void setTarget(engine::Transform* target);
  void setFollowTarget(engine::Transform* target);
  void setLookAtTarget(engine::Transform* target);

  void zoom(float delta, float duration);
  void zoomCached(float duration);
  void zoomOutBack(float delta, float duration);

  void shake(float duration, float amplitude, float frequency, bool damping);
  void shakeOnce(float amplitude, float frequency, float duration, bool damping);

  // Read-only views for tools and tests.
  const VCAMDictionary& vcams() const { return _vcams; }
  // The field of view a type's camera had when it was registered; 0 when unknown.
  float recordedFieldOfView(VCAMType vcamType) const;
  bool isZooming() const { return _zoomSequence.isPlaying(); }

 protected:
  void awake() override;

 private:
  void registerVcam(VCAMType vcamType, engine::VirtualCamera* vcam);
  void resetPerlin();
  void resetVcam();
  engine::Routine shakeRoutine(float duration, float amplitude, float frequency, bool damping);

  engine::Ref<engine::Camera> _mainCamera;
  // A scene file lists the rig as two parallel lists (types, cameras); awake folds them
  // into _vcams.
  std::vector<VCAMType> _vcamTypes;
  std::vector<engine::Ref<engine::VirtualCamera>> _vcamCameras;
  VCAMDictionary _vcams;
  // The types in the order they were listed or registered: the first is the first camera.
  std::vector<VCAMType> _vcamOrder;
  engine::Ref<engine::Transform> _localVcamTarget;
  engine::Ref<engine::VirtualCamera> _currentVcam;
  std::map<VCAMType, float> _vcamsFOV;
  engine::Sequence _zoomSequence;
  engine::RoutineHandle _shakeRoutine;
};

}  // namespace game
