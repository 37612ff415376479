// SPDX-License-Identifier: MIT
// The platform finish: on entry the crowd comes on, the speakers wobble and confetti goes
// off while the character walks to its place; there a row of score platforms rises one
// after another, labelled with growing multipliers and coloured along a gradient. The
// character reaching a platform ends the level there.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class MeshRenderer;
class Text;
class Transform;
}  // namespace engine

namespace game {

class DanceModel;
class Player;

class FinishZonePlatform : public engine::Component {
  HR_COMPONENT(FinishZonePlatform)

 public:
  void setupScore(int score);
  void setupColor(const engine::Color& color);
  void playerTrigger(Player* player);

  const engine::Color& Color() const { return _color; }

 protected:
  void awake() override;

 private:
  engine::Ref<engine::Text> _textLabel;
  engine::Ref<engine::Transform> _confettiHolder;
  engine::PrefabRef _confettiVFXPrefab;
  engine::Ref<engine::MeshRenderer> _mesh;
  engine::Color _color{1, 1, 1, 1};
  // One ending per platform: the character standing in the trigger must not end it again.
  bool _triggered = false;
};

class FinishZoneV2 : public engine::Component {
  HR_COMPONENT(FinishZoneV2)

 public:
  void enterFinishZone(Player* player);
  void actionFinishZone(Player* player);

  // The gradient's colour at a world point, as a platform standing there gets it.
  engine::Color gradient(const engine::Vector3& position) const;
  const std::vector<engine::Ref<FinishZonePlatform>>& Platforms() const { return _platforms; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine spawnPlatformsRoutine();

  engine::Ref<engine::Transform> _playerTargetPlace;
  float _platformZOffset = 0.0f;
  int _platformsSpawnCount = 0;
  float _platformsSpawnDelay = 0.0f;
  engine::Ref<engine::Transform> _platformsHolder;
  engine::PrefabRef _finishZonePlatformPrefab;
  int _scoreBonusDelta = 0;
  std::vector<engine::Color> _colors;
  engine::Ref<engine::Transform> _speakersHolder;
  engine::Ref<engine::Transform> _modelsHolder;
  engine::Ref<engine::Transform> _confettiHolder;
  engine::Ref<Player> _player;
  std::vector<engine::Ref<DanceModel>> _models;

  std::vector<engine::Ref<FinishZonePlatform>> _platforms;
  std::vector<engine::Tween> _platformTweens;
  engine::RoutineHandle _spawnRoutine;
};

}  // namespace game
