// SPDX-License-Identifier: MIT
// Delay and loop arithmetic shared by every kind of tween.
#include "engine/tween/tween_node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {

double TweenNode::fullDuration() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(delay) + static_cast<double>(cycleDuration()) * loops;
}

bool TweenNode::targetsAlive() const { return !_hasTarget || _target.get() != nullptr; }

float TweenNode::easedFraction(int64_t cycle, double local, bool atEnd) const {
  double d = cycleDuration();
  float f = atEnd || d <= 0 ? 1.0f : static_cast<float>(std::clamp(local / d, 0.0, 1.0));
  if (loopType == LoopType::Yoyo && (cycle % 2) == 1) f = 1.0f - f;
  return evaluateEase(ease, f, overshoot);
}

bool TweenNode::goTo(double position, bool callbacks) {
  _position = position;
  double t = position - delay;
  if (t < 0) {
    // Only a parent playing backwards brings a started node back into its delay.
    if (_started) {
      _completed = false;
      _callbacks = callbacks;
      render(0, 0, false);
    }
    return false;
  }
  if (!_started) {
    _started = true;
    ensureStartup();
    if (callbacks && onStart) onStart();
    if (dead) return false;
  }
  double d = cycleDuration();
  int64_t cycle = 0;
  double local = 0;
  bool atEnd = false;
  if (d <= 0) {
    // Nothing to play: the end at once, even for endless loops (which would never end).
    cycle = loops > 0 ? loops - 1 : 0;
    atEnd = true;
  } else if (loops >= 0 && t >= d * loops) {
    cycle = loops - 1;
    local = d;
    atEnd = true;
  } else {
    cycle = static_cast<int64_t>(std::floor(t / d));
    local = t - static_cast<double>(cycle) * d;
  }
  _callbacks = callbacks;
  render(cycle, local, atEnd);
  if (dead) return atEnd;
  if (callbacks && onUpdate) onUpdate();
  if (atEnd && !_completed) {
    _completed = true;
    if (callbacks && onComplete) onComplete();
  } else if (!atEnd) {
    _completed = false;
  }
  return atEnd;
}

void TweenNode::completeNow() {
  if (loops < 0) {
    // Endless: finish the cycle it is in.
    double d = cycleDuration();
    double t = std::max(0.0, _position - delay);
    loops = d > 0 ? static_cast<int>(std::floor(t / d)) + 1 : 1;
  }
  goTo(fullDuration());
}

void TweenNode::rewindNow() {
  if (_started) goTo(0, false);
  _position = 0;
  _started = false;
  _completed = false;
}

}  // namespace engine::detail
