// SPDX-License-Identifier: MIT
#include "game/path/change_path_trigger.hpp"
#include "game/level/zone_entry.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/path/bezier_path.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/player/player.hpp"

namespace game {

// Moves a character to _path through its PlayerInputController. A missing player or controller
// ends the call silently, a missing path with an error, and in these cases the character keeps its
// present path.
void ChangePathTrigger::reflect(engine::TypeBuilder<ChangePathTrigger>& t) {
  t.field("_path", &ChangePathTrigger::_path)
      .operation("changePath", &ChangePathTrigger::changePath);
}

void ChangePathTrigger::changePath(Player* player) {
  if (!player) return;
  PlayerInputController* input = player->InputController();
  if (!input) return;
  if (!_path) {
    // Handing over to no path would leave the character steering straight on by itself.
    engine::Log::error("ChangePathTrigger on \"{}\": _path is not set", gameObject().name());
    return;
  }
  // Logged after the checks, so an entry means that the handover follows at once.
  logZoneEntered("ChangePath", gameObject(), *player);
  input->setPath(_path.get(), true);
}

}  // namespace game
