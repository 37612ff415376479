// SPDX-License-Identifier: MIT
#include "game/ui/ui_bilboard.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"

namespace game {

void UIBilboard::reflect(engine::TypeBuilder<UIBilboard>& t) {
  t.field("_mainCamera", &UIBilboard::_mainCamera);
}

void UIBilboard::awake() {
  if (!_mainCamera) _mainCamera = engine::Camera::main();
}

void UIBilboard::lateUpdate() {
  // The level's camera goes with its scene; pick up the next one.
  if (!_mainCamera) _mainCamera = engine::Camera::main();
  engine::Camera* camera = _mainCamera.get();
  if (!camera) return;
  engine::Transform& self = transform();
  // World up, not the camera's: the label faces the way the camera looks but stays
  // upright when the camera rolls (a shake, a tilted view).
  self.lookAt(self.position() + camera->transform().forward(), engine::Vec3::up);
}

}  // namespace game
