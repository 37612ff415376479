// SPDX-License-Identifier: MIT
#include "game/camera/vcam_lock_extension.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

// Overwrites the x of the camera state's position in the postBody hook, leaving y and z as they
// came.
void VcamLockExtension::reflect(engine::TypeBuilder<VcamLockExtension>& t) {
  t.field("_xPosition", &VcamLockExtension::_xPosition);
}

void VcamLockExtension::postBody(engine::VirtualCamera&, engine::CameraState& state, float) {
  state.position.x = _xPosition;
}

}  // namespace game
