// SPDX-License-Identifier: MIT
// A level's camera rig for its character: one virtual camera per camera type, handed to the
// camera manager by the character; the rig turns with the character's visual holder.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "game/camera/camera_manager.hpp"

namespace engine {
class RotationSmoothing;
class VirtualCamera;
}  // namespace engine

namespace game {

class Player;

class PlayerVcams : public engine::Component {
  HR_COMPONENT(PlayerVcams)

 public:
  // Folded from the file's two parallel lists (types, cameras) whenever asked, so the
  // character may ask before the rig has woken.
  CameraManager::VCAMDictionary VCAMS() const;

 protected:
  void awake() override;
  void start() override;

 private:
  void followPlayer();

  std::vector<CameraManager::VCAMType> _vcamTypes;
  std::vector<engine::Ref<engine::VirtualCamera>> _vcamCameras;
  engine::Ref<engine::RotationSmoothing> _rotationSmoothing;
  engine::Ref<Player> _player;
};

}  // namespace game
