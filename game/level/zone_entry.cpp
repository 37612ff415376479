// SPDX-License-Identifier: MIT
#include "game/level/zone_entry.hpp"

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"

namespace game {

// Writes one zone_entered event with the zone's kind, its object's name and the player's hoop
// count, which is 0 when the player has no hoops controller.
void logZoneEntered(std::string_view zone, const engine::GameObject& where, const Player& player) {
  const HoopsController* hoops = player.HoopsController();
  engine::EventLog::write(
      "zone_entered",
      {{"zone", zone}, {"name", where.name()}, {"hoops", hoops ? hoops->HoopsCount() : 0}});
}

}  // namespace game
