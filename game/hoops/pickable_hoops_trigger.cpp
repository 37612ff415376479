// SPDX-License-Identifier: MIT
#include "game/hoops/pickable_hoops_trigger.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "game/utility/auto_destroy_vfx.hpp"
#include "game/utility/utils.hpp"

namespace game {

// Gives a lying hoop its material and a random hoop colour when the level starts, then passes it
// to the player who enters the trigger. The look comes from the player's HoopsController, and the
// pickup effect later takes its tint from the hoop itself. The _hoopIsPicked flag lets one pickup
// through, after which the trigger's object is destroyed.
void PickableHoopsTrigger::reflect(engine::TypeBuilder<PickableHoopsTrigger>& t) {
  t.field("_hoop", &PickableHoopsTrigger::_hoop)
      .layerMask("_triggerLayerMask", &PickableHoopsTrigger::_triggerLayerMask)
      .field("_pickupVFXPrefab", &PickableHoopsTrigger::_pickupVFXPrefab);
}

void PickableHoopsTrigger::start() {
  const Player* player = engine::findObjectOfType<Player>();
  const HoopsController* hoops = player ? player->HoopsController() : nullptr;
  Hoop* hoop = _hoop.get();
  // Without a player, its controller or a hoop, the hoop simply keeps the look it has in the
  // scene.
  if (!hoops || !hoop) return;
  const engine::Color color = hoops->RandomHoopColor();
  hoop->assignMaterial(hoops->HoopMaterial());
  hoop->assignColor(color);
}

void PickableHoopsTrigger::onTriggerEnter(engine::Collider& other) {
  if (_hoopIsPicked) return;
  if (!Utils::checkoutLayer(static_cast<int>(_triggerLayerMask), other.gameObject().layer())) {
    return;
  }
  Player* player = other.gameObject().getComponent<Player>();
  if (!player) return;
  // Set first: a second collider of the same character entering in this step is ignored.
  _hoopIsPicked = true;
  // The reference may be empty. The effect still appears and the trigger still goes, but there is
  // no tint and nothing is handed to the player.
  Hoop* hoop = _hoop.get();
  if (_pickupVFXPrefab) {
    engine::GameObject* fx = engine::instantiate(*_pickupVFXPrefab, transform().position(),
                                                 engine::Quaternion(1, 0, 0, 0));
    AutoDestroyVFX* vfx = fx ? fx->getComponent<AutoDestroyVFX>() : nullptr;
    if (vfx && hoop) vfx->changeColor(hoop->Color(), true);
  }
  if (hoop) player->pickupHoop(hoop);
  engine::destroy(&gameObject());
}

}  // namespace game
