// SPDX-License-Identifier: MIT
#include "game/level/restart_trigger_zone.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/player/player.hpp"

namespace game {

void RestartTriggerZone::reflect(engine::TypeBuilder<RestartTriggerZone>& t) {
  t.field("_fallFlatAnimation", &RestartTriggerZone::_fallFlatAnimation);
}

void RestartTriggerZone::onTriggerEnter(engine::Collider& other) {
  // A fallen character stays fallen: a second collider of it changes nothing.
  Player* player = other.gameObject().getComponent<Player>();
  if (!player || player->CurrentMode() == Player::Mode::Fallen) return;
  player->restartTriggerZone(_fallFlatAnimation);
}

}  // namespace game
