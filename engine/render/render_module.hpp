// SPDX-License-Identifier: MIT
// The engine module that draws the frame in the render phase with the current renderer
// (the null renderer until another is set), then presents it (the window's swap).
#pragma once

#include <functional>
#include <memory>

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

  void render() override;

 private:
  std::unique_ptr<Renderer> _renderer;
  std::function<void()> _present;
};

}  // namespace engine
