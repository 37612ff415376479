// SPDX-License-Identifier: MIT
// The render phase.
#include "engine/render/render_module.hpp"

#include <algorithm>

#include "engine/render/camera_brain.hpp"
#include "engine/render/gl_renderer.hpp"

namespace engine {

RenderModule::RenderModule(std::unique_ptr<Renderer> renderer) { setRenderer(std::move(renderer)); }

void RenderModule::setRenderer(std::unique_ptr<Renderer> renderer) {
  _renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
  auto* gl = dynamic_cast<GlRenderer*>(_renderer.get());
  _overlaysInFrame = gl != nullptr;
  if (gl) gl->setOverlayPass([this] { runOverlays(); });
}

int RenderModule::addOverlayPass(int order, OverlayPass pass) {
  const int id = ++_nextOverlayId;
  auto at = std::upper_bound(_overlays.begin(), _overlays.end(), order,
                             [](int o, const Overlay& x) { return o < x.order; });
  _overlays.insert(at, Overlay{id, order, std::move(pass)});
  return id;
}

void RenderModule::removeOverlayPass(int id) {
  std::erase_if(_overlays, [id](const Overlay& x) { return x.id == id; });
}

void RenderModule::runOverlays() {
  // A pass may remove itself (or another) while it runs.
  auto passes = _overlays;
  for (auto& o : passes) o.pass(*_renderer);
}

void RenderModule::lateUpdate() { CameraBrain::updateAll(); }

void RenderModule::render() {
  _renderer->renderFrame();
  if (!_overlaysInFrame) runOverlays();
  if (_present) _present();
}

}  // namespace engine
