// SPDX-License-Identifier: MIT
#include "game/flow/game_sounds.hpp"

#include "engine/audio/audio.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"

namespace game::game_sounds {

void play(std::string_view name, int step) {
  // The audio is also muted while the setting is off (GameSettings applies it); asking the
  // setting here keeps a sound from slipping through an audio that someone unmuted.
  if (GameController* controller = GameController::Instance()) {
    if (const GameSettings* settings = controller->GameSettings(); settings && !settings->Sound())
      return;
  }
  engine::Audio::current().play(name, step);
}

}  // namespace game::game_sounds
