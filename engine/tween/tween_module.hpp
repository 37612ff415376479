// SPDX-License-Identifier: MIT
// The engine module that owns and advances every tween, sequence and delayed call, in the
// frame's tween phase: game-time ones by the scaled delta, the others by the unscaled one.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

class TweenModule final : public EngineModule {
 public:
  TweenModule();
  ~TweenModule() override;
  TweenModule(const TweenModule&) = delete;
  TweenModule& operator=(const TweenModule&) = delete;

  // The live module, or null; the Tweens facade goes through it.
  static TweenModule* instance();

  void update(float deltaTime, float unscaledDeltaTime) override;

  // Takes a new node; it first advances in the update of a later frame than this one, so
  // that even a 0-second delayed call never runs in the frame that asked for it.
  detail::TweenId add(std::unique_ptr<detail::TweenNode> node);
  // The live node of a handle, or null.
  detail::TweenNode* resolve(const detail::TweenId& id) const;

  void kill(detail::TweenNode& node, bool complete);
  // Puts `child` on `sequence`'s timeline; refuses (with a log line) what cannot be placed.
  enum class Placement { Append, Join, Insert, Prepend };
  void place(const detail::TweenId& sequence, const detail::TweenId& child, Placement placement,
             float at);
  // Gives the live, not yet started sequence of a handle, or null with a log line.
  detail::SequenceNode* editableSequence(const detail::TweenId& id, const char* operation) const;

  // Kills the tweens whose target is `target` (or, for a GameObject, one of its
  // components). Returns how many.
  int killTweensOf(const Object* target, bool complete);
  int killAll(bool complete);
  bool isTweening(const Object* target) const;
  // Live top-level tweens and sequences, waiting ones included.
  size_t activeCount() const;

 private:
  struct Slot {
    std::unique_ptr<detail::TweenNode> node;
    uint32_t generation = 1;
  };

  void markDead(detail::TweenNode& node);
  void collect();
  std::vector<detail::TweenNode*> liveRoots() const;
  static bool matches(const detail::TweenNode& node, const Object* target);

  uint32_t _serial;
  std::vector<Slot> _slots;
  std::vector<uint32_t> _freeSlots;
  std::vector<uint32_t> _graveyard;
  // Advancing, in the order they were made.
  std::vector<detail::TweenNode*> _roots;
  // Made since the last update began; they join _roots at a later frame's update.
  std::vector<detail::TweenNode*> _pending;
};

}  // namespace engine
