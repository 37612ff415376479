// SPDX-License-Identifier: MIT
// An endless colour cycle on one material of the object's renderer.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"

namespace engine {
class MeshRenderer;
}

namespace game {

class ColorChanger : public engine::Component {
  HR_COMPONENT(ColorChanger)

 protected:
  void awake() override;

 private:
  void changeColor();

  int _materialIndex = 0;
  std::vector<engine::Color> _colors;
  float _changeColorDelay = 1.0f;                   // seconds
  float _changeColorDuration = 1.0f;                // seconds
  engine::Ref<engine::MeshRenderer> _meshRenderer;  // may be destroyed before this
};

}  // namespace game
