// SPDX-License-Identifier: MIT
#include "game/path/balance_zone_trigger.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/player/player.hpp"
#include "game/utility/utils.hpp"

namespace game {

void BalanceZoneTrigger::reflect(engine::TypeBuilder<BalanceZoneTrigger>& t) {
  t.field("_activateBalance", &BalanceZoneTrigger::_activateBalance)
      .layerMask("_triggerLayerMask", &BalanceZoneTrigger::_triggerLayerMask);
}

void BalanceZoneTrigger::onTriggerEnter(engine::Collider& other) {
  if (!Utils::checkoutLayer(static_cast<int>(_triggerLayerMask), other.gameObject().layer())) {
    return;
  }
  if (Player* player = other.gameObject().getComponent<Player>()) {
    player->activateBalance(_activateBalance);
  }
}

}  // namespace game
