// SPDX-License-Identifier: MIT
// Handle operations: each resolves its slot through the live module and does nothing when
// the tween is gone.
#include "engine/tween/tween.hpp"

#include "engine/core/log.hpp"
#include "engine/tween/sequence_node.hpp"
#include "engine/tween/tween_module.hpp"

namespace engine {

namespace detail {

namespace {

// Null without a live module, for an id from another module, for an outdated generation and for a
// dead node. Use the pointer at once and don't store it: collect() frees dead nodes.
TweenNode* find(const TweenId& id) {
  TweenModule* m = TweenModule::instance();
  return m ? m->resolve(id) : nullptr;
}

// Playback of a tween inside a sequence belongs to the sequence.
TweenNode* findControllable(const TweenId& id, const char* operation) {
  TweenNode* n = find(id);
  // A sequence holds plain pointers to its children and moves them through goTo() without reading
  // their playing flag. Pausing a child would do nothing, and killing one alone would leave the
  // sequence pointing at freed memory after collect().
  if (n && n->parent) {
    Log::warn("tween: {} on a tween inside a sequence; control the sequence instead", operation);
    return nullptr;
  }
  return n;
}

}  // namespace

template <class Self>
bool TweenControl<Self>::isActive() const {
  return find(_id) != nullptr;
}

template <class Self>
bool TweenControl<Self>::isPlaying() const {
  TweenNode* n = find(_id);
  if (!n) return false;
  // Sequences nest, so the climb ends at the outermost one, whose flag update() tests.
  if (n->parent) {
    TweenNode* root = n;
    while (root->parent) root = root->parent;
    return root->playing;
  }
  return n->playing;
}

template <class Self>
double TweenControl<Self>::elapsed() const {
  TweenNode* n = find(_id);
  return n ? n->position() : 0.0;
}

template <class Self>
float TweenControl<Self>::duration() const {
  TweenNode* n = find(_id);
  return n ? n->cycleDuration() : 0.0f;
}

template <class Self>
Self TweenControl<Self>::setEase(Ease ease, float overshoot) const {
  if (TweenNode* n = find(_id)) {
    n->ease = ease;
    n->overshoot = overshoot;
  }
  return self();
}

// An item's length on a timeline is fixed when it is placed, so set delay and loops before that. A
// 1 s tween given a 0.5 s delay after being appended is still cut off at 1 s, halfway through.
template <class Self>
Self TweenControl<Self>::setDelay(float seconds) const {
  if (TweenNode* n = find(_id)) n->delay = std::max(0.0f, seconds);
  return self();
}

template <class Self>
Self TweenControl<Self>::setLoops(int loops, LoopType type) const {
  if (TweenNode* n = find(_id)) {
    // 0 and other negatives than -1 are read as "once" and "for ever".
    n->loops = loops < 0 ? -1 : std::max(1, loops);
    n->loopType = type;
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::setIgnoreTimeScale(bool ignore) const {
  // Read by update() for top-level nodes; a child follows the clock of its sequence.
  if (TweenNode* n = find(_id)) n->ignoreTimeScale = ignore;
  return self();
}

template <class Self>
Self TweenControl<Self>::setRelative(bool relative) const {
  if (TweenNode* n = find(_id)) {
    if (n->started()) {
      Log::warn("tween: setRelative after the tween started has no effect");
    } else {
      n->relative = relative;
    }
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::setTarget(Object* target) const {
  // Null unties the tween, so targetsAlive() no longer stops it on that account.
  if (TweenNode* n = find(_id)) n->setTarget(target);
  return self();
}

template <class Self>
Self TweenControl<Self>::from() const {
  if (TweenNode* n = find(_id)) {
    if (n->started()) {
      // makeFrom() does the turning round as well as reporting it, so the started check has to
      // come first.
      Log::warn("tween: from() after the tween started has no effect");
    } else if (!n->makeFrom()) {
      Log::warn("tween: from() is not available for this kind of tween");
    }
  }
  return self();
}

template <class Self>
Self TweenControl<Self>::onStart(Callback<void()> callback) const {
  if (TweenNode* n = find(_id)) n->onStart = std::move(callback);
  return self();
}

template <class Self>
Self TweenControl<Self>::onUpdate(Callback<void()> callback) const {
  if (TweenNode* n = find(_id)) n->onUpdate = std::move(callback);
  return self();
}

template <class Self>
Self TweenControl<Self>::onComplete(Callback<void()> callback) const {
  // Replaces an earlier callback. Reaching the end runs it, a plain kill does not, and after a
  // rewind it can run again.
  if (TweenNode* n = find(_id)) n->onComplete = std::move(callback);
  return self();
}

template <class Self>
void TweenControl<Self>::pause() const {
  if (TweenNode* n = findControllable(_id, "pause")) n->playing = false;
}

template <class Self>
void TweenControl<Self>::play() const {
  if (TweenNode* n = findControllable(_id, "play")) n->playing = true;
}

template <class Self>
void TweenControl<Self>::togglePause() const {
  if (TweenNode* n = findControllable(_id, "togglePause")) n->playing = !n->playing;
}

template <class Self>
void TweenControl<Self>::restart() const {
  if (TweenNode* n = findControllable(_id, "restart")) {
    // Rewinds without callbacks and clears the started state, so the delay plays again and onStart
    // is due again.
    n->rewindNow();
    n->playing = true;
  }
}

template <class Self>
void TweenControl<Self>::rewind() const {
  if (TweenNode* n = findControllable(_id, "rewind")) {
    n->rewindNow();
    n->playing = false;
  }
}

template <class Self>
void TweenControl<Self>::kill(bool complete) const {
  // The module can't be null here, as the node was just resolved through it.
  if (TweenNode* n = findControllable(_id, "kill")) TweenModule::instance()->kill(*n, complete);
}

// The members are defined in this source file, so these instantiations let other files link to
// them. They must stay below the definitions.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

}  // namespace detail

namespace {

// Returns the same handle even when place() refuses, so a chain carries on.
Sequence placeIn(const Sequence& s, const Tween& t, TweenModule::Placement p, float at) {
  if (TweenModule* m = TweenModule::instance()) m->place(s.id(), t.id(), p, at);
  return s;
}

// `fn` runs before this returns, or not at all, which lets the lambdas below capture their
// parameters by reference.
template <class Fn>
Sequence edit(const Sequence& s, const char* operation, Fn&& fn) {
  if (TweenModule* m = TweenModule::instance()) {
    if (detail::SequenceNode* seq = m->editableSequence(s.id(), operation)) fn(*seq);
  }
  return s;
}

}  // namespace

Sequence Sequence::append(const Tween& tween) const {
  return placeIn(*this, tween, TweenModule::Placement::Append, 0);
}
// After appending 2 s and then 3 s, a join starts at 2. Callbacks count as placed too, and after a
// prepend it starts at 0.
Sequence Sequence::join(const Tween& tween) const {
  return placeIn(*this, tween, TweenModule::Placement::Join, 0);
}
Sequence Sequence::insert(float at, const Tween& tween) const {
  return placeIn(*this, tween, TweenModule::Placement::Insert, at);
}
Sequence Sequence::prepend(const Tween& tween) const {
  return placeIn(*this, tween, TweenModule::Placement::Prepend, 0);
}
// Moves only the end: after a 2 s tween and a 1 s interval, the next append starts at 3, but a
// join still starts at 0.
Sequence Sequence::appendInterval(float seconds) const {
  return edit(*this, "appendInterval", [&](detail::SequenceNode& s) { s.appendInterval(seconds); });
}
Sequence Sequence::prependInterval(float seconds) const {
  return edit(*this, "prependInterval",
              [&](detail::SequenceNode& s) { s.prependInterval(seconds); });
}
Sequence Sequence::appendCallback(Callback<void()> callback) const {
  return edit(*this, "appendCallback",
              [&](detail::SequenceNode& s) { s.appendCallback(std::move(callback)); });
}
// A negative time becomes 0, and a time past the end lengthens the timeline to reach it.
Sequence Sequence::insertCallback(float at, Callback<void()> callback) const {
  return edit(*this, "insertCallback",
              [&](detail::SequenceNode& s) { s.insertCallback(at, std::move(callback)); });
}

}  // namespace engine
