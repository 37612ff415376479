// SPDX-License-Identifier: MIT
#include "game/level/checkpoint.hpp"

#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"

namespace game {

// Exposes a scene operation that tweens the flag holder's local rotation to Euler angles (0, 0,
// 90) over _rotationDuration seconds; with no holder set it does nothing.
void Checkpoint::reflect(engine::TypeBuilder<Checkpoint>& t) {
  t.field("_rotationDuration", &Checkpoint::_rotationDuration)
      .field("_flagHolder", &Checkpoint::_flagHolder)
      .operation("checkpoint", &Checkpoint::checkpoint);
}

void Checkpoint::checkpoint() {
  if (engine::Transform* flag = _flagHolder.get()) {
    engine::Tweens::localRotateTo(*flag, engine::Vector3(0, 0, 90), _rotationDuration);
  }
}

}  // namespace game
