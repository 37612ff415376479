// SPDX-License-Identifier: MIT
#include "game/camera/player_vcams.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/render/virtual_camera.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animation.hpp"

namespace game {

// Gives out the rig's cameras by type and makes the rig turn with the character. VCAMS builds its
// dictionary from the two reflected lists on each call and needs nothing from awake. followPlayer
// looks up the Player and passes its visual holder to the rotation smoothing; awake tries this
// first, and start repeats it only if no player was found.
void PlayerVcams::reflect(engine::TypeBuilder<PlayerVcams>& t) {
  t.field("_vcamTypes", &PlayerVcams::_vcamTypes)
      .field("_vcamCameras", &PlayerVcams::_vcamCameras)
      .field("_rotationSmoothing", &PlayerVcams::_rotationSmoothing);
}

CameraManager::VCAMDictionary PlayerVcams::VCAMS() const {
  CameraManager::VCAMDictionary out;
  for (size_t i = 0; i < _vcamTypes.size() && i < _vcamCameras.size(); ++i) {
    // A type listed twice keeps its last non-empty camera, and a type whose slot is empty is left
    // out of the result.
    if (_vcamCameras[i]) out[_vcamTypes[i]] = _vcamCameras[i];
  }
  return out;
}

void PlayerVcams::awake() {
  if (_vcamTypes.size() != _vcamCameras.size()) {
    engine::Log::error(
        "PlayerVcams on \"{}\": {} camera types but {} cameras; the extra entries are ignored",
        gameObject().name(), _vcamTypes.size(), _vcamCameras.size());
  }
  followPlayer();
}

void PlayerVcams::start() {
  // A scene's objects wake in file order: a character later in the file is there by now.
  if (!_player) followPlayer();
}

void PlayerVcams::followPlayer() {
  _player = engine::findObjectOfType<Player>();
  engine::RotationSmoothing* smoothing = _rotationSmoothing.get();
  const Player* player = _player.get();
  if (smoothing && player && player->AnimationController()) {
    smoothing->setTarget(player->AnimationController()->VisualHolder());
  }
}

}  // namespace game
