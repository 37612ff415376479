// SPDX-License-Identifier: MIT
// What draws a frame. GlRenderer draws with OpenGL 3.3 into the current context; the null
// renderer draws nothing, for runs without a display, and works out the frame (visibility,
// order, statistics) only when asked to. The game sees only this interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/frame_plan.hpp"

namespace engine {

// Rows from the top, three bytes (RGB) a pixel.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Draws every enabled camera's view at Screen's size.
  virtual void renderFrame() = 0;
  virtual const char* name() const = 0;
  // The last frame drawn, or false with a reason.
  virtual bool readFrame(PixelImage& out, std::string& error) const = 0;
  // Writes the last frame drawn as a PNG.
  bool saveScreenshot(const std::string& path, std::string& error) const;

  const RenderStats& stats() const { return _plan.stats; }
  ShadowQuality shadowQuality() const { return _planOptions.shadows; }
  int framesRendered() const { return _frames; }

 protected:
  detail::FramePlan _plan;
  detail::FramePlanOptions _planOptions;
  int _frames = 0;
};

class NullRenderer final : public Renderer {
 public:
  // A headless run only counts its frames: the plan is most of a frame's work and nothing
  // reads it. `planFrames` builds it anyway, for what checks visibility and statistics.
  explicit NullRenderer(bool planFrames = false) : _planFrames(planFrames) {}
  void renderFrame() override;
  const char* name() const override { return "null"; }
  bool readFrame(PixelImage& out, std::string& error) const override;

 private:
  bool _planFrames;
};

// Writes rows-from-the-top RGB as a PNG; false with a reason naming the file.
bool writePng(const std::string& path, const PixelImage& image, std::string& error);

}  // namespace engine
