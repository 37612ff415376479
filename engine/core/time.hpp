// SPDX-License-Identifier: MIT
// Frame time, scaled and unscaled. The engine's tick writes it; everybody reads it.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // The physics step at a time scale of 1; the step follows the time scale in proportion
  // so that physics slows smoothly in slow motion.
  static constexpr float kBaseFixedDeltaTime = 0.02f;

  // Scaled; inside fixedUpdate and physics callbacks it is the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static float maximumDeltaTime();
  // Scaled seconds since the engine started.
  static double time();
  static double unscaledTime();
  // Wall-clock seconds since the engine started (not the frame clock).
  static double realtimeSinceStartup();
  static int64_t frameCount();
  static bool inFixedTimeStep();
  // How far the frame has run into the next physics step, 0 to 1: what a body drawn
  // between its last two steps blends by, so that it moves on every frame although the
  // physics steps at 50 Hz under 60 Hz frames.
  static float fixedStepFraction();

  // Sets the time scale and the fixed step (kBaseFixedDeltaTime × scale) together.
  static void setTimeScale(float scale);
  static void setFixedDeltaTime(float seconds);
  static void setMaximumDeltaTime(float seconds);

  // For the engine: start afresh, and advance one frame.
  static void reset();
  static void beginFrame(double unscaledSeconds);
  static void setInFixedTimeStep(bool inside);
  static void setFixedStepFraction(float fraction);
};

}  // namespace engine
