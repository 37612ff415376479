// SPDX-License-Identifier: MIT
// What each leaf tween shows at a moment of its cycle.
#include "engine/tween/value_tweens.hpp"

#include <cmath>

#include "engine/core/random.hpp"
#include "engine/tween/counter_format.hpp"

namespace engine::detail {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Shortest-path interpolation that, unlike a clamped slerp, follows overshooting eases.
Quaternion slerpShortest(const Quaternion& a, Quaternion b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(a, b, e));
}

}  // namespace

// [SECTION] Rotations

void RotationTween::startup() {
  _start = _getter();
  if (relative) _end = _start * _end;
}

bool RotationTween::makeFrom() {
  ensureStartup();
  std::swap(_start, _end);
  _setter(_start);
  return true;
}

void RotationTween::render(int64_t cycle, double local, bool atEnd) {
  _setter(slerpShortest(_start, _end, easedFraction(cycle, local, atEnd)));
}

void RotateByTween::render(int64_t cycle, double local, bool atEnd) {
  float e = easedFraction(cycle, local, atEnd);
  if (loopType == LoopType::Incremental) e += static_cast<float>(cycle);
  // Whole turns removed per axis: the same orientation, and an exact start orientation
  // after a whole number of turns.
  Vector3 amount = _degrees * e;
  amount = Vector3(std::fmod(amount.x, 360.0f), std::fmod(amount.y, 360.0f),
                   std::fmod(amount.z, 360.0f));
  Quaternion delta = euler(amount);
  _setter(_space == Space::Self ? _start * delta : delta * _start);
}

// [SECTION] Jumps

void JumpTween::render(int64_t cycle, double local, bool atEnd) {
  float e = easedFraction(cycle, local, atEnd);
  Vector3 p = mixExact(_start, _end, e);
  if (e > 0.0f && e < 1.0f) {
    float f = e * static_cast<float>(_jumps);
    float phase = f - std::floor(f);
    p.y += _height * 4.0f * phase * (1.0f - phase);
  }
  _setter(p);
}

// [SECTION] Punches and shakes

void OffsetTween::startup() {
  switch (_channel) {
    case OffsetChannel::LocalPosition:
      _startVector = _transform->localPosition();
      break;
    case OffsetChannel::LocalScale:
      _startVector = _transform->localScale();
      break;
    case OffsetChannel::LocalRotation:
      _startRotation = _transform->localRotation();
      break;
  }
}

void OffsetTween::render(int64_t cycle, double local, bool atEnd) {
  float e = easedFraction(cycle, local, atEnd);
  // The end is the start pose itself, not start + an offset that rounds to nearly zero.
  bool home = atEnd || e <= 0.0f || e >= 1.0f;
  Vector3 offset = home ? Vector3(0) : offsetAt(e);
  switch (_channel) {
    case OffsetChannel::LocalPosition:
      _transform->setLocalPosition(home ? _startVector : _startVector + offset);
      break;
    case OffsetChannel::LocalScale:
      _transform->setLocalScale(home ? _startVector : _startVector + offset);
      break;
    case OffsetChannel::LocalRotation:
      _transform->setLocalRotation(home ? _startRotation : _startRotation * euler(offset));
      break;
  }
}

Vector3 PunchTween::offsetAt(float e) const {
  float wave = std::sin(kTwoPi * static_cast<float>(_vibrato) * e);
  if (wave < 0.0f) wave *= _elasticity;
  return _punch * (wave * (1.0f - e));
}

void ShakeTween::startup() {
  OffsetTween::startup();
  _keys.assign(static_cast<size_t>(_vibrato) + 2, Vector3(0));
  Vector3 dir = Random::onUnitSphere();
  for (int i = 1; i <= _vibrato; ++i) {
    if (i > 1) {
      // Back the other way, turned aside by up to `randomness` degrees.
      Vector3 side = glm::cross(dir, Random::onUnitSphere());
      float turn = Random::range(-_randomness, _randomness);
      dir = angleAxis(turn, side) * -dir;
      dir = normalizeSafe(dir, -dir);
    }
    float fade = _fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(_vibrato) : 1.0f;
    _keys[static_cast<size_t>(i)] = _strength * dir * fade;
  }
}

Vector3 ShakeTween::offsetAt(float e) const {
  float f = e * static_cast<float>(_keys.size() - 1);
  size_t i = static_cast<size_t>(std::floor(f));
  if (i + 1 >= _keys.size()) return _keys.back();
  return mixExact(_keys[i], _keys[i + 1], f - static_cast<float>(i));
}

// [SECTION] Counter

void CounterTween::render(int64_t cycle, double local, bool atEnd) {
  float e = easedFraction(cycle, local, atEnd);
  if (e <= 0.0f) {
    _value = _from;
  } else if (e >= 1.0f) {
    _value = _to;
  } else {
    _value = _from + std::llround(static_cast<double>(_to - _from) * e);
  }
  if (_setter) _setter((_separators ? formatGrouped(_value) : std::to_string(_value)) + _suffix);
}

}  // namespace engine::detail
