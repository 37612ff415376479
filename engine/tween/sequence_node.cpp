// SPDX-License-Identifier: MIT
// Playing a timeline: children are applied in time order, so a tween that starts where
// another ends reads its start value after the other has finished.
#include "engine/tween/sequence_node.hpp"

#include <algorithm>

namespace engine::detail {

bool SequenceNode::targetsAlive() const {
  if (!TweenNode::targetsAlive()) return false;
  for (const Item& item : _items) {
    if (item.node && !item.node->targetsAlive()) return false;
  }
  return true;
}

void SequenceNode::insertItem(double at, TweenNode* node, Callback<void()> call) {
  Item item;
  item.node = node;
  item.callback = std::move(call);
  item.start = std::max(0.0, at);
  item.length = node ? node->fullDuration() : 0.0;
  auto pos = std::upper_bound(_items.begin(), _items.end(), item.start,
                              [](double s, const Item& i) { return s < i.start; });
  _items.insert(pos, std::move(item));
  _lastPlaced = std::max(0.0, at);
  _duration = std::max(_duration, std::max(0.0, at) + (node ? node->fullDuration() : 0.0));
}

void SequenceNode::shiftAll(double seconds) {
  for (Item& item : _items) item.start += seconds;
  _duration += seconds;
  _lastPlaced += seconds;
}

void SequenceNode::prependNode(TweenNode& node) {
  shiftAll(node.fullDuration());
  insertItem(0, &node, {});
}

void SequenceNode::prependInterval(double seconds) { shiftAll(std::max(0.0, seconds)); }

double SequenceNode::sequenceTime(int64_t cycle, double local) const {
  return backwards(cycle) ? _duration - local : local;
}

void SequenceNode::sweep(double to, bool callbacks) {
  const double from = _time;
  const bool fresh = _fresh;
  _fresh = false;
  _time = to;
  if (to >= from) {
    for (size_t i = 0; i < _items.size(); ++i) {
      Item& item = _items[i];
      double end = item.start + item.length;
      if (item.start > to) break;
      if (!item.node) {
        if ((item.start > from || (fresh && item.start >= from)) && callbacks && item.callback) {
          item.callback();
        }
      } else if (end > from || (fresh && end >= from)) {
        item.node->goTo(std::clamp(to - item.start, 0.0, item.length), callbacks);
      }
      if (dead) return;
    }
  } else {
    for (size_t i = _items.size(); i-- > 0;) {
      Item& item = _items[i];
      double end = item.start + item.length;
      if (end < to || item.start > from) continue;
      if (!item.node) {
        // Strictly inside: the ends of the timeline belong to the forward pass.
        if (item.start > to && item.start < from && callbacks && item.callback) item.callback();
      } else if (item.node->started()) {
        item.node->goTo(std::clamp(to - item.start, 0.0, item.length), callbacks);
      }
      if (dead) return;
    }
    // Back at the very start: what sits at time 0 is due again when it plays forward.
    if (to <= 0) _fresh = true;
  }
}

void SequenceNode::render(int64_t cycle, double local, bool /*atEnd*/) {
  const bool callbacks = callbacksOn();
  if (_cycle < 0) {
    _cycle = 0;
    _time = 0;
    _fresh = true;
  }
  if (cycle < _cycle) {
    // Rewinding, or a parent playing backwards.
    _cycle = cycle;
    sweep(sequenceTime(cycle, local), false);
    return;
  }
  // Whole cycles passed in one step (a long frame): play each out, but only a bounded number
  // one by one so that a tiny looping sequence cannot stall a frame.
  constexpr int64_t kMaxCyclesPerStep = 64;
  if (cycle - _cycle > kMaxCyclesPerStep) _cycle = cycle - kMaxCyclesPerStep;
  while (_cycle < cycle) {
    sweep(backwards(_cycle) ? 0.0 : _duration, callbacks);
    if (dead) return;
    ++_cycle;
    if (loopType != LoopType::Yoyo) sweep(0.0, false);  // back to the start state, silently
    if (dead) return;
    _fresh = true;
  }
  sweep(sequenceTime(cycle, local), callbacks);
}

}  // namespace engine::detail
