// SPDX-License-Identifier: MIT
// The facade: builds the right kind of node and hands it to the module.
#include "engine/tween/tweens.hpp"

#include "engine/core/log.hpp"
#include "engine/tween/sequence_node.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/tween/value_tweens.hpp"

namespace engine {

namespace {

using detail::OffsetChannel;

// Looked up again on each call instead of being cached, so the answer follows whatever module is
// registered at that moment. Null is the one failure signal here: start() turns it into an empty
// id, and the kill and query calls turn it into zero or false.
TweenModule* module() {
  TweenModule* m = TweenModule::instance();
  if (!m) {
    // Once: a missing module is a set-up mistake, and every frame would repeat it.
    static bool reported = false;
    // The flag is never reset, so one logged line stands for every later call that finds no
    // module, including plain queries such as activeCount().
    if (!reported) {
      reported = true;
      Log::error("tween: no TweenModule on the engine; tweens and delayed calls do nothing");
    }
  }
  return m;
}

// Both handle types get their id from here. With no module the node is destroyed on return,
// together with the functions it holds, so none of them run and the caller gets a default id.
detail::TweenId start(std::unique_ptr<detail::TweenNode> node, Object* target) {
  TweenModule* m = module();
  if (!m) return {};
  // The target has to be set before the move on the next line, because add() takes ownership and
  // `node` is null afterwards.
  node->setTarget(target);
  return m->add(std::move(node));
}

// A null target means that no object owns the tween; that is also what TweenTarget::object()
// yields for Tweens::noTarget.
Tween startTween(std::unique_ptr<detail::TweenNode> node, Object* target = nullptr) {
  return Tween(start(std::move(node), target));
}

// Callers name T explicitly, because it cannot be deduced from a lambda; once T is known, the
// lambda converts to the Callback type. The getter is not called here: ValueTween reads the start
// in startup(), so a change made before then still counts.
template <class T>
Tween startValue(Tweens::Getter<T> getter, Tweens::Setter<T> setter, const T& end, float duration,
                 Object* target) {
  return startTween(
      std::make_unique<detail::ValueTween<T>>(std::move(getter), std::move(setter), end, duration),
      target);
}

// The enumerator values double as component indices, X = 0, Y = 1, Z = 2. Reordering Axis or
// inserting a value would make the axis tweens write the wrong component.
int axisIndex(Axis axis) { return static_cast<int>(axis); }

}  // namespace

// [SECTION] Transforms

Tween Tweens::moveTo(Transform& transform, const Vector3& position, float duration) {
  // The lambdas run after this function has returned, so they capture the pointer by value;
  // capturing the local `t` by reference would dangle. The same pointer is passed as the target,
  // which ties the tween to the object it writes to.
  Transform* t = &transform;
  return startValue<Vector3>([t] { return t->position(); },
                             [t](const Vector3& v) { t->setPosition(v); }, position, duration, t);
}

Tween Tweens::localMoveTo(Transform& transform, const Vector3& position, float duration) {
  Transform* t = &transform;
  return startValue<Vector3>([t] { return t->localPosition(); },
                             [t](const Vector3& v) { t->setLocalPosition(v); }, position, duration,
                             t);
}

Tween Tweens::moveAxisTo(Transform& transform, Axis axis, float value, float duration) {
  Transform* t = &transform;
  int i = axisIndex(axis);
  return startValue<float>([t, i] { return t->position()[i]; },
                           [t, i](const float& v) {
                             // The position is read afresh at each step and one component
                             // replaced, so the other two keep what anyone else wrote meanwhile.
                             // With Y at 5, (1, 2, 3) becomes (1, 5, 3), and separate X and Y
                             // tweens can run side by side.
                             Vector3 p = t->position();
                             p[i] = v;
                             t->setPosition(p);
                           },
                           value, duration, t);
}

Tween Tweens::localMoveAxisTo(Transform& transform, Axis axis, float value, float duration) {
  Transform* t = &transform;
  int i = axisIndex(axis);
  return startValue<float>([t, i] { return t->localPosition()[i]; },
                           [t, i](const float& v) {
                             // The same read, replace and write as in moveAxisTo, but along the
                             // parent's axes, which differ from the world's once the parent is
                             // rotated.
                             Vector3 p = t->localPosition();
                             p[i] = v;
                             t->setLocalPosition(p);
                           },
                           value, duration, t);
}

Tween Tweens::rotateTo(Transform& transform, const Quaternion& rotation, float duration) {
  Transform* t = &transform;
  // Rotations need their own node: mixing quaternions per component, as ValueTween would, does not
  // keep unit length, while RotationTween slerps and normalizes.
  return startTween(std::make_unique<detail::RotationTween>(
                        [t] { return t->rotation(); },
                        [t](const Quaternion& q) { t->setRotation(q); }, rotation, duration),
                    t);
}

Tween Tweens::rotateTo(Transform& transform, const Vector3& eulerDegrees, float duration) {
  // Turning the angles into a quaternion loses whole turns and direction. From no rotation, 270
  // degrees about Y is reached by going 90 degrees backwards, and 360 does not turn at all;
  // rotateBy and localEulerTo keep such amounts.
  return rotateTo(transform, euler(eulerDegrees), duration);
}

Tween Tweens::localRotateTo(Transform& transform, const Quaternion& rotation, float duration) {
  Transform* t = &transform;
  return startTween(std::make_unique<detail::RotationTween>(
                        [t] { return t->localRotation(); },
                        [t](const Quaternion& q) { t->setLocalRotation(q); }, rotation, duration),
                    t);
}

Tween Tweens::localRotateTo(Transform& transform, const Vector3& eulerDegrees, float duration) {
  return localRotateTo(transform, euler(eulerDegrees), duration);
}

Tween Tweens::rotateBy(Transform& transform, const Vector3& eulerDegrees, float duration,
                       Space space) {
  Transform* t = &transform;
  std::unique_ptr<detail::RotateByTween> node;
  if (space == Space::Self) {
    // In the object's own axes the parent does not matter: work on the local rotation.
    node = std::make_unique<detail::RotateByTween>(
        [t] { return t->localRotation(); }, [t](const Quaternion& q) { t->setLocalRotation(q); },
        eulerDegrees, space, duration);
  } else {
    // The node computes delta * start for World, which turns about the world's axes only if start
    // is a world rotation. Pairing this space with the local getter and setter would turn about
    // the parent's axes instead.
    node = std::make_unique<detail::RotateByTween>([t] { return t->rotation(); },
                                                   [t](const Quaternion& q) { t->setRotation(q); },
                                                   eulerDegrees, space, duration);
  }
  return startTween(std::move(node), t);
}

Tween Tweens::localEulerTo(Transform& transform, const Vector3& eulerDegrees, float duration) {
  Transform* t = &transform;
  // The angles are mixed as a plain vector, so from (0, 0, 0) to (0, 270, 0) the halfway value is
  // (0, 135, 0). The start is whatever angles the transform reports when the tween starts.
  return startValue<Vector3>([t] { return t->localEulerAngles(); },
                             [t](const Vector3& v) { t->setLocalEulerAngles(v); }, eulerDegrees,
                             duration, t);
}

Tween Tweens::scaleTo(Transform& transform, const Vector3& scale, float duration) {
  Transform* t = &transform;
  return startValue<Vector3>([t] { return t->localScale(); },
                             [t](const Vector3& v) { t->setLocalScale(v); }, scale, duration, t);
}

Tween Tweens::scaleTo(Transform& transform, float uniformScale, float duration) {
  return scaleTo(transform, Vector3(uniformScale), duration);
}

Tween Tweens::jumpTo(Transform& transform, const Vector3& position, float height, int jumps,
                     float duration) {
  Transform* t = &transform;
  // JumpTween raises `jumps` below 1 to 1. The arc is added to the straight path: with 2 jumps of
  // height 3, eased fraction 0.25 is 3 above the line and 0.5 is back on it.
  return startTween(std::make_unique<detail::JumpTween>(
                        [t] { return t->position(); }, [t](const Vector3& v) { t->setPosition(v); },
                        position, height, jumps, duration),
                    t);
}

Tween Tweens::localJumpTo(Transform& transform, const Vector3& position, float height, int jumps,
                          float duration) {
  Transform* t = &transform;
  return startTween(
      std::make_unique<detail::JumpTween>([t] { return t->localPosition(); },
                                          [t](const Vector3& v) { t->setLocalPosition(v); },
                                          position, height, jumps, duration),
      t);
}

// [SECTION] Punches and shakes

Tween Tweens::punchPosition(Transform& transform, const Vector3& punch, float duration, int vibrato,
                            float elasticity) {
  // The node takes the transform itself, since the channel decides what is read and written. Each
  // step writes the captured start plus an offset, so other changes to the local position are
  // overwritten while it runs. With vibrato 10, the offset at eased fraction 0.025 is 0.975 of
  // `punch`.
  return startTween(std::make_unique<detail::PunchTween>(transform, OffsetChannel::LocalPosition,
                                                         punch, duration, vibrato, elasticity),
                    &transform);
}

Tween Tweens::punchScale(Transform& transform, const Vector3& punch, float duration, int vibrato,
                         float elasticity) {
  // The offset is added to the scale, not multiplied by it: a punch of 0.2 moves a scale of 1 and
  // a scale of 10 by the same amount.
  return startTween(std::make_unique<detail::PunchTween>(transform, OffsetChannel::LocalScale,
                                                         punch, duration, vibrato, elasticity),
                    &transform);
}

Tween Tweens::punchRotation(Transform& transform, const Vector3& punchDegrees, float duration,
                            int vibrato, float elasticity) {
  // The offset becomes a quaternion multiplied on the right of the start rotation, so the swing is
  // about the object's own axes.
  return startTween(
      std::make_unique<detail::PunchTween>(transform, OffsetChannel::LocalRotation, punchDegrees,
                                           duration, vibrato, elasticity),
      &transform);
}

Tween Tweens::shakePosition(Transform& transform, const Vector3& strength, float duration,
                            int vibrato, float randomness, bool fadeOut) {
  // No random numbers are drawn here; the node draws its jolts when it starts, so the order in
  // which shakes start decides which numbers each one gets. Vibrato 10 makes 12 evenly spaced
  // keys, with zero at both ends.
  return startTween(
      std::make_unique<detail::ShakeTween>(transform, OffsetChannel::LocalPosition, strength,
                                           duration, vibrato, randomness, fadeOut),
      &transform);
}

Tween Tweens::shakePosition(Transform& transform, float strength, float duration, int vibrato,
                            float randomness, bool fadeOut) {
  // The jolt directions have unit length, so equal strength on the three axes bounds the whole
  // displacement: strength 2 moves at most 2 units from the start.
  return shakePosition(transform, Vector3(strength), duration, vibrato, randomness, fadeOut);
}

Tween Tweens::shakeScale(Transform& transform, const Vector3& strength, float duration, int vibrato,
                         float randomness, bool fadeOut) {
  return startTween(
      std::make_unique<detail::ShakeTween>(transform, OffsetChannel::LocalScale, strength, duration,
                                           vibrato, randomness, fadeOut),
      &transform);
}

Tween Tweens::shakeScale(Transform& transform, float strength, float duration, int vibrato,
                         float randomness, bool fadeOut) {
  return shakeScale(transform, Vector3(strength), duration, vibrato, randomness, fadeOut);
}

Tween Tweens::shakeRotation(Transform& transform, const Vector3& strengthDegrees, float duration,
                            int vibrato, float randomness, bool fadeOut) {
  return startTween(
      std::make_unique<detail::ShakeTween>(transform, OffsetChannel::LocalRotation, strengthDegrees,
                                           duration, vibrato, randomness, fadeOut),
      &transform);
}

Tween Tweens::shakeRotation(Transform& transform, float strengthDegrees, float duration,
                            int vibrato, float randomness, bool fadeOut) {
  return shakeRotation(transform, Vector3(strengthDegrees), duration, vibrato, randomness, fadeOut);
}

// [SECTION] Values

Tween Tweens::floatTo(TweenTarget target, Getter<float> getter, Setter<float> setter, float end,
                      float duration) {
  // The target affects only the tween's lifetime; the value is reached solely through the two
  // functions.
  return startValue<float>(std::move(getter), std::move(setter), end, duration, target.object());
}

Tween Tweens::vector2To(TweenTarget target, Getter<Vector2> getter, Setter<Vector2> setter,
                        const Vector2& end, float duration) {
  return startValue<Vector2>(std::move(getter), std::move(setter), end, duration, target.object());
}

Tween Tweens::vector3To(TweenTarget target, Getter<Vector3> getter, Setter<Vector3> setter,
                        const Vector3& end, float duration) {
  return startValue<Vector3>(std::move(getter), std::move(setter), end, duration, target.object());
}

Tween Tweens::colorTo(TweenTarget target, Getter<Vector4> getter, Setter<Vector4> setter,
                      const Vector4& end, float duration) {
  return startValue<Vector4>(std::move(getter), std::move(setter), end, duration, target.object());
}

Tween Tweens::fadeTo(TweenTarget target, Getter<Vector4> getter, Setter<Vector4> setter,
                     float alpha, float duration) {
  // The alpha alone is tweened, so a colour change made meanwhile is kept.
  return startValue<float>([getter] { return getter().a; },
                           [getter, setter](const float& a) {
                             Vector4 c = getter();
                             c.a = a;
                             setter(c);
                           },
                           alpha, duration, target.object());
}

Tween Tweens::valueTo(TweenTarget target, float from, float to, float duration,
                      Callback<void(float)> setter) {
  // No object holds the value: the getter only supplies the fixed start.
  return startValue<float>([from] { return from; },
                           [setter = std::move(setter)](const float& v) {
                             // An empty setter is accepted, and the tween then simply runs out its
                             // time.
                             if (setter) setter(v);
                           },
                           to, duration, target.object());
}

Tween Tweens::counterTo(TweenTarget target, int64_t from, int64_t to, float duration,
                        Callback<void(const std::string&)> setText, std::string suffix,
                        bool separators) {
  // A node of its own keeps the ends as 64-bit integers, where a float is exact only up to
  // 16,777,216. Steps are rounded: from 0 to 10, eased fraction 0.25 gives 2.5 and shows 3.
  return startTween(std::make_unique<detail::CounterTween>(from, to, duration, std::move(setText),
                                                           std::move(suffix), separators),
                    target.object());
}

// [SECTION] Timing

Tween Tweens::delayedCall(TweenTarget target, float seconds, Callback<void()> call,
                          bool ignoreTimeScale) {
  // The concrete pointer is kept so the fields can be set before ownership passes on. Negative
  // seconds count as 0, and the node checks completed() before calling, so a finished call is not
  // repeated.
  auto node = std::make_unique<detail::DelayedCallNode>(seconds, std::move(call));
  node->ease = Ease::Linear;
  node->ignoreTimeScale = ignoreTimeScale;
  return startTween(std::move(node), target.object());
}

Sequence Tweens::sequence() {
  // Uses start() directly because the id goes into a Sequence handle, not a Tween. The node begins
  // without a target, as it is not tied to one object.
  return Sequence(start(std::make_unique<detail::SequenceNode>(), nullptr));
}

// [SECTION] Everything at once

int Tweens::killTweensOf(const Object* target, bool complete) {
  TweenModule* m = module();
  // Without a module nothing can be running, so 0 is the true count and not an error code.
  return m ? m->killTweensOf(target, complete) : 0;
}

int Tweens::killAll(bool complete) {
  TweenModule* m = module();
  return m ? m->killAll(complete) : 0;
}

bool Tweens::isTweening(const Object* target) {
  TweenModule* m = module();
  // The null check comes first, so the module is asked only when there is one.
  return m && m->isTweening(target);
}

size_t Tweens::activeCount() {
  TweenModule* m = module();
  return m ? m->activeCount() : 0;
}

}  // namespace engine
