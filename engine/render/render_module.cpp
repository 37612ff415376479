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
  _overlays.insert(at, Overlay{id, order, std::make_shared<const OverlayPass>(std::move(pass))});
  return id;
}

void RenderModule::removeOverlayPass(int id) {
  std::erase_if(_overlays, [id](const Overlay& x) { return x.id == id; });
}

void RenderModule::runOverlays() {
  // A pass may remove itself (or another) while it runs: the snapshot keeps each alive and
  // in place until the frame's passes are done.
  _running.clear();
  for (const Overlay& o : _overlays) _running.push_back(o.pass);
  for (const auto& pass : _running) (*pass)(*_renderer);
  _running.clear();
}

void RenderModule::lateUpdate() { CameraBrain::updateAll(); }

void RenderModule::render() {
  _renderer->renderFrame();
  if (!_overlaysInFrame) runOverlays();
  if (_present) _present();
}

}  // namespace engine
