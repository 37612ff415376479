// SPDX-License-Identifier: MIT
// Routines: C++20 coroutines that the engine resumes once per frame. The first step runs
// inside the call that starts the routine; a routine suspends with
//   co_await nextFrame();           // the next frame
//   co_await seconds(t);            // t seconds of game time (stretched by the time scale)
//   co_await realSeconds(t);        // t seconds of unscaled time
//   co_await until(predicate);      // the first frame the predicate holds
//   co_await otherRoutine();        // a nested routine, to its end
//   co_await handle;                // a routine started elsewhere, to its end
// An exception that leaves a routine ends it. If another routine awaits it, the exception
// is thrown again from that co_await, so a failed step fails the routine that depends on
// it; a failure that nobody awaits is written to the log.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/callback.hpp"
#include "engine/core/object_pool.hpp"

namespace engine {

class Component;

namespace detail {
struct RoutineState;
class RoutineScheduler;
}  // namespace detail

// Names a started routine; empty when it could not start. Reads as not running once the
// routine has ended or been stopped.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool isRunning() const;
  friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // A routine's frame is made at each call and freed when it ends: kept for the next.
    static void* operator new(std::size_t size) { return detail::poolAllocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::poolFree(frame, size);
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (_handle) _handle.destroy();
      _handle = std::exchange(o._handle, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (_handle) _handle.destroy();
  }

  explicit operator bool() const { return static_cast<bool>(_handle); }
  Handle release() { return std::exchange(_handle, nullptr); }

  // co_await of a routine runs it as a child: to its end, stopped with its parent.
  struct Awaiter {
    Routine& child;
    Handle parent = nullptr;
    bool await_ready() const noexcept { return !child._handle; }
    bool await_suspend(Handle waiting);
    void await_resume() const;
  };
  Awaiter operator co_await() && { return Awaiter{*this}; }
  Awaiter operator co_await() & { return Awaiter{*this}; }

 private:
  Handle _handle;
};

namespace detail {
enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, Routine };
void suspendOn(Routine::Handle h, WaitKind kind, double seconds = 0,
               Callback<bool()> predicate = {}, uint64_t routineId = 0);
// Throws what the routine that `h` awaited failed with, if it failed.
void rethrowAwaitedFailure(Routine::Handle h);

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { suspendOn(h, kind, seconds); }
  void await_resume() const noexcept {}
};

struct UntilAwaiter {
  Callback<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) { suspendOn(h, WaitKind::Until, 0, std::move(predicate)); }
  void await_resume() const noexcept {}
};

struct HandleAwaiter {
  RoutineHandle target;
  Routine::Handle waiting = nullptr;
  bool await_ready() const { return !target.isRunning(); }
  void await_suspend(Routine::Handle h) {
    waiting = h;
    suspendOn(h, WaitKind::Routine, 0, {}, target.id);
  }
  void await_resume() const {
    if (waiting) rethrowAwaitedFailure(waiting);
  }
};
}  // namespace detail

inline detail::WaitAwaiter nextFrame() { return {detail::WaitKind::NextFrame}; }
inline detail::WaitAwaiter seconds(double s) { return {detail::WaitKind::GameTime, s}; }
inline detail::WaitAwaiter realSeconds(double s) { return {detail::WaitKind::RealTime, s}; }
inline detail::UntilAwaiter until(Callback<bool()> predicate) { return {std::move(predicate)}; }
inline detail::HandleAwaiter operator co_await(RoutineHandle h) { return {h}; }

// Starts a routine owned by `owner` (null: owned by the engine, stopped only by
// stopRoutine or engine shutdown). Component::startRoutine is the usual way in.
RoutineHandle startRoutine(Component* owner, Routine routine);
void stopRoutine(RoutineHandle handle);

}  // namespace engine
