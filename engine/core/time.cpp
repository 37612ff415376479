// SPDX-License-Identifier: MIT
#include "engine/core/time.hpp"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {

// Holds the frame clock in one static state that the Time accessors read and the setters change.
// beginFrame advances it by one frame; while setInFixedTimeStep has the flag on, deltaTime()
// answers with the fixed step instead of the frame's.
struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = Time::kBaseFixedDeltaTime;
  float maximumDeltaTime = 1.0f / 3.0f;
  double time = 0;
  double unscaledTime = 0;
  int64_t frameCount = 0;
  bool inFixed = false;
  float fixedStepFraction = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TimeState& s() {
  static TimeState state;
  return state;
}

}  // namespace

float Time::deltaTime() { return s().inFixed ? s().fixedDeltaTime : s().deltaTime; }
float Time::unscaledDeltaTime() { return s().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return s().fixedDeltaTime; }
float Time::timeScale() { return s().timeScale; }
float Time::maximumDeltaTime() { return s().maximumDeltaTime; }
double Time::time() { return s().time; }
double Time::unscaledTime() { return s().unscaledTime; }
int64_t Time::frameCount() { return s().frameCount; }
bool Time::inFixedTimeStep() { return s().inFixed; }
float Time::fixedStepFraction() { return s().fixedStepFraction; }
void Time::setFixedStepFraction(float fraction) {
  s().fixedStepFraction = std::clamp(fraction, 0.0f, 1.0f);
}

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s().start).count();
}

// Overwrites a step set earlier with setFixedDeltaTime. A scale of 0.5 gives a step of 0.01 s; a
// negative scale counts as 0, which makes the step 0 too.
void Time::setTimeScale(float scale) {
  s().timeScale = std::max(0.0f, scale);
  s().fixedDeltaTime = kBaseFixedDeltaTime * s().timeScale;
}

void Time::setFixedDeltaTime(float seconds) { s().fixedDeltaTime = std::max(0.0f, seconds); }
void Time::setMaximumDeltaTime(float seconds) { s().maximumDeltaTime = std::max(1e-4f, seconds); }

// The new state also takes a new start time, so realtimeSinceStartup() begins again from 0.
void Time::reset() { s() = TimeState{}; }

void Time::beginFrame(double unscaledSeconds) {
  TimeState& t = s();
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
  t.unscaledTime += unscaledSeconds;
  // Capped first, then scaled: with the default cap, a 0.5 s frame at scale 0.5 gives 1/3 × 0.5,
  // about 0.167 s, while unscaledTime gains the full 0.5 s.
  t.deltaTime = std::min(t.unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
}

void Time::setInFixedTimeStep(bool inside) { s().inFixed = inside; }

}  // namespace engine
