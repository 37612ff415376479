// SPDX-License-Identifier: MIT
// The engine module of the user interface: after the input is read (add it after the input
// module) it routes pointers through the event system; in the render phase it draws every
// canvas over the 3-D scene through the render module's overlay pass, world-space canvases
// first (depth-tested against the scene), then screen-space ones in sorting order. With the
// null renderer nothing is drawn, while layout and hit tests work all the same.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_mesh.hpp"

namespace engine {

class Camera;
class Canvas;
class Renderer;
class RenderModule;

namespace detail {
class GlUiRenderer;
}

struct UiFrameStats {
  int canvases = 0;
  int drawCalls = 0;
  size_t vertices = 0;
};

class UIModule final : public EngineModule {
 public:
  UIModule();
  ~UIModule() override;
  UIModule(const UIModule&) = delete;
  UIModule& operator=(const UIModule&) = delete;

  EventSystem& eventSystem() { return _events; }
  void beginFrame() override;
  // Hooks the overlay pass into the engine's render module now (beginFrame does it too).
  void attach();

  // The quads of one canvas in drawing order, in canvas units, batched by texture.
  static void buildCanvas(Canvas& canvas, detail::UiMeshBuilder& out);
  // What the last drawn frame took (zero with the null renderer).
  const UiFrameStats& lastFrameStats() const { return _stats; }

 private:
  void drawOverlay(Renderer& renderer);

  EventSystem _events;
  std::shared_ptr<UIModule*> _self;  // the overlay pass holds it weakly
  RenderModule* _renderModule = nullptr;
  std::unique_ptr<detail::GlUiRenderer> _gl;
  void* _glContext = nullptr;
  bool _glFailed = false;
  detail::UiMeshBuilder _builder;
  UiFrameStats _stats;
};

}  // namespace engine
