// SPDX-License-Identifier: MIT
// The tweening facade: one call starts a tween and returns its handle, to be configured
// fluently:
//   Tween t = Tweens::moveTo(transform, target, 0.5f).setEase(Ease::OutBack).setDelay(0.2f)
//                 .onComplete([] { ... });
// Everything needs a TweenModule on the engine; without one a call logs an error and
// returns a dead handle. New tweens first advance in the next frame's tween phase.
#pragma once

#include <string>
#include "engine/core/callback.hpp"

#include "engine/core/transform.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

enum class Axis { X, Y, Z };

// Whose tween it is, for the tweens made of functions: the object whose destruction stops
// the tween (and its callbacks), or, said out loud, nobody (Tweens::noTarget) for a tween
// that touches only what it owns or global state. A tween made of lambdas cannot know what
// they capture, so the caller has to say.
struct NoTweenTarget {
  explicit constexpr NoTweenTarget(int) {}
};
class TweenTarget {
 public:
  TweenTarget(Object& object) : _object(&object) {}
  TweenTarget(NoTweenTarget) {}
  Object* object() const { return _object; }

 private:
  Object* _object = nullptr;
};

class Tweens {
 public:
  template <class T>
  using Getter = Callback<T()>;
  template <class T>
  using Setter = Callback<void(const T&)>;
  static constexpr NoTweenTarget noTarget{0};

  // [SECTION] Transforms: each tween's target is the transform, so it stops when the
  // transform's object is destroyed.
  static Tween moveTo(Transform& transform, const Vector3& position, float duration);
  static Tween localMoveTo(Transform& transform, const Vector3& position, float duration);
  static Tween moveAxisTo(Transform& transform, Axis axis, float value, float duration);
  static Tween localMoveAxisTo(Transform& transform, Axis axis, float value, float duration);
  // By the shortest way round, world or local.
  static Tween rotateTo(Transform& transform, const Quaternion& rotation, float duration);
  static Tween rotateTo(Transform& transform, const Vector3& eulerDegrees, float duration);
  static Tween localRotateTo(Transform& transform, const Quaternion& rotation, float duration);
  static Tween localRotateTo(Transform& transform, const Vector3& eulerDegrees, float duration);
  // Adds `eulerDegrees` to the current orientation in the object's own axes (Self) or the
  // world's; 720 about X is two full turns.
  static Tween rotateBy(Transform& transform, const Vector3& eulerDegrees, float duration,
                        Space space = Space::Self);
  // The local Euler angles themselves, interpolated per angle (no shortest path: 0 to 270
  // turns three quarters).
  static Tween localEulerTo(Transform& transform, const Vector3& eulerDegrees, float duration);
  static Tween scaleTo(Transform& transform, const Vector3& scale, float duration);
  static Tween scaleTo(Transform& transform, float uniformScale, float duration);
  // Arcs of `height` along +Y, `jumps` of them, ending exactly on the point.
  static Tween jumpTo(Transform& transform, const Vector3& position, float height, int jumps,
                      float duration);
  static Tween localJumpTo(Transform& transform, const Vector3& position, float height, int jumps,
                           float duration);

  // [SECTION] Punches and shakes (local position, local scale, local rotation in Euler
  // degrees); each ends exactly on the pose it started from.
  static Tween punchPosition(Transform& transform, const Vector3& punch, float duration,
                             int vibrato = 10, float elasticity = 1.0f);
  static Tween punchScale(Transform& transform, const Vector3& punch, float duration,
                          int vibrato = 10, float elasticity = 1.0f);
  static Tween punchRotation(Transform& transform, const Vector3& punchDegrees, float duration,
                             int vibrato = 10, float elasticity = 1.0f);
  static Tween shakePosition(Transform& transform, const Vector3& strength, float duration,
                             int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static Tween shakePosition(Transform& transform, float strength, float duration, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true);
  static Tween shakeScale(Transform& transform, const Vector3& strength, float duration,
                          int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static Tween shakeScale(Transform& transform, float strength, float duration, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);
  static Tween shakeRotation(Transform& transform, const Vector3& strengthDegrees, float duration,
                             int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static Tween shakeRotation(Transform& transform, float strengthDegrees, float duration,
                             int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

  // [SECTION] Values through a getter and a setter, each with its target (see
  // TweenTarget). The start is read when the tween starts (after its delay).
  static Tween floatTo(TweenTarget target, Getter<float> getter, Setter<float> setter, float end,
                       float duration);
  static Tween vector2To(TweenTarget target, Getter<Vector2> getter, Setter<Vector2> setter,
                         const Vector2& end, float duration);
  static Tween vector3To(TweenTarget target, Getter<Vector3> getter, Setter<Vector3> setter,
                         const Vector3& end, float duration);
  // An RGBA colour.
  static Tween colorTo(TweenTarget target, Getter<Vector4> getter, Setter<Vector4> setter,
                       const Vector4& end, float duration);
  // The alpha of an RGBA colour only.
  static Tween fadeTo(TweenTarget target, Getter<Vector4> getter, Setter<Vector4> setter,
                      float alpha, float duration);
  // `setter` receives every step from `from` to `to`.
  static Tween valueTo(TweenTarget target, float from, float to, float duration,
                       Callback<void(float)> setter);
  // Writes the integers from `from` to `to` as text, grouped with the global locale's
  // thousands separator (when `separators`), followed by `suffix`, at every step.
  static Tween counterTo(TweenTarget target, int64_t from, int64_t to, float duration,
                         Callback<void(const std::string&)> setText, std::string suffix = {},
                         bool separators = true);

  // [SECTION] Timing
  // Calls `call` once `seconds` have passed, of game time or (ignoreTimeScale) of real
  // time. Even a 0-second call waits for the next frame's tween phase.
  static Tween delayedCall(TweenTarget target, float seconds, Callback<void()> call,
                           bool ignoreTimeScale = false);
  static Sequence sequence();

  // [SECTION] Everything at once
  // The tweens and sequences whose target is `target`, or for a GameObject any of its
  // components. Returns how many were killed.
  static int killTweensOf(const Object* target, bool complete = false);
  static int killAll(bool complete = false);
  static bool isTweening(const Object* target);
  static size_t activeCount();
};

}  // namespace engine
