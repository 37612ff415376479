// SPDX-License-Identifier: MIT
// Drag reading and steering of the settings-driven input source.
#include "game/path/spline_input.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "game/path/pointer_position.hpp"

namespace game {

namespace {

// Turns a pointer drag into sideways steering along a spline, or heads for a target when one is
// set. update() scales, clamps and weights the drag into _horizontalMovement; the horizontal
// getter adds that to the follower's offset, and both getters hand the walker the resulting
// direction in its own axes. lateUpdate() bounds the offset once more. _isActive gates these
// steps, and absent settings fall back to shared defaults.
const PlayerInputSettings& defaultSettings() {
  static const PlayerInputSettings s;
  return s;
}

// Two decimals, the way the debug lines of the game have always shown vectors.
std::string vectorText(const engine::Vector3& v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace

void SplineInput::reflect(engine::TypeBuilder<SplineInput>& t) {
  t.base<WalkerCharacterInput>()
      .field("_splineFollower", &SplineInput::_splineFollower)
      .field("_inputSettings", &SplineInput::_inputSettings)
      .field("_debug", &SplineInput::_debug)
      .field("_debugInput", &SplineInput::_debugInput)
      .field("_debugDirection", &SplineInput::_debugDirection)
      .operation("setFollowSpeed", &SplineInput::setFollowSpeed)
      .operation("setFollowTarget", &SplineInput::setFollowTarget);
}

void PlayerSplineInput::reflect(engine::TypeBuilder<PlayerSplineInput>& t) {
  t.field("_spline", &PlayerSplineInput::_spline);
}

const PlayerInputSettings& SplineInput::settings() const {
  return _inputSettings ? *_inputSettings : defaultSettings();
}

void SplineInput::setInputSettings(std::shared_ptr<PlayerInputSettings> settings) {
  _inputSettings = engine::AssetRef<PlayerInputSettings>({}, std::move(settings));
}

void SplineInput::setDebug(bool debug, bool input, bool direction) {
  _debug = debug;
  _debugInput = input;
  _debugDirection = direction;
}

void SplineInput::virtualAwake() { initializeComponents(); }

void SplineInput::initializeComponents() {
  // Looked up once here and kept, so a main camera chosen later is not picked up.
  _mainCamera = engine::Camera::main();
  if (!_inputSettings) {
    engine::Log::warn("SplineInput on {0}: no input settings; using the defaults",
                      gameObject().name());
  }
}

void SplineInput::activate(bool state) {
  _isActive = state;
  // A follower given later through setFollower() is not told this state until the next activate().
  if (SplineFollower* follower = _splineFollower.get()) follower->setCanFollow(state);
}

void SplineInput::setFollowSpeed(float speed) {
  if (SplineFollower* follower = _splineFollower.get()) follower->setSpeed(speed);
}

float SplineInput::smoothedDelta(float delta) const {
  const PlayerInputSettings& s = settings();
  const bool logInput = _debug && _debugInput && delta != 0.0f;
  if (logInput) engine::Log::debug("inputDelta: {0}", delta);
  // Must not be negative: std::clamp needs its low bound at or below its high one. With a limit of
  // 2, a delta of 5 becomes 2 and -5 becomes -2; the gain is then worked out from that clamped
  // value.
  const float limit = s.MaxInputDelta;
  const float c = std::clamp(delta, -limit, limit);
  const float gain = dragGain(c, limit, s.MinDeltaStrengthPhone, s.MaxDeltaStrengthPhone);
  if (logInput) {
    engine::Log::debug("clampedDelta: {0}, mouseStrength: {1}, smoothDelta: {2}", c, gain,
                       c * gain);
  }
  return c * gain;
}

void SplineInput::update() {
  // Both movement values keep their last state on this return. The getters do not use them
  // meanwhile: they give zero when inactive and steer at the target otherwise.
  if (!_isActive || _targetToFollow) return;

  float dx = 0.0f;
  if (_drag.read(_mainCamera.get(), dx)) {
    _forwardMovement = 1.0f;
    // Scaled by the frame time: the same finger movement counts for less at a higher
    // frame rate.
    _horizontalMovement =
        smoothedDelta(dx * settings().InputMultiplier * engine::Time::deltaTime());
    if (_debug && _debugDirection) {
      if (SplineFollower* follower = _splineFollower.get()) {
        engine::Log::debug("direction: {0}, direction offset: {1}",
                           vectorText(follower->SplineDirection()),
                           vectorText(follower->SplineDirectionWithOffset()));
      }
    }
    return;
  }
  // Without a drag the sideways movement must drop to zero, or the horizontal getter would go on
  // adding the last drag to the offset.
  _forwardMovement = 0.0f;
  _horizontalMovement = 0.0f;
}

void SplineInput::lateUpdate() {
  if (!_isActive) return;
  if (SplineFollower* follower = _splineFollower.get()) {
    const float clamp = settings().ClampOffset;
    follower->setOffset(std::clamp(follower->SplineOffset(), -clamp, clamp));
  }
}

engine::Vector3 SplineInput::flatDirectionToTarget(const engine::Transform& target) const {
  engine::Vector3 v = target.position() - transform().position();
  // Dropping the height keeps the heading level: a difference of (3, 5, 4) gives (0.6, 0, 0.8).
  v.y = 0.0f;
  return engine::normalizeSafe(v);
}

float SplineInput::GetHorizontalMovementInput() {
  if (!_isActive) return 0.0f;
  if (engine::Transform* target = _targetToFollow.get()) {
    return inMovementAxes(flatDirectionToTarget(*target)).x;
  }
  SplineFollower* follower = _splineFollower.get();
  if (!follower) return _horizontalMovement;
  // No end-of-path test here: offset steering carries on past the end.
  const float clamp = settings().ClampOffset;
  // Each call adds the stored movement again, so a second read in one frame would count the drag
  // twice. With a ClampOffset of 2, an offset of 1.5 and a movement of 0.8 give 2, not 2.3.
  follower->setOffset(std::clamp(_horizontalMovement + follower->SplineOffset(), -clamp, clamp));
  return inMovementAxes(follower->SplineDirectionWithOffset()).x;
}

float SplineInput::GetVerticalMovementInput() {
  if (!_isActive) return 0.0f;
  if (engine::Transform* target = _targetToFollow.get()) {
    return inMovementAxes(flatDirectionToTarget(*target)).y;
  }
  // Reads the direction without moving the offset; the drag is applied in the horizontal getter.
  if (SplineFollower* follower = _splineFollower.get()) {
    return inMovementAxes(follower->SplineDirectionWithOffset()).y;
  }
  return settings().AutoForwardMovement ? 1.0f : _forwardMovement;
}

}  // namespace game
