// SPDX-License-Identifier: MIT
#include "game/camera/camera_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/virtual_camera.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

namespace {

// Every zoom step works on whichever camera is current at that moment, so a switch in the
// middle of a tween carries the rest of it over to the new camera.
engine::Tweens::Getter<float> currentFov(const CameraManager* self) {
  return [self] { return self->Vcam() ? self->Vcam()->fieldOfView() : 0.0f; };
}
engine::Tweens::Setter<float> setCurrentFov(const CameraManager* self) {
  return [self](const float& fov) {
    if (engine::VirtualCamera* vcam = self->Vcam()) vcam->setFieldOfView(fov);
  };
}

}  // namespace

void CameraManager::reflect(engine::TypeBuilder<CameraManager>& t) {
  t.base<Manager>()
      .field("_mainCamera", &CameraManager::_mainCamera)
      .field("_vcamTypes", &CameraManager::_vcamTypes)
      .field("_vcamCameras", &CameraManager::_vcamCameras)
      .field("_localVcamTarget", &CameraManager::_localVcamTarget);
}

std::string_view CameraManager::vcamTypeName(VCAMType type) {
  switch (type) {
    case VCAMType::DefaultView:
      return "DefaultView";
    case VCAMType::StartView:
      return "StartView";
    case VCAMType::EndView:
      return "EndView";
    case VCAMType::DeathView:
      return "DeathView";
    case VCAMType::BackView:
      return "BackView";
    case VCAMType::ActionView:
      return "ActionView";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "";
}

void CameraManager::awake() {
  if (_vcamTypes.size() != _vcamCameras.size())
    engine::Log::error(
        "CameraManager on \"{}\": {} camera types but {} cameras; the extra entries are ignored",
        gameObject().name(), _vcamTypes.size(), _vcamCameras.size());
  // Pairs the lists by index up to the end of the shorter one. An empty camera slot is skipped, so
  // its type is not registered and cannot become the first camera.
  for (size_t i = 0; i < _vcamTypes.size() && i < _vcamCameras.size(); ++i) {
    if (_vcamCameras[i]) registerVcam(_vcamTypes[i], _vcamCameras[i].get());
  }
}

// Makes the first type in _vcamOrder the current camera but switches nothing on or off; that is
// left to switchToVcam. The fields of view are recorded again here, so a lens changed since awake
// gets its present value as the one to return to. The status becomes Ready even with no camera
// registered.
void CameraManager::initializeVirtual() {
  Manager::initializeVirtual();
  if (!_vcams.empty()) {
    _currentVcam = _vcams.at(_vcamOrder.front());
    for (const auto& [type, vcam] : _vcams) {
      if (vcam) _vcamsFOV[type] = vcam->fieldOfView();
    }
    resetPerlin();
  }
  setStatus(Status::Ready);
}

// Keeps _vcamOrder holding exactly the keys of _vcams, which initializeVirtual relies on when it
// looks up the first one with at(). The order is kept apart because the map sorts by enum value:
// with StartView listed before DefaultView, the map begins with DefaultView but the first camera
// is StartView. Registering a type again replaces its camera and field of view and keeps its
// place.
void CameraManager::registerVcam(VCAMType vcamType, engine::VirtualCamera* vcam) {
  if (!vcam) return;
  if (!_vcams.contains(vcamType)) _vcamOrder.push_back(vcamType);
  _vcams[vcamType] = vcam;
  _vcamsFOV[vcamType] = vcam->fieldOfView();
}

// New types join _vcamOrder in enum order here, since that is how the dictionary is walked.
void CameraManager::initializeVcams(const VCAMDictionary& vcams) {
  for (const auto& [type, vcam] : vcams) registerVcam(type, vcam.get());
  resetPerlin();
}

// A null camera is logged as "none" and changes nothing: a camera registered earlier for the type
// stays.
void CameraManager::initializeVcam(VCAMType vcamType, engine::VirtualCamera* vcam) {
  registerVcam(vcamType, vcam);
  engine::Log::info("{} ({})", vcamTypeName(vcamType), vcam ? vcam->gameObject().name() : "none");
  resetPerlin();
}

// The type leaves all three records together, so that the order never names a type the map lacks.
// The current camera is left as it is, even if it was this one.
void CameraManager::removeVcam(VCAMType vcamType) {
  _vcams.erase(vcamType);
  _vcamsFOV.erase(vcamType);
  std::erase(_vcamOrder, vcamType);
}

float CameraManager::recordedFieldOfView(VCAMType vcamType) const {
  auto it = _vcamsFOV.find(vcamType);
  return it == _vcamsFOV.end() ? 0.0f : it->second;
}

void CameraManager::switchToVcam(VCAMType vcamType) {
  // The pulse must end before the current camera changes, as its remaining steps would otherwise
  // drive the new camera's lens towards the old one's base.
  _zoomSequence.kill();
  engine::Log::info("Current camera type: {}", vcamTypeName(vcamType));
  if (engine::VirtualCamera* old = _currentVcam.get()) old->setEnabled(false);
  auto it = _vcams.find(vcamType);
  if (it == _vcams.end() || !it->second) {
    engine::Log::error("CameraManager: no camera registered for {}", vcamTypeName(vcamType));
    // With no current camera the zooms return at once and a shake has nothing to write to, until a
    // later switch succeeds.
    _currentVcam.reset();
    return;
  }
  _currentVcam = it->second;
  resetVcam();
  // A rig may come with several cameras switched on; the brain must see only this one.
  for (const auto& [type, vcam] : _vcams) {
    if (vcam && vcam != _currentVcam) vcam->setEnabled(false);
  }
  // Enabled last, once its lens and noise are reset and the others are off, so it never goes live
  // with what an earlier zoom or shake left on it.
  _currentVcam->setEnabled(true);
}

void CameraManager::resetVcam() {
  engine::VirtualCamera* vcam = _currentVcam.get();
  if (!vcam) return;
  // Only the camera is remembered as current, not its type, so the type is found by comparing
  // cameras. If one camera serves two types, the lower enum value decides the field of view.
  for (const auto& [type, recorded] : _vcams) {
    if (recorded == vcam) {
      vcam->setFieldOfView(_vcamsFOV[type]);
      break;
    }
  }
  // This stills the noise but does not stop a running shake: a damped one writes its gains again
  // on the next frame, now to this camera, while an undamped one set its gains only at its start.
  vcam->noise().setAmplitudeGain(0.0f);
  vcam->noise().setFrequencyGain(0.0f);
  if (engine::Transform* target = _localVcamTarget.get())
    target->setLocalPositionAndRotation({0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
}

void CameraManager::resetPerlin() {
  if (engine::VirtualCamera* vcam = _currentVcam.get()) {
    vcam->noise().setAmplitudeGain(0.0f);
    vcam->noise().setFrequencyGain(0.0f);
  }
}

void CameraManager::setTarget(engine::Transform* target) {
  setFollowTarget(target);
  setLookAtTarget(target);
}

// Reaches every camera registered at this moment, not just the current one, so a switch needs no
// new target. A camera registered later has to be given its target by another call.
void CameraManager::setFollowTarget(engine::Transform* target) {
  for (const auto& [type, vcam] : _vcams) {
    if (vcam) vcam->setFollow(target);
  }
}

void CameraManager::setLookAtTarget(engine::Transform* target) {
  for (const auto& [type, vcam] : _vcams) {
    if (vcam) vcam->setLookAt(target);
  }
}

void CameraManager::zoom(float delta, float duration) {
  if (!Vcam()) return;
  // The end is fixed at the call, from the lens as it is then: a zoom of +10 started at 60 aims
  // for 70, and another +10 started when the lens is at 65 aims for 75, not 80.
  float end = Vcam()->fieldOfView() + delta;
  engine::Tweens::floatTo(*this, currentFov(this), setCurrentFov(this), end, duration);
}

// Tweens back to the field of view recorded at registration, however many zooms have moved the
// lens since. A current camera that is no longer registered has no recorded value, and no tween
// starts.
void CameraManager::zoomCached(float duration) {
  engine::VirtualCamera* vcam = Vcam();
  if (!vcam) return;
  for (const auto& [type, recorded] : _vcams) {
    if (recorded == vcam) {
      engine::Tweens::floatTo(*this, currentFov(this), setCurrentFov(this), _vcamsFOV[type],
                              duration);
      return;
    }
  }
}

void CameraManager::zoomOutBack(float delta, float duration) {
  // A pulse asked for during another is dropped, because base is read from the live lens. With
  // base 60 and delta 10, a call accepted at 68 would take 68 as its base and leave the lens
  // there.
  if (_zoomSequence.isPlaying()) return;
  _zoomSequence.kill();
  if (!Vcam()) return;
  const float base = Vcam()->fieldOfView();
  _zoomSequence = engine::Tweens::sequence()
                      .append(engine::Tweens::floatTo(*this, currentFov(this), setCurrentFov(this),
                                                      base + delta, duration / 2)
                                  .setEase(engine::Ease::OutQuad))
                      .append(engine::Tweens::floatTo(*this, currentFov(this), setCurrentFov(this),
                                                      base, duration / 2)
                                  .setEase(engine::Ease::Linear))
                      .setTarget(this);
}

void CameraManager::shake(float duration, float amplitude, float frequency, bool damping) {
  // The old shake has to stop first: it would zero the new one's gains when it ended, and a damped
  // one would overwrite them each frame.
  if (_shakeRoutine.isRunning()) stopRoutine(_shakeRoutine);
  _shakeRoutine = startRoutine(shakeRoutine(duration, amplitude, frequency, damping));
}

// The same shake with the arguments in another order: duration comes third here and first in
// shake, and as all three are floats the compiler does not notice a mix-up.
void CameraManager::shakeOnce(float amplitude, float frequency, float duration, bool damping) {
  shake(duration, amplitude, frequency, damping);
}

engine::Routine CameraManager::shakeRoutine(float duration, float amplitude, float frequency,
                                            bool damping) {
  auto setGains = [this](float a, float f) {
    if (engine::VirtualCamera* vcam = Vcam()) {
      vcam->noise().setAmplitudeGain(a);
      vcam->noise().setFrequencyGain(f);
    }
  };
  setGains(amplitude, frequency);
  if (!damping) {
    co_await engine::seconds(duration);
    resetPerlin();
    co_return;
  }
  // The fade's step is fixed by the first frame's length. At time scale 0 that length is 0
  // and the fade would never end: the real frame length stands in for it then.
  float frame = engine::Time::deltaTime();
  if (frame <= 0.0f) frame = engine::Time::unscaledDeltaTime();
  // The share of the fade one frame takes: a 0.02 s frame and a 0.5 s duration give 0.04, so about
  // 25 frames, with an amplitude of 2 losing 0.08 in each. A zero duration gives 1, a single frame
  // at full strength.
  const float step = duration > 0 && frame > 0 ? frame / duration : 1.0f;
  float elapsed = 0.0f;
  float a = amplitude;
  float f = frequency;
  while (elapsed < 1.0f) {
    setGains(a, f);
    co_await engine::nextFrame();
    elapsed += step;
    a -= step * amplitude;
    f -= step * frequency;
  }
  // The last gains written in the loop are still about a step above zero, so the noise has to be
  // cleared here.
  resetPerlin();
}

}  // namespace game
