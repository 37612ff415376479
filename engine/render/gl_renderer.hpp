// SPDX-License-Identifier: MIT
// The OpenGL 3.3 core renderer. It draws into an off-screen (multisampled) target at Screen's
// size and resolves it straight into the current context's default framebuffer in one copy;
// the target keeps the frame, so it can be read back at any time (screenshots) whatever the
// swap did to the window's buffers. It needs a current context (Window makes one) for its
// whole life.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/renderer.hpp"

namespace engine {

struct GlRendererOptions {
  // Multisampling of the scene; clamped to what the driver offers, 1 or less turns it off.
  int msaaSamples = 4;
  ShadowQuality shadows = ShadowQuality::Map;
  // Texels along a side of the sun's shadow map; clamped to what the driver offers.
  int shadowMapSize = 1024;
  // Draw straight into the window's own buffer (multisampled by the window when it was made
  // so) instead of a frame target copied to it at the end: no full-screen copy a frame.
  // Taken only when the window's buffer has depth and stencil; readFrame then reads the
  // window's back buffer, which holds the frame only until it is swapped.
  bool drawToWindow = false;
};

// What the --quality option chooses.
enum class RenderQuality { Low, High };
GlRendererOptions rendererOptionsFor(RenderQuality quality);

class GlRenderer final : public Renderer {
 public:
  // Null (and a reason) without a current OpenGL 3.3 context or when a shader fails.
  static std::unique_ptr<GlRenderer> create(const GlRendererOptions& options, std::string& error);
  static std::unique_ptr<GlRenderer> create(std::string& error) { return create({}, error); }
  ~GlRenderer() override;

  void renderFrame() override;
  const char* name() const override { return "opengl"; }
  bool readFrame(PixelImage& out, std::string& error) const override;

  // The driver's own description, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& deviceName() const { return _deviceName; }
  int msaaSamples() const { return _samples; }
  // Whether frames go straight into the window's buffer (drawToWindow, and the window
  // allowed it).
  bool drawsToWindow() const { return _drawToWindow; }

  // Drawn after every camera's view, into the same (multisampled) target with the viewport
  // at Screen's size, before the frame is resolved and presented: the screen-space UI. The
  // pass must leave the scissor test off, as the resolve blits through it.
  void setOverlayPass(std::function<void()> pass) { _overlay = std::move(pass); }
  // For the overlay pass: draws this frame's cameras over the interface whose interface
  // order lies in (afterOrder, upToOrder] and have not been drawn yet, then leaves the
  // scene target bound at Screen's size. The caller restores its own GL state.
  void drawInterfaceViews(int afterOrder, int upToOrder);

  // The OpenGL objects and scratch memory; only gl_renderer.cpp sees inside.
  struct State;

 private:
  GlRenderer();
  std::unique_ptr<State> _state;
  std::string _deviceName;
  int _samples = 1;
  bool _drawToWindow = false;
  std::function<void()> _overlay;
};

}  // namespace engine
