// SPDX-License-Identifier: MIT
#include "game/zones/finish_zone_v2.hpp"
#include "game/level/zone_entry.hpp"

#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/text.hpp"
#include "game/player/player.hpp"
#include "game/utility/jiggle.hpp"
#include "game/utility/utils.hpp"
#include "game/zones/finish_zone_v1.hpp"

namespace game {

// [SECTION] FinishZonePlatform

void FinishZonePlatform::reflect(engine::TypeBuilder<FinishZonePlatform>& t) {
  t.field("_textLabel", &FinishZonePlatform::_textLabel)
      .field("_confettiHolder", &FinishZonePlatform::_confettiHolder)
      .field("_confettiVFXPrefab", &FinishZonePlatform::_confettiVFXPrefab)
      .operation("playerTrigger", &FinishZonePlatform::playerTrigger);
}

// Looks for the mesh on this object and below it. Spawning calls setupColor right after
// instantiating, so this must have run by then: with no mesh found, the colour is stored but never
// painted.
void FinishZonePlatform::awake() { _mesh = getComponentInChildren<engine::MeshRenderer>(); }

void FinishZonePlatform::setupScore(int score) {
  if (_textLabel) _textLabel->setText("x" + std::to_string(score));
}

void FinishZonePlatform::setupColor(const engine::Color& color) {
  // Stored before the mesh check, so Color() reports the assigned colour even on a platform with
  // nothing to paint.
  _color = color;
  engine::MeshRenderer* mesh = _mesh.get();
  if (!mesh) return;
  // Each platform its own colour: instances, never the template's shared material.
  for (size_t i = 0; i < mesh->sharedMaterials().size(); ++i) {
    if (auto material = mesh->material(i)) material->setColor(color);
  }
}

void FinishZonePlatform::playerTrigger(Player* player) {
  if (!player || _triggered) return;
  // Latched before the player is told, so a repeated trigger during or after that call does
  // nothing. The level's ending comes first and does not depend on confetti being set up.
  _triggered = true;
  player->activateFinishZoneV2();
  engine::Transform* holder = _confettiHolder.get();
  if (!holder || !_confettiVFXPrefab) return;
  for (size_t i = 0; i < holder->childCount(); ++i) {
    engine::Transform* point = holder->getChild(i);
    if (engine::GameObject* o = engine::instantiate(*_confettiVFXPrefab, point)) {
      // Centres the effect on its parent point, overriding the offset saved in the prefab.
      o->transform().setLocalPosition({0, 0, 0});
    }
  }
}

// [SECTION] FinishZoneV2

void FinishZoneV2::reflect(engine::TypeBuilder<FinishZoneV2>& t) {
  t.field("_playerTargetPlace", &FinishZoneV2::_playerTargetPlace)
      .field("_platformZOffset", &FinishZoneV2::_platformZOffset)
      .field("_platformsSpawnCount", &FinishZoneV2::_platformsSpawnCount)
      .field("_platformsSpawnDelay", &FinishZoneV2::_platformsSpawnDelay)
      .field("_platformsHolder", &FinishZoneV2::_platformsHolder)
      .field("_finishZonePlatformPrefab", &FinishZoneV2::_finishZonePlatformPrefab)
      .field("_scoreBonusDelta", &FinishZoneV2::_scoreBonusDelta)
      .color("_colors", &FinishZoneV2::_colors)
      .field("_speakersHolder", &FinishZoneV2::_speakersHolder)
      .field("_modelsHolder", &FinishZoneV2::_modelsHolder)
      .field("_confettiHolder", &FinishZoneV2::_confettiHolder)
      .operation("enterFinishZone", &FinishZoneV2::enterFinishZone)
      .operation("actionFinishZone", &FinishZoneV2::actionFinishZone);
}

// Gathers the dancers once and hides them; enterFinishZone shows the same list again. Clearing
// first keeps a second run from listing a dancer twice.
void FinishZoneV2::awake() {
  _models.clear();
  if (engine::Transform* holder = _modelsHolder.get()) {
    for (DanceModel* m : holder->gameObject().getComponentsInChildren<DanceModel>()) {
      _models.emplace_back(m);
      m->gameObject().setActive(false);
    }
  }
}

void FinishZoneV2::onDestroy() {
  stopRoutine(_spawnRoutine);
  for (engine::Tween& tween : _platformTweens) tween.kill();
}

// The entry half of the finish: it reveals the crowd and starts the decorations, then sends the
// player to its place. Platforms wait for actionFinishZone. Speakers and confetti are read from
// direct children only, and children without the expected component are skipped.
void FinishZoneV2::enterFinishZone(Player* player) {
  if (!player) return;
  _player = player;
  logZoneEntered("PlatformFinish", gameObject(), *player);
  for (auto& m : _models) {
    if (m) m->gameObject().setActive(true);
  }
  if (engine::Transform* speakers = _speakersHolder.get()) {
    for (size_t i = 0; i < speakers->childCount(); ++i) {
      if (Jiggle* j = speakers->getChild(i)->gameObject().getComponent<Jiggle>())
        j->setJiggling(true);
    }
  }
  if (engine::Transform* confetti = _confettiHolder.get()) {
    for (size_t i = 0; i < confetti->childCount(); ++i) {
      if (auto* ps = confetti->getChild(i)->gameObject().getComponent<engine::ParticleSystem>())
        ps->play();
    }
  }
  player->enterFinishZone(_playerTargetPlace.get());
}

void FinishZoneV2::actionFinishZone(Player* player) {
  // The row is built once: a call is ignored while the routine is running or when platforms
  // already exist.
  if (!player || _spawnRoutine.isRunning() || !_platforms.empty()) return;
  _player = player;
  _spawnRoutine = startRoutine(spawnPlatformsRoutine());
}

engine::Routine FinishZoneV2::spawnPlatformsRoutine() {
  engine::Transform* holder = _platformsHolder.get();
  if (!holder || !_finishZonePlatformPrefab) co_return;
  for (int i = 0; i < _platformsSpawnCount; ++i) {
    // Fetched again on each pass because the holder may have been destroyed during the wait.
    holder = _platformsHolder.get();
    if (!holder) co_return;
    engine::GameObject* o = engine::instantiate(*_finishZonePlatformPrefab, holder);
    if (!o) co_return;
    // Along the world's forward axis, whatever way the holder faces.
    o->transform().setPosition(holder->position() +
                               engine::Vector3(0, 0, 1) * _platformZOffset * static_cast<float>(i));
    if (FinishZonePlatform* platform = o->getComponent<FinishZonePlatform>()) {
      // Counting starts at one step, not zero: a delta of 2 labels the row x2, x4, x6.
      platform->setupScore(_scoreBonusDelta * (i + 1));
      platform->setupColor(gradient(o->transform().position()));
      _platforms.emplace_back(platform);
    }
    engine::Transform& t = o->transform();
    // Sinks the platform only after its colour is chosen, since gradient measures the full 3D
    // distance and the drop would shift the colour. The move below then brings it up to local
    // height 0.
    t.setLocalPosition(t.localPosition() - engine::Vector3(0, 7.5f, 0));
    _platformTweens.push_back(engine::Tweens::shakeScale(t, 0.75f, 0.5f, 5, 90.0f, true));
    _platformTweens.push_back(engine::Tweens::localMoveAxisTo(t, engine::Axis::Y, 0.0f, 0.75f)
                                  .setEase(engine::Ease::OutBack));
    co_await engine::seconds(_platformsSpawnDelay);
  }
}

// Treats the row as a line split evenly between neighbouring colours. With offset 4, six platforms
// and three colours, length is 24 and each segment 12. If the holder faces world forward, the
// fifth platform, at distance 16, falls in segment 1 and lies a third of the way from colour 1 to
// colour 2.
engine::Color FinishZoneV2::gradient(const engine::Vector3& position) const {
  const size_t count = _colors.size();
  if (count == 0) return {1, 1, 1, 1};
  // One colour (a scene error) paints every platform with it rather than reading past it.
  if (count == 1 || !_platformsHolder) return _colors.front();
  const engine::Transform& holder = *_platformsHolder;
  const float length = _platformZOffset * static_cast<float>(_platformsSpawnCount);
  const float last = static_cast<float>(count - 1);
  const float d = glm::length(position - holder.position());
  // Capped at the second to last colour so that b + 1 stays a valid index. At the full length of
  // 24 the mapping gives 2, which the cap turns into segment 1.
  const int b = std::min(static_cast<int>(std::floor(Utils::map(d, 0, length, 0, last))),
                         static_cast<int>(count) - 2);
  const engine::Vector3 forward = holder.forward();
  const float step = length / last;
  const engine::Vector3 a = holder.position() + forward * (step * static_cast<float>(b));
  const engine::Vector3 c = holder.position() + forward * (step * static_cast<float>(b + 1));
  // A zero step would put both segment ends on the same point, leaving nothing to interpolate
  // between, so the segment's first colour is used.
  const float t = step > 0.0f ? Utils::InverseLerp(a, c, position) : 0.0f;
  return _colors[b] + (_colors[b + 1] - _colors[b]) * t;
}

}  // namespace game
