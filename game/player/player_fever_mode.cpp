// SPDX-License-Identifier: MIT
#include "game/player/player_fever_mode.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "game/player/player.hpp"
#include "game/player/player_model.hpp"

namespace game {

// Shows a hoop on the character's model while fever lasts, and times its end. awake has to come
// first, because it records the parent and local position that putFeverHoopBack restores.
// Switching on moves the hoop and schedules a delayed call, which asks the Player to end fever
// instead of just clearing the flag here.
void PlayerFeverMode::reflect(engine::TypeBuilder<PlayerFeverMode>& t) {
  t.field("_canActivateFeverMode", &PlayerFeverMode::_canActivateFeverMode)
      .field("_feverHoop", &PlayerFeverMode::_feverHoop)
      .field("_feverModeSpeed", &PlayerFeverMode::_feverModeSpeed)
      .field("_feverModeHoopsCount", &PlayerFeverMode::_feverModeHoopsCount)
      .field("_feverModeDuration", &PlayerFeverMode::_feverModeDuration);
}

namespace {
// The fever hoop lies across the body, its axis along the character's forward.
const engine::Quaternion kFeverHoopRotation = engine::angleAxis(-90.0f, engine::Vec3::forward);
}  // namespace

void PlayerFeverMode::awake() {
  if (engine::Transform* hoop = _feverHoop.get()) {
    _feverHoopDefaultParent = hoop->parent();
    _defaultLocalPosition = hoop->localPosition();
    hoop->gameObject().setActive(false);
  }
  _player = getComponentInParent<Player>(true);
}

// Cancels the pending end call, so that it doesn't stay scheduled for a destroyed component.
void PlayerFeverMode::onDestroy() { _endCall.kill(false); }

void PlayerFeverMode::activate(bool state) {
  _feverModeIsActive = state;
  engine::Transform* hoop = _feverHoop.get();
  if (!state) {
    putFeverHoopBack();
    return;
  }
  const Player* player = _player.get();
  const PlayerModel* model = player ? player->PlayerModel() : nullptr;
  // Without a hoop or a model nothing is shown, but the end is still timed, so fever can't run on.
  if (hoop && model) {
    hoop->setParent(&model->transform(), false);
    hoop->setLocalPositionAndRotation({0, 0, 0}, kFeverHoopRotation);
    hoop->gameObject().setActive(true);
  }
  // The callback looks the component up again through this reference instead of relying on a raw
  // pointer that may be stale by then.
  engine::Ref<PlayerFeverMode> self(this);
  _endCall = engine::Tweens::delayedCall(
      *this, _feverModeDuration,
      [self] {
        PlayerFeverMode* fever = self.get();
        Player* p = fever ? fever->_player.get() : nullptr;
        // Ended early by a zone or a fall: nothing left to end.
        if (p && fever->_feverModeIsActive) p->activateFeverMode(false);
      },
      /*ignoreTimeScale=*/true);
  _canActivateFeverMode = false;
}

void PlayerFeverMode::putFeverHoopBack() {
  engine::Transform* hoop = _feverHoop.get();
  if (!hoop) return;
  hoop->setParent(_feverHoopDefaultParent.get(), false);
  // The rotation was not recorded in awake, so the hoop goes back with the same fixed rotation it
  // has on the model.
  hoop->setLocalPositionAndRotation(_defaultLocalPosition, kFeverHoopRotation);
  hoop->gameObject().setActive(false);
}

}  // namespace game
