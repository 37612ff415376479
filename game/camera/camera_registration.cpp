// SPDX-License-Identifier: MIT
// The camera types in scene files.
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/virtual_camera.hpp"
#include "game/camera/camera_manager.hpp"
#include "game/camera/player_vcams.hpp"
#include "game/camera/vcam_lock_extension.hpp"
#include "game/game_registration.hpp"

namespace game {

// Registers the camera type enum and the three camera components with the engine's type registry.
// The strings are the same ones vcamTypeName gives, though the two lists are kept separately: a
// value added to VCAMType needs an entry in both. CameraManager and PlayerVcams each reflect a
// list of these types, which is where the enum is used.
void registerCameraTypes() {
  engine::registerEnum<CameraManager::VCAMType>(
      "CameraManager.VCAMType", {{"DefaultView", CameraManager::VCAMType::DefaultView},
                                 {"StartView", CameraManager::VCAMType::StartView},
                                 {"EndView", CameraManager::VCAMType::EndView},
                                 {"DeathView", CameraManager::VCAMType::DeathView},
                                 {"BackView", CameraManager::VCAMType::BackView},
                                 {"ActionView", CameraManager::VCAMType::ActionView}});
  engine::registerComponent<CameraManager>();
  engine::registerComponent<VcamLockExtension>();
  engine::registerComponent<PlayerVcams>();
}

}  // namespace game
