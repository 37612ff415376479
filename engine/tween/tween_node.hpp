// SPDX-License-Identifier: MIT
// The scheduler's view of a tween or a sequence: time, delay, loops and callbacks. The
// concrete kinds (value tweens, sequences, delayed calls) say what a moment in a cycle
// looks like.
#pragma once

#include <cstdint>
#include "engine/core/callback.hpp"

#include "engine/core/object.hpp"
#include "engine/core/pooled.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

enum class LoopType {
  // Every cycle starts again from the start value.
  Restart,
  // Odd cycles play backwards, so the tween goes there and back.
  Yoyo,
  // Every cycle continues from where the previous one ended (value tweens only; the others
  // treat it as Restart).
  Incremental,
};

namespace detail {

class SequenceNode;

// Tweens come and go all through a level: their storage is kept for the next.
class TweenNode : public Pooled {
 public:
  TweenNode() = default;
  virtual ~TweenNode() = default;
  TweenNode(const TweenNode&) = delete;
  TweenNode& operator=(const TweenNode&) = delete;

  // Seconds of one cycle, without the delay.
  virtual float cycleDuration() const = 0;
  // Delay plus every cycle; infinity with endless loops.
  double fullDuration() const;

  // Puts the node at `position` seconds after its start (its delay included), applying the
  // values of that moment and the callbacks passed on the way. Returns true once the end
  // is reached. Going back (a yoyo sequence playing its children backwards) is allowed.
  bool goTo(double position, bool callbacks = true);
  // Advances by `seconds` from the current position.
  bool advance(double seconds) { return goTo(_position + seconds); }
  // Jumps to the end (of the current cycle when the loops never end) with its callbacks.
  void completeNow();
  // Back to the start state; keeps the captured start values.
  void rewindNow();

  // False when a target this node (or anything in it) animates has been destroyed.
  virtual bool targetsAlive() const;
  bool hasTarget() const { return _hasTarget; }
  Object* target() const { return _target.get(); }
  void setTarget(Object* target) {
    _target = Ref<Object>(target);
    _hasTarget = target != nullptr;
  }

  virtual bool isSequence() const { return false; }
  // Turns the tween round: from its target value to the value the target has now, which it
  // shows at once. False for kinds that cannot (punches, shakes, sequences).
  virtual bool makeFrom() { return false; }

  // Settings; the handle writes them.
  Ease ease = kDefaultEase;
  float overshoot = kDefaultOvershoot;
  float delay = 0;
  int loops = 1;  // -1: for ever
  LoopType loopType = LoopType::Restart;
  bool ignoreTimeScale = false;
  bool relative = false;
  bool playing = true;
  Callback<void()> onStart;
  Callback<void()> onUpdate;
  Callback<void()> onComplete;

  // Scheduler state.
  uint32_t slot = 0;
  uint32_t generation = 0;
  int64_t createdFrame = 0;
  SequenceNode* parent = nullptr;
  bool dead = false;

  bool started() const { return _started; }
  bool completed() const { return _completed; }
  double position() const { return _position; }
  // Captures the start values now if they were not (from() needs them before the start).
  void ensureStartup() {
    if (!_startupDone) {
      _startupDone = true;
      startup();
    }
  }

 protected:
  // Reads the start values from the target; once, at the first start.
  virtual void startup() {}
  // The state at `local` seconds into cycle `cycle` (0-based). `atEnd` is true exactly
  // when the node has reached its very end.
  virtual void render(int64_t cycle, double local, bool atEnd) = 0;
  // The eased fraction of a cycle moment, with odd yoyo cycles mirrored; exact at the ends.
  float easedFraction(int64_t cycle, double local, bool atEnd) const;
  // Whether the goTo in progress runs callbacks (a rewind does not).
  bool callbacksOn() const { return _callbacks; }

 private:
  Ref<Object> _target;
  bool _hasTarget = false;
  bool _started = false;
  bool _startupDone = false;
  bool _completed = false;
  bool _callbacks = true;
  double _position = 0;
};

}  // namespace detail
}  // namespace engine
