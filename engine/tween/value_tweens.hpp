// SPDX-License-Identifier: MIT
// The leaf kinds of tween: a value through a getter and a setter, rotations, jumps,
// punches, shakes, text counters and delayed calls.
#pragma once

#include <string>
#include <vector>
#include "engine/core/callback.hpp"

#include "engine/core/transform.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine::detail {

// a·(1−e) + b·e rather than a + (b−a)·e: exact at e = 0 and at e = 1.
template <class T>
T mixExact(const T& a, const T& b, float e) {
  return a * (1.0f - e) + b * e;
}

template <class T>
class ValueTween final : public TweenNode {
 public:
  using Getter = Callback<T()>;
  using Setter = Callback<void(const T&)>;

  ValueTween(Getter getter, Setter setter, T end, float duration)
      : _getter(std::move(getter)), _setter(std::move(setter)), _end(end), _duration(duration) {}

  float cycleDuration() const override { return _duration; }

  bool makeFrom() override {
    ensureStartup();
    std::swap(_start, _end);
    _setter(_start);
    return true;
  }

 protected:
  void startup() override {
    _start = _getter();
    if (relative) _end = _start + _end;
  }
  void render(int64_t cycle, double local, bool atEnd) override {
    float e = easedFraction(cycle, local, atEnd);
    T v = mixExact(_start, _end, e);
    if (loopType == LoopType::Incremental && cycle > 0)
      v = v + (_end - _start) * static_cast<float>(cycle);
    _setter(v);
  }

 private:
  Getter _getter;
  Setter _setter;
  T _start{};
  T _end;
  float _duration;
};

// To a target orientation by the shortest way round.
class RotationTween final : public TweenNode {
 public:
  using Getter = Callback<Quaternion()>;
  using Setter = Callback<void(const Quaternion&)>;
  RotationTween(Getter getter, Setter setter, Quaternion end, float duration)
      : _getter(std::move(getter)), _setter(std::move(setter)), _end(end), _duration(duration) {}
  float cycleDuration() const override { return _duration; }
  bool makeFrom() override;

 protected:
  void startup() override;
  void render(int64_t cycle, double local, bool atEnd) override;

 private:
  Getter _getter;
  Setter _setter;
  Quaternion _start{1, 0, 0, 0};
  Quaternion _end;
  float _duration;
};

// Turns by Euler angles added to the start orientation, in the object's own axes (Self)
// or the world's; the amount is not wrapped, so 720° is two full turns.
class RotateByTween final : public TweenNode {
 public:
  using Getter = Callback<Quaternion()>;
  using Setter = Callback<void(const Quaternion&)>;
  RotateByTween(Getter getter, Setter setter, Vector3 degrees, Space space, float duration)
      : _getter(std::move(getter)),
        _setter(std::move(setter)),
        _degrees(degrees),
        _space(space),
        _duration(duration) {}
  float cycleDuration() const override { return _duration; }

 protected:
  void startup() override { _start = _getter(); }
  void render(int64_t cycle, double local, bool atEnd) override;

 private:
  Getter _getter;
  Setter _setter;
  Quaternion _start{1, 0, 0, 0};
  Vector3 _degrees;
  Space _space;
  float _duration;
};

// Moves to a point along `jumps` arcs of height `height` (along +Y).
class JumpTween final : public TweenNode {
 public:
  using Getter = Callback<Vector3()>;
  using Setter = Callback<void(const Vector3&)>;
  JumpTween(Getter getter, Setter setter, Vector3 end, float height, int jumps, float duration)
      : _getter(std::move(getter)),
        _setter(std::move(setter)),
        _end(end),
        _height(height),
        _jumps(std::max(1, jumps)),
        _duration(duration) {}
  float cycleDuration() const override { return _duration; }

 protected:
  void startup() override {
    _start = _getter();
    if (relative) _end = _start + _end;
  }
  void render(int64_t cycle, double local, bool atEnd) override;

 private:
  Getter _getter;
  Setter _setter;
  Vector3 _start{0, 0, 0};
  Vector3 _end;
  float _height;
  int _jumps;
  float _duration;
};

// What a punch or shake moves: the offset is added to the captured start pose.
enum class OffsetChannel { LocalPosition, LocalScale, LocalRotation };

class OffsetTween : public TweenNode {
 public:
  OffsetTween(Transform& transform, OffsetChannel channel, float duration)
      : _transform(&transform), _channel(channel), _duration(duration) {}
  float cycleDuration() const override { return _duration; }

 protected:
  void startup() override;
  void render(int64_t cycle, double local, bool atEnd) override;
  // The offset at eased fraction e of the way; must be zero at 0 and at 1.
  virtual Vector3 offsetAt(float e) const = 0;

 private:
  Transform* _transform;
  OffsetChannel _channel;
  float _duration;
  Vector3 _startVector{0, 0, 0};
  Quaternion _startRotation{1, 0, 0, 0};
};

// A decaying swing towards `punch` and back, `vibrato` times; elasticity 0 never swings
// past the start, 1 swings as far back as forward.
class PunchTween final : public OffsetTween {
 public:
  PunchTween(Transform& transform, OffsetChannel channel, Vector3 punch, float duration,
             int vibrato, float elasticity)
      : OffsetTween(transform, channel, duration),
        _punch(punch),
        _vibrato(std::max(1, vibrato)),
        _elasticity(clamp01(elasticity)) {}

 protected:
  Vector3 offsetAt(float e) const override;

 private:
  Vector3 _punch;
  int _vibrato;
  float _elasticity;
};

// Random jolts of up to `strength` per axis, `vibrato` of them, each turned from the
// reverse of the previous by up to `randomness` degrees; they shrink to nothing with
// fadeOut. Drawn from the shared seeded generator at the start, so runs replay.
class ShakeTween final : public OffsetTween {
 public:
  ShakeTween(Transform& transform, OffsetChannel channel, Vector3 strength, float duration,
             int vibrato, float randomness, bool fadeOut)
      : OffsetTween(transform, channel, duration),
        _strength(strength),
        _vibrato(std::max(1, vibrato)),
        _randomness(std::clamp(randomness, 0.0f, 180.0f)),
        _fadeOut(fadeOut) {}

 protected:
  void startup() override;
  Vector3 offsetAt(float e) const override;

 private:
  Vector3 _strength;
  int _vibrato;
  float _randomness;
  bool _fadeOut;
  // Key offsets at evenly spaced moments; the first and last are zero.
  std::vector<Vector3> _keys;
};

// An integer counting from one value to another, written as text with the digit grouping
// of the global C++ locale and an optional suffix.
class CounterTween final : public TweenNode {
 public:
  using Setter = Callback<void(const std::string&)>;
  CounterTween(int64_t from, int64_t to, float duration, Setter setter, std::string suffix,
               bool separators)
      : _from(from),
        _to(to),
        _duration(duration),
        _setter(std::move(setter)),
        _suffix(std::move(suffix)),
        _separators(separators) {}
  float cycleDuration() const override { return _duration; }
  int64_t value() const { return _value; }

 protected:
  void startup() override {
    if (relative) _to = _from + _to;
  }
  void render(int64_t cycle, double local, bool atEnd) override;

 private:
  int64_t _from;
  int64_t _to;
  float _duration;
  Setter _setter;
  std::string _suffix;
  bool _separators;
  int64_t _value = 0;
};

// Runs a function once its time has passed.
class DelayedCallNode final : public TweenNode {
 public:
  DelayedCallNode(float seconds, Callback<void()> call)
      : _seconds(std::max(0.0f, seconds)), _call(std::move(call)) {}
  float cycleDuration() const override { return _seconds; }

 protected:
  void render(int64_t, double, bool atEnd) override {
    if (atEnd && !completed() && _call) _call();
  }

 private:
  float _seconds;
  Callback<void()> _call;
};

}  // namespace engine::detail
