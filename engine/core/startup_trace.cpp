// SPDX-License-Identifier: MIT
#include "engine/core/startup_trace.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::StartupTrace {

namespace {

using Clock = std::chrono::steady_clock;

struct TraceState {
  // Read during static set-up: the stages are timed from as close to the process's start as
  // the program itself can see (the dynamic loader's work before it is not in the figures).
  Clock::time_point loaded = Clock::now();
  bool enabled = [] {
    const char* v = std::getenv("HR_STARTUP_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  double last = 0.0;
};

TraceState& state() {
  static TraceState s;
  return s;
}

// Constructs the state while the program loads, not at the first mark.
[[maybe_unused]] const bool g_touched = (state(), true);

}  // namespace

bool enabled() { return state().enabled; }

double millisecondsSinceLoad() {
  return std::chrono::duration<double, std::milli>(Clock::now() - state().loaded).count();
}

void mark(std::string_view stage) {
  TraceState& s = state();
  if (!s.enabled) return;
  const double now = millisecondsSinceLoad();
  std::fputs(
      fmt::format("start-up: {:8.1f} ms {:+8.1f} ms  {}\n", now, now - s.last, stage).c_str(),
      stderr);
  s.last = now;
}

}  // namespace engine::StartupTrace
