// SPDX-License-Identifier: MIT
#include "game/utility/color_changer.hpp"

#include "engine/core/random.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/material_tweens.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

// Tweens one material slot to a random colour from the list, and each finished tween starts the
// next, so the cycle needs no update method. The first one starts on awake.
void ColorChanger::reflect(engine::TypeBuilder<ColorChanger>& t) {
  t.field("_materialIndex", &ColorChanger::_materialIndex)
      .color("_colors", &ColorChanger::_colors)
      .field("_changeColorDelay", &ColorChanger::_changeColorDelay)
      .field("_changeColorDuration", &ColorChanger::_changeColorDuration);
}

void ColorChanger::awake() {
  _meshRenderer = getComponent<engine::MeshRenderer>();
  changeColor();
}

void ColorChanger::changeColor() {
  engine::MeshRenderer* renderer = _meshRenderer.get();
  // Returning here ends the cycle for good, since after awake() only a finished tween calls this
  // again.
  if (!renderer || _colors.empty() || _materialIndex < 0) return;
  auto material = renderer->material(static_cast<size_t>(_materialIndex));
  if (!material) return;
  // The same colour can come up twice in a row; that round then passes without a visible change.
  const engine::Color& c =
      _colors[static_cast<size_t>(engine::Random::range(0, static_cast<int>(_colors.size())))];
  // The tween belongs to this component: it ends, without calling back, when the prop goes.
  engine::MaterialTweens::colorTo(material, c, _changeColorDuration)
      .setDelay(_changeColorDelay)
      .setTarget(this)
      .onComplete([this] { changeColor(); });
}

}  // namespace game
