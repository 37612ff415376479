// SPDX-License-Identifier: MIT
// The dance finish: on its stage the character throws the hoops it carries at a crowd of
// dancers, one by one and cycling through them; each dancer then reacts. Those that got
// hoops wait to be collected by a touch or a swipe over them and pay their diamonds as cash;
// those that got none are disappointed. When every dancer is settled the lights change, the
// camera turns and the level moves on to its end.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Animator;
class Material;
class ParticleSystem;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Hoop;
class HoopsController;
class Player;
class UIFinishZoneHelper;
class UIThemeUnlocker;

class DanceModelDiamond : public engine::Component {
  HR_COMPONENT(DanceModelDiamond)

 public:
  void spawnAnimation(float spawnForce);

 protected:
  void awake() override;

 private:
  engine::Ref<engine::Transform> _visual;
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Tween _scaleTween;
};

class DanceModel : public engine::Component {
  HR_COMPONENT(DanceModel)

 public:
  engine::Event<bool> ReactedEvent;

  bool Reacted() const { return _reactionCollected; }
  bool DanceActivated() const { return _danceActivated; }
  ::game::HoopsController* HoopsController() const { return _hoopsController.get(); }
  // Where thrown hoops land; the dancer itself when its controller has no spine point.
  engine::Transform* HoopsTargetPoint() const;
  int HoopsCount() const;
  int PendingDiamonds() const { return static_cast<int>(_spawnedDiamonds.size()); }

  void connectHoop(Hoop* hoop);
  void makeReaction();
  void markWithMarker();
  void removeDiamonds();

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void activateDance();
  engine::Routine spawnDiamondsRoutine();
  engine::Routine removeDiamondsRoutine();
  engine::Vector3 emotePoint() const;

  engine::Ref<::game::HoopsController> _hoopsController;
  int _spawnCount = 1;
  int _spawnedDiamondCashAmount = 1;
  float _spawnForce = 1.0f;
  float _spawnDelay = 1.0f;
  float _removeDelay = 1.0f;
  float _additionalRemoveDelay = 1.0f;
  engine::PrefabRef _diamondPrefab;
  engine::Vector3 _emoteOffset{0, 0, 0};
  std::vector<engine::PrefabRef> _positiveEmoteVFXPrefabs;
  std::vector<engine::PrefabRef> _negativeEmoteVFXPrefabs;
  bool _danceActivated = false;
  bool _reactionCollected = false;
  engine::Ref<engine::Animator> _animator;
  engine::RoutineHandle _spawnRoutine;
  engine::RoutineHandle _removeRoutine;
  engine::Ref<engine::ParticleSystem> _positiveEmotePs;
  std::vector<engine::Ref<DanceModelDiamond>> _spawnedDiamonds;
};

// Which layers the collector's ray may hit (the dancers' colliders); shared by the markers
// that point at it.
class MarkerSettings : public engine::Component {
  HR_COMPONENT(MarkerSettings)

 public:
  uint32_t ProjectionLayer = 0;
};

class FinishMarker : public engine::Component {
  HR_COMPONENT(FinishMarker)

 public:
  static constexpr float kRayLength = 100.0f;

 protected:
  void update() override;
  void onDisable() override { _mousePressed = false; }

 private:
  engine::Ref<MarkerSettings> _settings;
  bool _mousePressed = false;
};

class FinishZoneV1 : public engine::Component {
  HR_COMPONENT(FinishZoneV1)

 public:
  static constexpr int kThemeUnlockerLevels = 9;

  void showCrowd();
  void enterFinishZone(Player* player);
  void actionFinishZone(Player* player);

  const std::vector<engine::Ref<DanceModel>>& Models() const { return _models; }
  bool Finished() const { return _finished; }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void onDanceModelReacted(bool positive);
  void showFollowUp();
  engine::Routine finishRoutine();
  engine::Routine changeColorRoutine(std::shared_ptr<engine::Material> material,
                                     engine::Color color, float duration);
  void startColorRoutine(const std::shared_ptr<engine::Material>& material);
  bool everyDancerReacted() const;

  bool _showCrowdAtStart = false;
  engine::Ref<engine::Transform> _playerTargetPlace;
  engine::Ref<FinishMarker> _marker;
  float _showEmoteDelay = 1.0f;
  float _detachHoopDelay = 1.0f;
  float _detachHoopJumpDuration = 1.0f;
  float _detachHoopJumpOffset = 0.0f;
  float _zoomOutStrength = 1.0f;
  float _cameraMovementDuration = 1.0f;
  engine::Vector3 _cameraLookAtOffset{0, 0, 0};
  float _localVcamTargetRotationSpeed = 1.0f;
  std::vector<engine::AssetRef<engine::Material>> _materialsToChange;
  // The stage's own copies of those, one per asset, worn by the renderers below the zone:
  // the colours change on these, never on the assets.
  std::vector<std::shared_ptr<engine::Material>> _changedMaterials;
  std::vector<engine::Color> _availableColorsToChange;
  float _colorChangeSpeedMin = 0.0f;
  float _colorChangeSpeedMax = 1.0f;
  engine::Ref<engine::Transform> _speakersHolder;
  engine::Ref<engine::Transform> _modelsHolder;
  engine::Ref<engine::Transform> _confettiHolder;
  bool _rotateLocalVcamTarget = false;
  engine::Ref<engine::Transform> _localVcamTarget;
  int _totalHoopsCount = 0;
  engine::Ref<Player> _player;
  engine::RoutineHandle _finishRoutine;
  std::vector<engine::RoutineHandle> _changeColorRoutines;
  std::vector<engine::Ref<DanceModel>> _models;
  engine::Ref<UIFinishZoneHelper> _uiHelper;
  engine::Ref<UIThemeUnlocker> _uiThemeUnlocker;

  std::vector<engine::EventToken> _reactedTokens;
  std::vector<engine::Tween> _tweens;
  engine::Tween _followUpCall;
  bool _finished = false;
};

}  // namespace game
