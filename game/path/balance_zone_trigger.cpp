// SPDX-License-Identifier: MIT
#include "game/path/balance_zone_trigger.hpp"
#include "game/level/zone_entry.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/player/player.hpp"
#include "game/utility/utils.hpp"

namespace game {

// Filters entering colliders by layer, then hands _activateBalance to the Player on the collider's
// object, if there is one.
void BalanceZoneTrigger::reflect(engine::TypeBuilder<BalanceZoneTrigger>& t) {
  t.field("_activateBalance", &BalanceZoneTrigger::_activateBalance)
      .layerMask("_triggerLayerMask", &BalanceZoneTrigger::_triggerLayerMask);
}

void BalanceZoneTrigger::onTriggerEnter(engine::Collider& other) {
  if (!Utils::checkoutLayer(static_cast<int>(_triggerLayerMask), other.gameObject().layer())) {
    return;
  }
  if (Player* player = other.gameObject().getComponent<Player>()) {
    // Only the end that switches balance on writes an entry, so the far end of the beam adds none.
    if (_activateBalance) {
      // The entry names the beam, which is the trigger's parent, or the trigger itself when it has
      // no parent.
      const engine::GameObject* beam = gameObject().parent();
      logZoneEntered("BalanceBeam", beam ? *beam : gameObject(), *player);
    }
    player->activateBalance(_activateBalance);
  }
}

}  // namespace game
