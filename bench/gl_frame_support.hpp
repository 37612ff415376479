// SPDX-License-Identifier: MIT
// What the drawing benchmarks share: the off-screen window, the renderer drawing into it,
// the bare clear and swap a frame's cost is set against, and a frame's time.
#pragma once

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/window.hpp"
#include "tests/support/gl_window.hpp"

namespace engine::bench {

// The window, or null with the benchmark skipped.
inline std::unique_ptr<Window> openWindow(benchmark::State& state) {
  std::string error;
  auto w = test::openOffscreenWindow(error);
  if (!w) state.SkipWithError(("no OpenGL surface: " + error).c_str());
  return w;
}

// The renderer, or null with the benchmark skipped.
inline std::unique_ptr<GlRenderer> createRenderer(benchmark::State& state,
                                                  const GlRendererOptions& options = {}) {
  std::string error;
  auto gl = GlRenderer::create(options, error);
  if (!gl) state.SkipWithError(error.c_str());
  return gl;
}

// Draws through `gl` into `window`, each frame finished before the next is timed.
inline void drawInto(Engine& engine, std::unique_ptr<GlRenderer> gl, Window& window) {
  engine.addModule<RenderModule>(std::move(gl)).setPresent([&window] {
    window.swap();
    glFinish();
  });
}

inline void clearAndSwap(Window& window) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0.2f, 0.4f, 0.8f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  window.swap();
  glFinish();
}

// Milliseconds of one clear and swap of `window`, the mean of many after a warm-up: the
// floor a frame's ratio is taken to.
inline double clearAndSwapMs(Window& window) {
  for (int i = 0; i < 20; ++i) clearAndSwap(window);
  const int n = 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) clearAndSwap(window);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
         n;
}

// Milliseconds a measured iteration since `t0`.
inline double msPerIteration(const benchmark::State& state,
                             std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
         static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace engine::bench
