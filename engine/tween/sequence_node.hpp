// SPDX-License-Identifier: MIT
// A timeline of tweens and callbacks played as one tween, with its own delay and loops.
#pragma once

#include "engine/core/callback.hpp"
#include "engine/core/pooled.hpp"

#include "engine/tween/tween_node.hpp"

namespace engine::detail {

class SequenceNode final : public TweenNode {
 public:
  SequenceNode() { ease = Ease::Linear; }
  float cycleDuration() const override { return static_cast<float>(_duration); }
  bool isSequence() const override { return true; }
  bool targetsAlive() const override;

  // The layout; the module allows it only before the sequence starts. Children are owned by
  // the module's slots, not by the sequence.
  void appendNode(TweenNode& node) { insertItem(_duration, &node, {}); }
  void joinNode(TweenNode& node) { insertItem(_lastPlaced, &node, {}); }
  void insertNode(double at, TweenNode& node) { insertItem(at, &node, {}); }
  void prependNode(TweenNode& node);
  void insertCallback(double at, Callback<void()> call) {
    insertItem(at, nullptr, std::move(call));
  }
  void appendCallback(Callback<void()> call) { insertCallback(_duration, std::move(call)); }
  void appendInterval(double seconds) { _duration += std::max(0.0, seconds); }
  void prependInterval(double seconds);

  template <class Fn>
  void forEachChild(Fn&& fn) const {
    for (const Item& item : _items) {
      if (item.node) fn(*item.node);
    }
  }

 protected:
  void render(int64_t cycle, double local, bool atEnd) override;

 private:
  struct Item {
    TweenNode* node = nullptr;
    Callback<void()> callback;
    double start = 0;
    double length = 0;
  };

  void insertItem(double at, TweenNode* node, Callback<void()> call);
  void shiftAll(double seconds);
  // Moves the timeline from `_time` to `to` (sequence time, either direction).
  void sweep(double to, bool callbacks);
  double sequenceTime(int64_t cycle, double local) const;
  bool backwards(int64_t cycle) const { return loopType == LoopType::Yoyo && cycle % 2 == 1; }

  PooledVector<Item> _items;  // by start time, then in the order they were added
  double _duration = 0;
  double _lastPlaced = 0;
  int64_t _cycle = -1;  // the cycle last rendered; -1 before the first
  double _time = 0;     // where on the timeline the children stand
  bool _fresh = true;   // a cycle has just begun: things at its very start are still due
};

}  // namespace engine::detail
