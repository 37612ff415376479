// SPDX-License-Identifier: MIT
// The OpenGL 3.3 core renderer. It draws into an off-screen target at Screen's size (the
// scene's edges smoothed by a pass over it, or multisampled) and copies it into the current
// context's default framebuffer, or draws straight into that framebuffer (drawToWindow);
// the target keeps the frame, so it can be read back at any time (screenshots) whatever the
// swap did to the window's buffers. It needs a current context (Window makes one) for its
// whole life.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/renderer.hpp"

namespace engine {

struct GlRendererOptions {
  // Multisampling of the scene; clamped to what the driver offers, 1 or less turns it off.
  int msaaSamples = 1;
  // Without multisampling: the scene's edges smoothed by one full-screen pass over the
  // finished views, before the interface is drawn over them.
  bool smoothEdges = true;
  ShadowQuality shadows = ShadowQuality::Map;
  // Texels along a side of the sun's shadow map; clamped to what the driver offers.
  int shadowMapSize = 1024;
  // Draw straight into the window's own buffer (multisampled by the window when it was made
  // so) instead of a frame target copied to it at the end: no full-screen copy a frame.
  // Taken only when the window's buffer has depth and stencil; readFrame then reads the
  // window's back buffer, which holds the frame only until it is swapped.
  bool drawToWindow = false;
  // The built-in round shapes drawn with fewer segments (Meshes::lowDetail's first twin)
  // where one is at most the first many pixels in radius on screen, and with the second twin
  // under the second; zero keeps every shape whole.
  float coarseShapePixels[2] = {0, 0};
  // Runs the blob loop only over the pixels a blob can reach, marked in the stencil first;
  // the rest of a surface under blobs is drawn without it. The frame is the same.
  bool blobStencil = false;
  // With fog, clears to the fog's colour (the sky's at and below the horizon) and runs the
  // sky's shader only over the part of the screen above the horizon.
  bool skyAboveHorizon = false;
  // Lights flat-shaded meshes once per face in the vertex shader (each triangle ends on a
  // vertex of its own carrying its normal, see faceVertices) instead of at every pixel from
  // the triangle's plane; not with the shadow map, whose look-up needs the pixel's normal.
  bool faceLighting = false;
  // For measuring what each part of a frame costs: the passes (RenderPass bits) left out.
  uint32_t skipPasses = 0;
  // Counts each pass's fragments every frame (passFragments), at the price of waiting for
  // the driver after every pass: for measuring only.
  bool countFragments = false;
};

// The passes of a frame, a bit each.
enum RenderPass : uint32_t {
  kPassOpaque = 1u << 0,
  kPassSky = 1u << 1,
  kPassOutlines = 1u << 2,
  kPassTransparent = 1u << 3,
  kPassInterface = 1u << 4,
  // The casters' draws into the sun's shadow map (left out, the map is only cleared).
  kPassShadowMap = 1u << 5,
  // Quality high's edge smoothing over the finished scene (left out, the scene is copied).
  kPassSmoothing = 1u << 6,
};
inline constexpr int kRenderPassCount = 7;
// The names of the passes, in bit order: "opaque", "sky", "outlines", "transparent",
// "interface", "shadows", "smoothing".
extern const char* const kRenderPassNames[kRenderPassCount];
// A comma-separated list of pass names as a mask; false with the name it does not know.
bool parseRenderPasses(std::string_view list, uint32_t& mask, std::string& error);

// What the passes of the last frame shaded (fragment shader runs, where the driver counts
// them) and left on screen (fragments that passed the depth and stencil tests), by pass.
struct PassFragments {
  bool counted = false;
  // False where the driver has no count of shader runs: `shaded` is then left at 0.
  bool shadedCounted = false;
  uint64_t shaded[kRenderPassCount] = {};
  uint64_t visible[kRenderPassCount] = {};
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
  // Whether the scene's edges are smoothed (by multisampling or by the smoothing pass).
  bool smoothsEdges() const { return _samples > 1 || _smoothEdges; }
  // Whether frames go straight into the window's buffer (drawToWindow, and the window
  // allowed it).
  bool drawsToWindow() const { return _drawToWindow; }
  // Empty unless made with countFragments.
  const PassFragments& passFragments() const;

  // Drawn after every camera's view (and the edge smoothing), into the frame with the
  // viewport at Screen's size, before the frame is presented: the screen-space UI. The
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
  bool _smoothEdges = false;
  bool _drawToWindow = false;
  std::function<void()> _overlay;
};

}  // namespace engine
