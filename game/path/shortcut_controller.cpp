// SPDX-License-Identifier: MIT
#include "game/path/shortcut_controller.hpp"
#include "game/level/zone_entry.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "game/flow/game_controller.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "game/utility/auto_destroy_vfx.hpp"

namespace game {

namespace {
// Each piece sits this much above the one before, so that overlapping pieces do not fight
// over the same depth.
constexpr float kSpawnYStep = 0.001f;
}  // namespace

void ShortcutController::reflect(engine::TypeBuilder<ShortcutController>& t) {
  t.field("_spawnPrefab", &ShortcutController::_spawnPrefab)
      .field("_spawnOffsetDelta", &ShortcutController::_spawnOffsetDelta)
      .field("_hoopMovementDuration", &ShortcutController::_hoopMovementDuration)
      .field("_shortcutPlatformSpawnDuration", &ShortcutController::_shortcutPlatformSpawnDuration)
      .field("_spawnZOffset", &ShortcutController::_spawnZOffset)
      .field("_platformCollider", &ShortcutController::_platformCollider)
      .field("_restartTriggerZone", &ShortcutController::_restartTriggerZone)
      .color("_spawnPlatformColor", &ShortcutController::_spawnPlatformColor)
      .field("_removeHoopVFXPrefab", &ShortcutController::_removeHoopVFXPrefab)
      .operation("activateSpawning", &ShortcutController::activateSpawning)
      .operation("deActivateSpawning", &ShortcutController::deActivateSpawning);
}

engine::Color shortcutPieceColor(const engine::Color& hoopColor, const engine::Color& whiteColor) {
  return hoopColor == engine::Color(1, 1, 1, 1) ? whiteColor : hoopColor;
}

void ShortcutController::awake() {
  _gameController = GameController::Instance();
  if (engine::BoxCollider* zone = _restartTriggerZone.get()) zone->gameObject().setActive(false);
}

void ShortcutController::activateSpawning(Player* player) {
  if (!player) return;
  _player = player;
  logZoneEntered("Shortcut", gameObject(), *player);
  player->activateShortcut(true);
  _hoopsController = player->HoopsController();
  _spawnYDelta = 0.0f;
  _lastSpawnedPosition = player->transform().position();
  _layingDirection = layingDirection(*player);
  _checkShortcutDistance = true;
}

engine::Vector3 ShortcutController::layingDirection(const Player& player) const {
  // The template lays its floor and exit along its own forward: the way across, whichever
  // way the level turns it. A zone stood on end falls back to where the character faces.
  for (const engine::Vector3& facing : {transform().forward(), player.transform().forward()}) {
    const engine::Vector3 flat(facing.x, 0.0f, facing.z);
    if (glm::length(flat) > 1e-3f) return glm::normalize(flat);
  }
  return engine::Vec3::forward;
}

void ShortcutController::deActivateSpawning(Player* player) {
  if (!player) return;
  _player = player;
  _checkShortcutDistance = false;
  player->activateShortcut(false);
}

void ShortcutController::update() {
  if (!_checkShortcutDistance) return;
  Player* player = _player.get();
  if (!player) {
    // The character went with its scene's end; nothing is left to lay pieces for.
    _checkShortcutDistance = false;
    return;
  }
  const engine::Vector3 at = player->transform().position();
  // A piece is laid ahead of the character; with `_spawnZOffset` at or past
  // `_spawnOffsetDelta` the character would be a step from it at once and the next would
  // follow every frame until the stack is gone. So the step is counted only once the
  // character has reached the last piece, which changes nothing for a shorter offset.
  if (glm::dot(at - _lastSpawnedPosition, _layingDirection) < 0.0f) return;
  if (glm::distance(_lastSpawnedPosition, at) < _spawnOffsetDelta) return;
  HoopsController* hoops = _hoopsController.get();
  Hoop* hoop = hoops ? hoops->takeLast() : nullptr;
  if (!hoop) {
    if (engine::BoxCollider* floor = _platformCollider.get()) floor->setEnabled(false);
    if (engine::BoxCollider* zone = _restartTriggerZone.get()) zone->gameObject().setActive(true);
    deActivateSpawning(player);
    return;
  }
  _spawnYDelta += kSpawnYStep;
  const engine::Vector3 piece =
      at + engine::Vector3(0.0f, _spawnYDelta, 0.0f) + _layingDirection * _spawnZOffset;
  // The flight ends where the character is now, not where it will be: the piece it turns
  // into is already placed.
  engine::Ref<ShortcutController> self(this);
  engine::Ref<Hoop> flying(hoop);
  engine::Tweens::moveTo(hoop->transform(), at, _hoopMovementDuration)
      .onComplete([self, flying, piece] {
        if (ShortcutController* s = self.get()) s->layPiece(flying.get(), piece);
      });
  _lastSpawnedPosition = piece;
}

void ShortcutController::layPiece(Hoop* hoop, const engine::Vector3& position) {
  if (!hoop) return;
  const engine::Color color = shortcutPieceColor(hoop->Color(), _spawnPlatformColor);
  if (_removeHoopVFXPrefab) {
    if (engine::GameObject* fx = engine::instantiate(*_removeHoopVFXPrefab)) {
      fx->transform().setPosition(hoop->transform().position());
      if (auto* vfx = fx->getComponent<AutoDestroyVFX>()) vfx->changeColor(color, true);
    }
  }
  if (_spawnPrefab) {
    if (engine::GameObject* piece = engine::instantiate(*_spawnPrefab, &transform())) {
      piece->transform().setPosition(position);
      // Its length along the way across, as in a shortcut that runs along world z.
      piece->transform().setRotation(engine::lookRotation(_layingDirection));
      if (auto* renderer = piece->getComponentInChildren<engine::MeshRenderer>()) {
        if (auto material = renderer->material()) material->setColor(color);
      }
      const engine::Vector3 full = piece->transform().localScale();
      piece->transform().setLocalScale(full * 0.5f);
      engine::Tweens::scaleTo(piece->transform(), full, _shortcutPlatformSpawnDuration)
          .setEase(engine::Ease::OutBack);
    }
  }
  if (GameController* gc = _gameController.get()) gc->haptic(engine::HapticPattern::MediumImpact);
  engine::destroy(&hoop->gameObject());
}

}  // namespace game
