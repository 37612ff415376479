// SPDX-License-Identifier: MIT
// The character's body answers the hoops it carries: bands of hoop counts (fat, thick, fit)
// each with a body, a label and a colour. A small floating display shows the band; crossing
// into another band queues a body conversion, carried out one at a time by the body
// converter, after which the new body takes over the old one's animator parameters and, when
// a hit or a fall caused the change, replays the reaction.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/field_hint.hpp"
#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/tween.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animation.hpp"

namespace engine {
class GameObject;
class Image;
class MeshMorphConverter;
class Text;
class Transform;
}  // namespace engine

namespace game {

class Hoop;
class PlayerModel;

// One band, an element of the list the level sets.
struct FitFatData {
  enum class FitFatStateType { Fat = 0, Thick = 1, Fit = 2 };
  static std::string_view typeName(FitFatStateType type);

  static constexpr bool kSerialisedRecord = true;
  std::string Text;
  int Count = 0;
  engine::Color Color{1, 1, 1, 1};
  // A skin model carrying a PlayerModel, or an object whose body (a SkinBody) carries one.
  engine::Ref<engine::GameObject> Model;
  // Spawned when the band is entered; a template whose root carries an AutoDestroyVFX.
  engine::PrefabRef ChangeModelVFXPrefab;
  FitFatStateType FitFatType = FitFatStateType::Fat;

  template <class F>
  static void recordFields(F&& f) {
    f("Text", &FitFatData::Text);
    f("Count", &FitFatData::Count);
    f("Color", &FitFatData::Color, engine::FieldHint::Color);
    f("Model", &FitFatData::Model);
    f("ChangeModelVFXPrefab", &FitFatData::ChangeModelVFXPrefab);
    f("FitFatType", &FitFatData::FitFatType);
  }
};

class PlayerFitFatHelper : public engine::Component {
  HR_COMPONENT(PlayerFitFatHelper)

 public:
  using FitFatStateType = FitFatData::FitFatStateType;
  using HitFallType = PlayerCollisiongData::AnimationType;

  struct ConvertData {
    ConvertData(FitFatStateType fromType, engine::GameObject* fromModel, FitFatStateType toType,
                engine::GameObject* toModel);
    engine::Ref<engine::GameObject> FromModel;
    engine::Ref<engine::GameObject> ToModel;
    FitFatStateType FromType;
    FitFatStateType ToType;
    // Filled when the conversion starts.
    std::optional<AnimatorSavedParameters> SavedParameters;
  };

  // The band `hoops` hoops belong in: the last band whose count they reach, else `current`.
  static int bandFor(const std::vector<FitFatData>& bands, int hoops, int current);
  // Whether a conversion replays the hit-and-fall reaction on the new body. `previousFrom`
  // is where the conversion started before this one started from.
  static bool replaysHitAndFall(HitFallType hitFall, FitFatStateType from, FitFatStateType to,
                                FitFatStateType previousFrom);
  // The object that carries the PlayerModel of a band's model (the model itself, or the
  // body a SkinBody built under it); null when there is none.
  static engine::GameObject* modelObjectOf(engine::GameObject* model);

  const FitFatData* CurrentBand() const;
  const std::vector<FitFatData>& Bands() const { return _fitFatDataList; }
  const std::deque<ConvertData>& ConvertDataQueue() const { return _convertDataQueue; }
  const ConvertData& CachedConvertData() const { return *_cachedConvertData; }

  void updateUI(bool ignoreAll);
  void tryToConvertModel();

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void initializeComponents();
  void prepareBodies();
  void onHoopsChanged(Hoop* hoop);
  void onConverted(engine::GameObject* model);

  engine::Ref<Player> _player;
  engine::Ref<engine::MeshMorphConverter> _modelConverter;
  engine::Ref<engine::Transform> _vfxHolder;
  engine::Ref<engine::Transform> _uiHolder;
  engine::Ref<engine::Image> _progressBar;
  engine::Ref<engine::Text> _progressLabel;
  std::vector<FitFatData> _fitFatDataList;
  static constexpr float _nextTryDelay = 0.1f;
  float _nextTryElapsed = 0.0f;
  engine::Tween _scaleTween;
  std::optional<ConvertData> _cachedConvertData;
  std::deque<ConvertData> _convertDataQueue;
  // The current band, as its place in the list.
  int _fitFatData = 0;
};

}  // namespace game
