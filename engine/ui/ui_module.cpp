// SPDX-License-Identifier: MIT
// Input routing and canvas drawing.
#include "engine/ui/ui_module.hpp"

#include <limits>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_walk.hpp"
#include "engine/ui/gl_ui_renderer.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

namespace {
// After any other overlay, so the interface is on top.
constexpr int kOverlayOrder = 1000;
}  // namespace

UIModule::UIModule() : _self(std::make_shared<UIModule*>(this)) {}

UIModule::~UIModule() {
  // Only delete GPU objects in the context they were made in.
  if (_gl && SDL_GL_GetCurrentContext() != _glContext) _gl->abandon();
}

void UIModule::attach() {
  if (_renderModule) return;
  Engine* e = Engine::tryCurrent();
  RenderModule* rm = e ? e->module<RenderModule>() : nullptr;
  if (!rm) return;
  _renderModule = rm;
  std::weak_ptr<UIModule*> weak = _self;
  rm->addOverlayPass(kOverlayOrder, [weak](Renderer& r) {
    if (auto self = weak.lock()) (*self)->drawOverlay(r);
  });
}

void UIModule::beginFrame() {
  attach();
  _events.process();
}

void UIModule::buildCanvas(Canvas& canvas, detail::UiMeshBuilder& out) {
  std::vector<detail::UiQuad> quads;
  detail::walkCanvas(canvas, [&](GameObject& o, RectTransform& r, const Matrix3& toCanvas) {
    for (const auto& c : o.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      quads.clear();
      g->populate(quads, r.rect());
      auto sprite = g->spriteTexture();
      const Font* font = g->font();
      for (const auto& q : quads) out.add(q, toCanvas, sprite, font);
    }
  });
}

void UIModule::drawOverlay(Renderer& renderer) {
  _stats = {};
  if (!dynamic_cast<GlRenderer*>(&renderer) || _glFailed) return;
  void* context = SDL_GL_GetCurrentContext();
  if (!context) return;
  if (_gl && context != _glContext) {
    // A new context (the window was made again): the old objects went with the old one.
    _gl->abandon();
    _gl.reset();
  }
  if (!_gl) {
    std::string error;
    _gl = detail::GlUiRenderer::create(error);
    if (!_gl) {
      _glFailed = true;
      Log::error("ui: cannot draw the interface: {}", error);
      return;
    }
    _glContext = context;
  }

  std::vector<Canvas*> order = Canvas::drawOrder();
  const Camera* camera = Camera::main();
  auto* gl = static_cast<GlRenderer*>(&renderer);
  // Cameras over the interface go in between the screen's canvases by sorting order: those
  // up to `placedUpTo` have had their turn.
  int placedUpTo = std::numeric_limits<int>::min();
  _gl->begin();
  // World-space labels first, among the scene's depth; the screen's interface over all.
  for (int pass = 0; pass < 2; ++pass) {
    for (Canvas* c : order) {
      bool world = c->renderMode() == CanvasRenderMode::WorldSpace;
      if (world != (pass == 0)) continue;
      if (!c->isActiveAndEnabled()) continue;
      if (!world && c->sortingOrder() > placedUpTo) {
        const int upTo = c->sortingOrder() - 1;
        if (upTo > placedUpTo) {
          _gl->end();
          gl->drawInterfaceViews(placedUpTo, upTo);
          _gl->begin();
        }
        placedUpTo = upTo;
      }
      Matrix4 toClip;
      if (world) {
        if (!camera) continue;
        toClip = camera->projectionMatrix() * camera->worldToCameraMatrix() *
                 c->canvasToWorldMatrix(camera);
      } else {
        Vector2 s = c->size();
        toClip = glm::ortho(0.0f, s.x, 0.0f, s.y, -1.0f, 1.0f);
      }
      _builder.clear();
      buildCanvas(*c, _builder);
      ++_stats.canvases;
      _stats.vertices += _builder.vertices.size();
      _stats.drawCalls += _gl->draw(_builder, toClip, world);
    }
  }
  _gl->end();
  gl->drawInterfaceViews(placedUpTo, std::numeric_limits<int>::max());
}

}  // namespace engine
