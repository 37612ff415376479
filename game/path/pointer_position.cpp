// SPDX-License-Identifier: MIT
// The primary pointer in viewport coordinates.
#include "game/path/pointer_position.hpp"

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"

namespace game {

engine::Vector2 pointerViewportPosition(const engine::Camera* camera) {
  const engine::Vector2 pixels = engine::Input::mousePosition();
  if (camera) {
    const engine::Vector3 v = camera->screenToViewportPoint({pixels.x, pixels.y, 0.0f});
    return {v.x, v.y};
  }
  return {pixels.x / static_cast<float>(engine::Screen::width()),
          pixels.y / static_cast<float>(engine::Screen::height())};
}

}  // namespace game
