// SPDX-License-Identifier: MIT
// The engine module that draws the frame in the render phase with the current renderer
// (the null renderer until another is set), then presents it (the window's swap); in the
// late-update phase it runs the camera brains.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class RenderModule final : public EngineModule {
 public:
  explicit RenderModule(std::unique_ptr<Renderer> renderer = nullptr);

  Renderer& renderer() { return *_renderer; }
  const Renderer& renderer() const { return *_renderer; }
  // Null puts the null renderer back.
  void setRenderer(std::unique_ptr<Renderer> renderer);
  // Called after every frame is drawn (e.g. the window's swap); none by default.
  void setPresent(std::function<void()> present) { _present = std::move(present); }

  // Passes drawn over every camera's view in increasing `order` (then in the order added),
  // before the frame is presented: the UI. The OpenGL renderer runs them inside its frame,
  // into the scene's target; other renderers after their frame, so that a headless run
  // still lays its UI out. Returns an id for removeOverlayPass. They survive setRenderer.
  using OverlayPass = std::function<void(Renderer&)>;
  int addOverlayPass(int order, OverlayPass pass);
  void removeOverlayPass(int id);

  // Drives the camera brains from their virtual cameras, after every lateUpdate.
  void lateUpdate() override;
  void render() override;

 private:
  struct Overlay {
    int id;
    int order;
    // Shared so that a frame's snapshot of the list copies pointers, not the callables
    // (which would allocate every frame).
    std::shared_ptr<const OverlayPass> pass;
  };
  void runOverlays();

  std::unique_ptr<Renderer> _renderer;
  std::function<void()> _present;
  std::vector<Overlay> _overlays;
  // The passes of the frame being drawn; its storage is kept from frame to frame.
  std::vector<std::shared_ptr<const OverlayPass>> _running;
  int _nextOverlayId = 0;
  // The renderer calls runOverlays itself (inside its frame).
  bool _overlaysInFrame = false;
};

}  // namespace engine
