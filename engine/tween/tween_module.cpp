// SPDX-License-Identifier: MIT
// Slots, generations and the per-frame advance of every tween.
#include "engine/tween/tween_module.hpp"

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/sequence_node.hpp"

namespace engine {

namespace {
TweenModule* g_instance = nullptr;
// Distinguishes the modules of successive engines, so that a handle kept from an earlier
// engine never finds a tween of a later one in the same slot.
uint32_t g_nextSerial = 1;
}  // namespace

TweenModule::TweenModule() : _serial(g_nextSerial++) {
  if (g_instance) Log::warn("tween: a second TweenModule replaces the first");
  g_instance = this;
}

TweenModule::~TweenModule() {
  // No callbacks run here: the scenes are gone and so is whatever they would touch.
  if (g_instance == this) g_instance = nullptr;
}

TweenModule* TweenModule::instance() { return g_instance; }

detail::TweenId TweenModule::add(std::unique_ptr<detail::TweenNode> node) {
  uint32_t index;
  if (!_freeSlots.empty()) {
    index = _freeSlots.back();
    _freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& slot = _slots[index];
  node->slot = index;
  node->generation = slot.generation;
  node->createdFrame = Time::frameCount();
  _pending.push_back(node.get());
  slot.node = std::move(node);
  return {index, slot.generation, _serial};
}

detail::TweenNode* TweenModule::resolve(const detail::TweenId& id) const {
  if (id.module != _serial || id.slot >= _slots.size()) return nullptr;
  const Slot& slot = _slots[id.slot];
  if (slot.generation != id.generation || !slot.node || slot.node->dead) return nullptr;
  return slot.node.get();
}

void TweenModule::markDead(detail::TweenNode& node) {
  if (node.dead) return;
  node.dead = true;
  Slot& slot = _slots[node.slot];
  // Old handles stop matching now; the memory goes at the next collect, when nothing on
  // the stack can still be using the node.
  if (++slot.generation == 0) slot.generation = 1;
  _graveyard.push_back(node.slot);
  if (node.isSequence()) {
    static_cast<detail::SequenceNode&>(node).forEachChild(
        [this](detail::TweenNode& child) { markDead(child); });
  }
}

void TweenModule::collect() {
  auto prune = [](std::vector<detail::TweenNode*>& list) {
    size_t w = 0;
    for (detail::TweenNode* n : list) {
      if (!n->dead && !n->parent) list[w++] = n;
    }
    list.resize(w);
  };
  prune(_roots);
  prune(_pending);
  for (uint32_t index : _graveyard) {
    _slots[index].node.reset();
    _freeSlots.push_back(index);
  }
  _graveyard.clear();
}

void TweenModule::update(float deltaTime, float unscaledDeltaTime) {
  collect();
  const int64_t frame = Time::frameCount();
  size_t keep = 0;
  for (detail::TweenNode* n : _pending) {
    if (n->createdFrame < frame) {
      _roots.push_back(n);
    } else {
      _pending[keep++] = n;
    }
  }
  _pending.resize(keep);

  // Callbacks may add tweens (they go to _pending) or kill any (they are only marked), so
  // _roots neither grows nor loses memory while it is walked.
  const size_t count = _roots.size();
  for (size_t i = 0; i < count; ++i) {
    detail::TweenNode* n = _roots[i];
    if (n->dead || n->parent) continue;
    // Checked for paused tweens too, so that they do not outlive their targets.
    if (!n->targetsAlive()) {
      markDead(*n);
      continue;
    }
    if (!n->playing) continue;
    double step = n->ignoreTimeScale ? unscaledDeltaTime : deltaTime;
    if (n->advance(step) && !n->dead && n->completed()) markDead(*n);
  }
  collect();
}

void TweenModule::kill(detail::TweenNode& node, bool complete) {
  if (node.dead) return;
  if (complete && node.targetsAlive()) {
    node.completeNow();
    if (node.dead) return;
  }
  markDead(node);
}

detail::SequenceNode* TweenModule::editableSequence(const detail::TweenId& id,
                                                    const char* operation) const {
  detail::TweenNode* node = resolve(id);
  if (!node) return nullptr;  // a dead handle: a quiet no-op like every other operation
  if (!node->isSequence()) {
    Log::error("tween: {} on a handle that is not a sequence", operation);
    return nullptr;
  }
  if (node->started()) {
    Log::error("tween: {} on a sequence that has already started; its layout is fixed", operation);
    return nullptr;
  }
  return static_cast<detail::SequenceNode*>(node);
}

void TweenModule::place(const detail::TweenId& sequence, const detail::TweenId& child,
                        Placement placement, float at) {
  detail::SequenceNode* seq = editableSequence(sequence, "adding a tween");
  if (!seq) return;
  detail::TweenNode* node = resolve(child);
  if (!node) {
    Log::error("tween: adding a killed or finished tween to a sequence");
    return;
  }
  if (node == seq || node->parent || node->started()) {
    Log::error("tween: a tween can join one sequence, once, before it starts");
    return;
  }
  if (node->loops < 0) {
    Log::warn("tween: endless loops inside a sequence play once");
    node->loops = 1;
  }
  node->parent = seq;
  switch (placement) {
    case Placement::Append:
      seq->appendNode(*node);
      break;
    case Placement::Join:
      seq->joinNode(*node);
      break;
    case Placement::Insert:
      seq->insertNode(at, *node);
      break;
    case Placement::Prepend:
      seq->prependNode(*node);
      break;
  }
}

bool TweenModule::matches(const detail::TweenNode& node, const Object* target) {
  const Object* t = node.target();
  if (!t || !target) return false;
  if (t == target) return true;
  auto* object = dynamic_cast<const GameObject*>(target);
  auto* component = dynamic_cast<const Component*>(t);
  return object && component && &component->gameObject() == object;
}

std::vector<detail::TweenNode*> TweenModule::liveRoots() const {
  std::vector<detail::TweenNode*> out;
  out.reserve(_roots.size() + _pending.size());
  for (auto* list : {&_roots, &_pending}) {
    for (detail::TweenNode* n : *list) {
      if (!n->dead && !n->parent) out.push_back(n);
    }
  }
  return out;
}

int TweenModule::killTweensOf(const Object* target, bool complete) {
  int killed = 0;
  // A snapshot: completion callbacks may start new tweens on the same target, which live on.
  for (detail::TweenNode* n : liveRoots()) {
    if (!n->dead && matches(*n, target)) {
      kill(*n, complete);
      ++killed;
    }
  }
  return killed;
}

int TweenModule::killAll(bool complete) {
  int killed = 0;
  for (detail::TweenNode* n : liveRoots()) {
    if (!n->dead) {
      kill(*n, complete);
      ++killed;
    }
  }
  return killed;
}

bool TweenModule::isTweening(const Object* target) const {
  for (detail::TweenNode* n : liveRoots()) {
    if (matches(*n, target)) return true;
  }
  return false;
}

size_t TweenModule::activeCount() const { return liveRoots().size(); }

}  // namespace engine
