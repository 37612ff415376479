// SPDX-License-Identifier: MIT
// The primary pointer in viewport coordinates, and its drag.
#include "game/path/pointer_position.hpp"

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "game/utility/utils.hpp"

namespace game {

// Gives the pointer's position as a fraction of the view and measures its drag between frames.
// read starts on a press, reports the horizontal change since the last call while held, and ends
// on release; dragGain gives the weight for a clamped change.
engine::Vector2 pointerViewportPosition(const engine::Camera* camera) {
  const engine::Vector2 pixels = engine::Input::mousePosition();
  if (camera) {
    const engine::Vector3 v = camera->screenToViewportPoint({pixels.x, pixels.y, 0.0f});
    return {v.x, v.y};
  }
  return {pixels.x / static_cast<float>(engine::Screen::width()),
          pixels.y / static_cast<float>(engine::Screen::height())};
}

bool PointerDrag::read(const engine::Camera* camera, float& dx) {
  if (engine::Input::getMouseButtonDown(0)) {
    _held = true;
    // Starting from the press point keeps the first dx from jumping from an older position.
    _previous = pointerViewportPosition(camera);
  }
  if (!_held) return false;
  if (engine::Input::getMouseButtonUp(0)) {
    _held = false;
    return false;
  }
  const engine::Vector2 p = pointerViewportPosition(camera);
  dx = p.x - _previous.x;
  _previous = p;
  return true;
}

float dragGain(float clamped, float limit, float minStrength, float maxStrength) {
  // The ranges for negative values are mirrored: 0 pairs with minStrength and either limit with
  // maxStrength.
  return clamped >= 0.0f ? Utils::map(clamped, 0.0f, limit, minStrength, maxStrength)
                         : Utils::map(clamped, -limit, 0.0f, maxStrength, minStrength);
}

}  // namespace game
