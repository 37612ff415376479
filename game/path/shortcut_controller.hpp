// SPDX-License-Identifier: MIT
// A gap crossed on the character's own hoops: while it runs, every set distance its last
// hoop flies to it and becomes a platform piece laid just ahead (along the zone's forward,
// whichever way the level runs), in the hoop's colour. With
// no hoop left the floor goes and the restart zone under it comes on.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"

namespace engine {
class BoxCollider;
}

namespace game {

class GameController;
class Hoop;
class HoopsController;
class Player;

// The colour of the piece a hoop turns into: a white hoop (the untinted default) would
// vanish against the level, so it takes the shortcut's own colour.
engine::Color shortcutPieceColor(const engine::Color& hoopColor, const engine::Color& whiteColor);

class ShortcutController : public engine::Component {
  HR_COMPONENT(ShortcutController)

 public:
  bool IsSpawning() const { return _checkShortcutDistance; }
  const engine::Vector3& LastSpawnedPosition() const { return _lastSpawnedPosition; }
  float SpawnYDelta() const { return _spawnYDelta; }

  void activateSpawning(Player* player);
  void deActivateSpawning(Player* player);

 protected:
  void awake() override;
  void update() override;

 private:
  // Level, along the way across: the zone's forward, or the character's facing.
  engine::Vector3 layingDirection(const Player& player) const;
  void spendHoop(Hoop& hoop);
  void layPiece(Hoop* hoop, const engine::Vector3& position);

  engine::PrefabRef _spawnPrefab;
  float _spawnOffsetDelta = 1.0f;
  float _hoopMovementDuration = 1.0f;
  float _shortcutPlatformSpawnDuration = 1.0f;
  float _spawnZOffset = 1.0f;
  engine::Ref<engine::BoxCollider> _platformCollider;
  engine::Ref<engine::BoxCollider> _restartTriggerZone;
  engine::Color _spawnPlatformColor{0, 1, 0, 1};
  engine::PrefabRef _removeHoopVFXPrefab;

  bool _checkShortcutDistance = false;
  float _spawnYDelta = 0.0f;
  engine::Vector3 _lastSpawnedPosition{0, 0, 0};
  // Where pieces go from the character (`_spawnZOffset` along it), set on entry.
  engine::Vector3 _layingDirection{0, 0, 1};
  engine::Ref<Player> _player;
  engine::Ref<HoopsController> _hoopsController;
  engine::Ref<GameController> _gameController;
};

}  // namespace game
