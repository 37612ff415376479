// SPDX-License-Identifier: MIT
// The render phase.
#include "engine/render/render_module.hpp"

namespace engine {

RenderModule::RenderModule(std::unique_ptr<Renderer> renderer) { setRenderer(std::move(renderer)); }

void RenderModule::setRenderer(std::unique_ptr<Renderer> renderer) {
  _renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

void RenderModule::render() {
  _renderer->renderFrame();
  if (_present) _present();
}

}  // namespace engine
