// SPDX-License-Identifier: MIT
// Handles to running tweens and sequences. A handle never owns and never dangles: it holds
// a slot, a generation and the module's serial, and once the tween is killed or finished
// every query reads false and every operation does nothing.
#pragma once

#include <cstdint>
#include "engine/core/callback.hpp"

#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine {

class Tween;

namespace detail {

// All zero is the null handle: generations start at one.
struct TweenId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  uint32_t module = 0;
  friend bool operator==(const TweenId&, const TweenId&) = default;
};

// The fluent operations shared by Tween and Sequence; setters return the handle so that
// calls chain, and all of them are no-ops on a dead handle.
template <class Self>
class TweenControl {
 public:
  // Running (possibly paused or waiting out its delay), not killed and not finished.
  bool isActive() const;
  // Active and not paused.
  bool isPlaying() const;
  // Seconds played since the start, the delay included.
  double elapsed() const;
  // One cycle, without the delay; 0 on a dead handle.
  float duration() const;
  explicit operator bool() const { return isActive(); }

  Self setEase(Ease ease, float overshoot = kDefaultOvershoot) const;
  Self setDelay(float seconds) const;
  // loops: a count, or -1 for ever.
  Self setLoops(int loops, LoopType type = LoopType::Restart) const;
  // Advance on real time, not slowed or stopped by the time scale.
  Self setIgnoreTimeScale(bool ignore = true) const;
  Self setUpdate(bool ignoreTimeScale) const { return setIgnoreTimeScale(ignoreTimeScale); }
  // The end value is an offset from the value at the start.
  Self setRelative(bool relative = true) const;
  // The object whose destruction stops this tween; killTweensOf finds it by this.
  Self setTarget(Object* target) const;
  // Play from the given value to the current one; the target shows the given value at once.
  // Call it after setRelative.
  Self from() const;
  Self onStart(Callback<void()> callback) const;
  Self onUpdate(Callback<void()> callback) const;
  Self onComplete(Callback<void()> callback) const;

  void pause() const;
  void play() const;
  void togglePause() const;
  // From the beginning (delay included), playing.
  void restart() const;
  // Back to the beginning, paused.
  void rewind() const;
  // Stops; with `complete` it first jumps to the end and runs onComplete.
  void kill(bool complete = false) const;
  // Jumps to the end, runs onComplete, and ends the tween.
  void complete() const { kill(true); }

  const TweenId& id() const { return _id; }
  friend bool operator==(const TweenControl& a, const TweenControl& b) { return a._id == b._id; }

 protected:
  TweenControl() = default;
  explicit TweenControl(TweenId id) : _id(id) {}
  Self self() const { return Self(_id); }
  TweenId _id;
};

}  // namespace detail

class Tween : public detail::TweenControl<Tween> {
 public:
  Tween() = default;
  explicit Tween(detail::TweenId id) : TweenControl(id) {}
};

// Tweens added to a sequence are played by it: control them through the sequence. Build
// the layout before the sequence's first update.
class Sequence : public detail::TweenControl<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(detail::TweenId id) : TweenControl(id) {}
  operator Tween() const { return Tween(_id); }

  // At the current end of the timeline.
  Sequence append(const Tween& tween) const;
  // At the same moment as the previously placed tween.
  Sequence join(const Tween& tween) const;
  Sequence insert(float at, const Tween& tween) const;
  // At the start, everything else moved later by its length.
  Sequence prepend(const Tween& tween) const;
  Sequence appendInterval(float seconds) const;
  Sequence prependInterval(float seconds) const;
  Sequence appendCallback(Callback<void()> callback) const;
  Sequence insertCallback(float at, Callback<void()> callback) const;
};

}  // namespace engine
