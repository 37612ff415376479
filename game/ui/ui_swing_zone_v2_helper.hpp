// SPDX-License-Identifier: MIT
// The rotating swing's hint: how to steer, on screen for as long as the character hangs.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

class UISwingZoneV2Helper : public engine::Component {
  HR_COMPONENT(UISwingZoneV2Helper)

 public:
  void show();
  void hide();
  bool Shown() const;

 private:
  engine::Ref<engine::Transform> _hintHolder;
};

}  // namespace game
