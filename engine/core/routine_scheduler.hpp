// SPDX-License-Identifier: MIT
// Keeps every started routine and resumes those whose wait is over, once per frame, in the
// order they were started.
#pragma once

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/callback.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pooled.hpp"
#include "engine/core/routine.hpp"

namespace engine::detail {

// Started and ended all through a level: kept for the next.
struct RoutineState : Pooled {
  uint64_t id = 0;
  Routine::Handle handle;
  Component* owner = nullptr;
  std::shared_ptr<Liveness> ownerLiveness;
  WaitKind wait = WaitKind::None;
  double until = 0;
  Callback<bool()> predicate;
  uint64_t waitingOn = 0;  // a routine this one awaits
  uint64_t parent = 0;     // the routine that awaits this one as its child
  int64_t suspendedFrame = 0;
  bool running = false;
  bool finished = false;
  std::exception_ptr failure;         // what ended this routine, until handed on
  std::exception_ptr awaitedFailure;  // what the routine this one awaits failed with
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  RoutineHandle start(Component* owner, Routine routine, uint64_t parent = 0);
  void stop(uint64_t id);
  void stopAll(const Component* owner);
  bool isRunning(uint64_t id) const;
  size_t count() const { return _byId.size(); }
  // Resumes every routine whose wait is over (waits begun this frame count from the next).
  void resumeDue();
  // Frees the frames of finished and stopped routines.
  void collect();
  RoutineState* find(uint64_t id) const;

 private:
  void resume(RoutineState& s);
  void finish(RoutineState& s);
  void passOnFailure(RoutineState& s);
  bool due(const RoutineState& s) const;

  std::vector<std::unique_ptr<RoutineState>> _states;  // in start order
  std::unordered_map<uint64_t, RoutineState*, std::hash<uint64_t>, std::equal_to<uint64_t>,
                     PoolAllocator<std::pair<const uint64_t, RoutineState*>>>
      _byId;
  uint64_t _nextId = 0;
  bool _needsCollect = false;
};

}  // namespace engine::detail
