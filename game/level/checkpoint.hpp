// SPDX-License-Identifier: MIT
// A flag that turns over when the scene tells it to (a checkpoint passed).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"

namespace engine {
class Transform;
}

namespace game {

class Checkpoint : public engine::Component {
  HR_COMPONENT(Checkpoint)

 public:
  // Turns the flag to lie along z; again from wherever it is on a second call.
  void checkpoint();

 private:
  float _rotationDuration = 1.0f;
  engine::Ref<engine::Transform> _flagHolder;
};

}  // namespace game
