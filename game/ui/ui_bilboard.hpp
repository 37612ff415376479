// SPDX-License-Identifier: MIT
// Keeps a world-space label turned the way the camera looks, so it always reads face-on.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Camera;
}

namespace game {

class UIBilboard : public engine::Component {
  HR_COMPONENT(UIBilboard)

 protected:
  void awake() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Camera> _mainCamera;
};

}  // namespace game
