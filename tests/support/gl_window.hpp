// SPDX-License-Identifier: MIT
// An off-screen OpenGL window for drawing tests and benchmarks: SDL's
// off-screen driver first (no X server needed), then a display (Xvfb) if there is one.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/window.hpp"

namespace engine::test {

// `preferDisplay`: a display (Xvfb) first when there is one, as the game's own windowed
// screenshots are drawn.
inline std::unique_ptr<Window> openOffscreenWindow(std::string& error, int width = 540,
                                                   int height = 960, bool preferDisplay = false,
                                                   bool depthAndStencil = false, int samples = 1) {
  const char* given = std::getenv("SDL_VIDEODRIVER");
  const std::string original = given ? given : "";
  std::vector<std::string> drivers = {"offscreen"};
  if (!original.empty() && original != "offscreen") drivers.push_back(original);
  if (std::getenv("DISPLAY")) {
    if (preferDisplay) {
      drivers.insert(drivers.begin(), "x11");
    } else {
      drivers.push_back("x11");
    }
  }
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.targetFrameRate = 0;
  o.depthAndStencil = depthAndStencil;
  o.samples = samples;
  std::string reasons;
  std::unique_ptr<Window> w;
  for (const std::string& d : drivers) {
    setenv("SDL_VIDEODRIVER", d.c_str(), 1);
    std::string why;
    w = Window::create(o, why);
    if (w) break;
    reasons += (reasons.empty() ? "" : "; ") + d + ": " + why;
  }
  if (original.empty()) {
    unsetenv("SDL_VIDEODRIVER");
  } else {
    setenv("SDL_VIDEODRIVER", original.c_str(), 1);
  }
  if (!w) error = reasons;
  return w;
}

}  // namespace engine::test
