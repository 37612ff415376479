// SPDX-License-Identifier: MIT
#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine_scheduler.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
detail::RoutineScheduler& scheduler() { return Engine::current().routines(); }
}  // namespace

// A finished routine can still be on record until the next collect(), so the scheduler checks its
// finished flag too. With no engine, the answer is false.
bool RoutineHandle::isRunning() const {
  Engine* e = Engine::tryCurrent();
  return id != 0 && e && e->routines().isRunning(id);
}

namespace {
// An exception_ptr cannot be inspected directly; throwing it again is how its message is reached.
void logFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    Log::error("A routine failed: {}", e.what());
  } catch (...) {
    Log::error("A routine failed with an unknown exception.");
  }
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
  // The scheduler hands it to whoever awaits this routine once the frame has ended.
  if (state) {
    state->failure = std::current_exception();
  } else {
    logFailure(std::current_exception());
  }
}

void detail::rethrowAwaitedFailure(Routine::Handle h) {
  RoutineState* s = h.promise().state;
  if (!s || !s->awaitedFailure) return;
  // The exchange clears the stored failure before throwing, so a routine that catches it does not
  // meet it again at its next co_await.
  std::rethrow_exception(std::exchange(s->awaitedFailure, nullptr));
}

void Routine::Awaiter::await_resume() const {
  if (parent) detail::rethrowAwaitedFailure(parent);
}

// Starts the child under the parent's owner and runs its first step at once. True leaves the
// parent suspended; false lets it carry on without giving up the frame.
bool Routine::Awaiter::await_suspend(Handle waiting) {
  parent = waiting;
  detail::RoutineState* ps = parent.promise().state;
  ENGINE_ASSERT(ps, "a routine must be started with startRoutine before it awaits");
  RoutineHandle h = scheduler().start(ps->owner, std::move(child), ps->id);
  // The child's first step may have stopped the parent: stay suspended to be collected.
  if (ps->finished) return true;
  if (!scheduler().isRunning(h.id)) return false;  // the child ended in its first step
  // Recorded only after the child's first step. Until then the parent is still marked running with
  // no wait, so finish() does not resume it from inside its own co_await.
  detail::suspendOn(parent, detail::WaitKind::Routine, 0, {}, h.id);
  return true;
}

void detail::suspendOn(Routine::Handle h, WaitKind kind, double secs, Callback<bool()> predicate,
                       uint64_t routineId) {
  RoutineState* s = h.promise().state;
  ENGINE_ASSERT(s, "a routine must be started with startRoutine before it awaits");
  s->wait = kind;
  // due() compares this with the current frame, so even a wait of zero seconds lasts until a later
  // frame.
  s->suspendedFrame = Time::frameCount();
  s->predicate = std::move(predicate);
  s->waitingOn = routineId;
  // Stored as an absolute time: 0.5 seconds asked for at 10.0 comes due at the first check at or
  // after 10.5.
  if (kind == WaitKind::GameTime) s->until = Time::time() + secs;
  if (kind == WaitKind::RealTime) s->until = Time::unscaledTime() + secs;
}

RoutineHandle startRoutine(Component* owner, Routine routine) {
  return scheduler().start(owner, std::move(routine));
}

void stopRoutine(RoutineHandle handle) {
  if (Engine* e = Engine::tryCurrent()) e->routines().stop(handle.id);
}

namespace detail {

RoutineScheduler::~RoutineScheduler() {
  for (auto& s : _states) {
    if (s->handle) s->handle.destroy();
  }
}

// Takes the coroutine frame over from the Routine, which no longer destroys it. An empty Routine
// gives an empty handle. The returned id may already have ended, since the first step runs in
// here.
RoutineHandle RoutineScheduler::start(Component* owner, Routine routine, uint64_t parent) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  auto state = std::make_unique<RoutineState>();
  RoutineState& s = *state;
  s.id = ++_nextId;
  s.handle = h;
  s.owner = owner;
  // Shared with the owner, so it can still be read after the owner's memory is gone.
  if (owner) s.ownerLiveness = owner->liveness();
  s.parent = parent;
  // The promise, the id and the list must all be in place before resume(), because the first step
  // may await, start or stop routines.
  h.promise().state = &s;
  _byId[s.id] = &s;
  _states.push_back(std::move(state));
  resume(s);
  return RoutineHandle{s.id};
}

RoutineState* RoutineScheduler::find(uint64_t id) const {
  auto it = _byId.find(id);
  return it == _byId.end() ? nullptr : it->second;
}

bool RoutineScheduler::isRunning(uint64_t id) const {
  RoutineState* s = find(id);
  return s && !s->finished;
}

void RoutineScheduler::stop(uint64_t id) {
  RoutineState* s = find(id);
  if (!s || s->finished) return;
  // Set before anything is destroyed, so that a destructor in the frame that stops this routine
  // again returns early.
  s->finished = true;
  _needsCollect = true;
  // A nested child goes with its parent.
  if (s->wait == WaitKind::Routine) {
    // The parent check separates a nested child from a routine awaited through its handle; the
    // latter keeps running when its waiter is stopped.
    if (RoutineState* child = find(s->waitingOn); child && child->parent == s->id) {
      stop(child->id);
    }
  }
  // A frame cannot be destroyed while it runs; collect() takes it once it has suspended.
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = nullptr;
  }
}

void RoutineScheduler::stopAll(const Component* owner) {
  if (!owner) return;
  // Goes by index because stop() runs destructors of the frame's locals, and a routine started
  // there would grow the list.
  for (size_t i = 0; i < _states.size(); ++i) {
    RoutineState& s = *_states[i];
    if (s.owner == owner && !s.finished) stop(s.id);
  }
}

void RoutineScheduler::resume(RoutineState& s) {
  s.running = true;
  // The old wait is cleared before the step, which sets a new one if it suspends again.
  s.wait = WaitKind::None;
  s.predicate = nullptr;
  s.handle.resume();
  s.running = false;
  if (s.finished) {
    _needsCollect = true;  // stopped while it ran
    return;
  }
  if (s.handle.done()) finish(s);
}

// The failure is passed on before the parent resumes, so that the parent's co_await finds it and
// throws. With A awaiting B awaiting C, the end of C resumes B, and if B then ends, A follows, all
// within one frame.
void RoutineScheduler::finish(RoutineState& s) {
  s.finished = true;
  _needsCollect = true;
  if (s.failure) passOnFailure(s);
  if (s.parent) {
    RoutineState* p = find(s.parent);
    // The parent continues in the same frame, as if the child's end were its own step.
    if (p && !p->finished && !p->running && p->wait == WaitKind::Routine && p->waitingOn == s.id) {
      resume(*p);
    }
  }
}

void RoutineScheduler::passOnFailure(RoutineState& s) {
  // Its parent (which may still be inside the co_await that started it) and every routine
  // waiting on its handle fail with it.
  bool handed = false;
  for (auto& other : _states) {
    RoutineState& w = *other;
    if (w.finished || &w == &s) continue;
    bool parent = s.parent == w.id;
    bool waiting = w.wait == WaitKind::Routine && w.waitingOn == s.id;
    if (parent || waiting) {
      // Each waiter gets a pointer to the same exception.
      w.awaitedFailure = s.failure;
      handed = true;
    }
  }
  if (!handed) logFailure(s.failure);
  s.failure = nullptr;
}

bool RoutineScheduler::due(const RoutineState& s) const {
  if (s.finished || s.running || !s.handle) return false;
  // A wait begun in frame 10 is first considered in frame 11. Waits on a routine are exempt and
  // may continue in the frame in which it ends.
  if (s.suspendedFrame >= Time::frameCount() && s.wait != WaitKind::Routine) return false;
  switch (s.wait) {
    case WaitKind::None:
      return false;
    case WaitKind::NextFrame:
      return true;
    case WaitKind::GameTime:
      return Time::time() >= s.until;
    case WaitKind::RealTime:
      return Time::unscaledTime() >= s.until;
    case WaitKind::Until:
      return s.predicate && s.predicate();
    case WaitKind::Routine:
      // Serves those waiting on a handle, and a parent whose child was stopped, since finish()
      // resumes only the parent of a child that ran to its end.
      return !isRunning(s.waitingOn);
  }
  return false;
}

void RoutineScheduler::resumeDue() {
  // Routines started during the pass have had their first step already and wait for the next pass.
  // Nothing is erased before collect(), so the indices hold.
  size_t n = _states.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState& s = *_states[i];
    if (s.finished) continue;
    // A routine does not outlive its owner: it is stopped here without another step. One with no
    // owner has no liveness and skips the test.
    if (s.ownerLiveness && !s.ownerLiveness->alive) {
      stop(s.id);
      continue;
    }
    if (due(s)) resume(s);
  }
  collect();
}

void RoutineScheduler::collect() {
  if (!_needsCollect) return;
  _needsCollect = false;
  auto keep = std::remove_if(_states.begin(), _states.end(), [&](std::unique_ptr<RoutineState>& s) {
    // A routine still inside its step is kept; resume() sets _needsCollect again when that step
    // returns.
    if (!s->finished || s->running) return false;
    // A routine that ran to its end is still suspended at its final point and is freed here; one
    // that stop() destroyed has a null handle.
    if (s->handle) s->handle.destroy();
    _byId.erase(s->id);
    return true;
  });
  _states.erase(keep, _states.end());
}

}  // namespace detail
}  // namespace engine
