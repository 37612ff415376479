// SPDX-License-Identifier: MIT
#include "game/hoops/diamond.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tweens.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

// Pays its cash amount to the player on first contact, then shrinks away and destroys its own
// object. A flag closes the trigger at that contact, so further contacts during the shrink pay
// nothing. The cash display, haptics and effect are each optional, and the pick-up completes
// without them.
void Diamond::reflect(engine::TypeBuilder<Diamond>& t) {
  t.field("_cashAmount", &Diamond::_cashAmount)
      .field("_destroyVFXPrefab", &Diamond::_destroyVFXPrefab);
}

void Diamond::awake() {
  // Turned at random so that a row of diamonds does not glint all at once.
  if (transform().childCount() > 0) {
    transform().getChild(0)->setRotation(
        engine::angleAxis(engine::Random::range(0.0f, 360.0f), engine::Vec3::up));
  }
}

// The tween's callback holds a raw pointer to this object, so it must not outlive it.
void Diamond::onDestroy() { _shrink.kill(); }

void Diamond::onTriggerEnter(engine::Collider& other) {
  if (!_canTrigger) return;
  if (!other.gameObject().getComponent<Player>()) return;
  // Cleared before anything is paid, since the object stays in the scene for the 0.35 seconds of
  // the shrink.
  _canTrigger = false;
  GameController* gc = GameController::Instance();
  UIManager* ui = gc ? gc->UIManagerObject() : nullptr;
  UIGameMenu* menu = ui ? ui->GameMenu() : nullptr;
  if (UICash* cash = menu ? menu->UICash() : nullptr) cash->addCash(_cashAmount);
  if (gc) gc->haptic(engine::HapticPattern::LightImpact);
  game_sounds::play(game_sounds::Diamond);
  if (_destroyVFXPrefab) {
    // The effect is an object of its own, so the diamond's shrinking and destruction do not touch
    // it.
    if (engine::GameObject* fx = engine::instantiate(*_destroyVFXPrefab)) {
      fx->transform().setPosition(transform().position());
    }
  }
  engine::GameObject* self = &gameObject();
  _shrink = engine::Tweens::scaleTo(transform(), 0.0f, kShrinkSeconds)
                .setEase(engine::Ease::InBack)
                .onComplete([self] { engine::destroy(self); })
                .setTarget(this);
}

}  // namespace game
