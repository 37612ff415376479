// SPDX-License-Identifier: MIT
#include "game/player/player_fit_fat_helper.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/body_morph.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player_animation.hpp"
#include "game/player/player_model.hpp"
#include "game/player/skin_body.hpp"
#include "game/utility/utils.hpp"

namespace game {

namespace {

using Type = FitFatData::FitFatStateType;

// The label's pulse on a band change: out to this scale and back.
constexpr float kPulseScale = 2.5f;
// The length of one leg. The pulse runs two, out and back, so it takes 0.5 seconds in all.
constexpr float kPulseSeconds = 0.25f;

const char* hitFallName(PlayerCollisiongData::AnimationType t) {
  switch (t) {
    case PlayerCollisiongData::AnimationType::Hit:
      return "Hit";
    case PlayerCollisiongData::AnimationType::Fall:
      return "Fall";
    case PlayerCollisiongData::AnimationType::Default:
      break;
  }
  return "Default";
}

// A band's model may be a wrapper, so the object that carries the PlayerModel is found first and
// the animator is taken from there.
engine::Animator* animatorOf(engine::GameObject* model) {
  engine::GameObject* object = PlayerFitFatHelper::modelObjectOf(model);
  return object ? object->getComponent<engine::Animator>() : nullptr;
}

}  // namespace

// The views point at string literals, so they stay valid for as long as the program runs. A value
// outside the three types also reads as "Fat".
std::string_view FitFatData::typeName(FitFatStateType type) {
  switch (type) {
    case Type::Thick:
      return "Thick";
    case Type::Fit:
      return "Fit";
    case Type::Fat:
      break;
  }
  return "Fat";
}

// SavedParameters stays empty here. tryToConvertModel fills it when the step starts, because the
// values may change while the step waits in the queue.
PlayerFitFatHelper::ConvertData::ConvertData(FitFatStateType fromType,
                                             engine::GameObject* fromModel, FitFatStateType toType,
                                             engine::GameObject* toModel)
    : FromModel(fromModel), ToModel(toModel), FromType(fromType), ToType(toType) {}

void PlayerFitFatHelper::reflect(engine::TypeBuilder<PlayerFitFatHelper>& t) {
  t.field("_player", &PlayerFitFatHelper::_player)
      .field("_modelConverter", &PlayerFitFatHelper::_modelConverter)
      .field("_vfxHolder", &PlayerFitFatHelper::_vfxHolder)
      .field("_uiHolder", &PlayerFitFatHelper::_uiHolder)
      .field("_progressBar", &PlayerFitFatHelper::_progressBar)
      .field("_progressLabel", &PlayerFitFatHelper::_progressLabel)
      .field("_fitFatDataList", &PlayerFitFatHelper::_fitFatDataList);
}

// [SECTION] Rules

int PlayerFitFatHelper::bandFor(const std::vector<FitFatData>& bands, int hoops, int current) {
  // Searches from the last band down, so the bands must be sorted by rising Count. With counts 0,
  // 5 and 12, 7 hoops fail against 12 and pass against 5, which gives band 1. The index is signed
  // so that the loop can end below 0.
  for (int i = static_cast<int>(bands.size()) - 1; i >= 0; --i) {
    if (hoops >= bands[static_cast<size_t>(i)].Count) return i;
  }
  // Fewer hoops than any band asks for changes nothing: if the lowest Count is 3, a stack of 2
  // keeps the current band.
  return current;
}

bool PlayerFitFatHelper::replaysHitAndFall(HitFallType hitFall, FitFatStateType from,
                                           FitFatStateType to, FitFatStateType previousFrom) {
  // A fall is replayed for the step from thick to fat alone; other steps finish without it.
  if (hitFall == HitFallType::Fall) return from == Type::Thick && to == Type::Fat;
  if (hitFall != HitFallType::Hit) return false;
  if (from == Type::Fit && to == Type::Thick) return true;
  // A hit that takes a fit body down to fat goes through thick, which already replayed it.
  return from == Type::Thick && to == Type::Fat && previousFrom != Type::Fit;
}

// Finds the object that carries the PlayerModel, whichever way the band's model is built: the
// object itself, the one its SkinBody names, or a child. Null in gives null out, so callers can
// pass an unset model.
engine::GameObject* PlayerFitFatHelper::modelObjectOf(engine::GameObject* model) {
  if (!model) return nullptr;
  if (model->getComponent<game::PlayerModel>()) return model;
  if (const SkinBody* body = model->getComponent<SkinBody>()) return body->Model();
  game::PlayerModel* inside = model->getComponentInChildren<game::PlayerModel>(true);
  return inside ? &inside->gameObject() : nullptr;
}

// This is the band the hoop count has reached, not necessarily the body on screen: the index moves
// when a step is queued, and the body follows later. Without bands the result is null.
const FitFatData* PlayerFitFatHelper::CurrentBand() const {
  if (_fitFatDataList.empty()) return nullptr;
  return &_fitFatDataList[static_cast<size_t>(_fitFatData)];
}

// [SECTION] Lifecycle

void PlayerFitFatHelper::awake() { initializeComponents(); }

// Looks up the Player, subscribes to hoop and converter events, and shows the first body. With no
// bands it stops before subscribing, so no step can be queued. A missing Player or converter is
// logged, and the rest of the setup still goes on.
void PlayerFitFatHelper::initializeComponents() {
  if (!_player) _player = getComponentInParent<Player>(true);
  if (_fitFatDataList.empty()) {
    engine::Log::error("PlayerFitFatHelper on '{}': no bands in _fitFatDataList",
                       gameObject().name());
    return;
  }
  _fitFatData = 0;
  if (Player* player = _player.get()) {
    if (HoopsController* hoops = player->HoopsController()) {
      hoops->AddHoopEvent.add(*this, &PlayerFitFatHelper::onHoopsChanged);
      hoops->RemoveHoopEvent.add(*this, &PlayerFitFatHelper::onHoopsChanged);
    }
  } else {
    engine::Log::error("PlayerFitFatHelper on '{}': no Player", gameObject().name());
  }
  if (engine::MeshMorphConverter* converter = _modelConverter.get()) {
    converter->FinishEvent().add(*this, &PlayerFitFatHelper::onConverted);
  } else {
    engine::Log::error("PlayerFitFatHelper on '{}': no body converter", gameObject().name());
  }
  _convertDataQueue.clear();
  const FitFatData& first = _fitFatDataList.front();
  // Seeds the record of the last step with the first band on both sides. tryToConvertModel reads
  // its FromType without a check, so it must exist before the first real step.
  _cachedConvertData.emplace(first.FitFatType, first.Model.get(), first.FitFatType,
                             first.Model.get());
  prepareBodies();
}

// The bodies are worn under the character's model holder, where the Player looks for its
// model before the first frame; only the first band's shows. Each wakes once, so that its
// animator is ready to take a replayed hit while it is still hidden.
void PlayerFitFatHelper::prepareBodies() {
  const Player* player = _player.get();
  const PlayerAnimationController* animation = player ? player->AnimationController() : nullptr;
  engine::Transform* holder = animation ? animation->ModelHolder() : nullptr;
  for (size_t i = 0; i < _fitFatDataList.size(); ++i) {
    engine::GameObject* model = _fitFatDataList[i].Model.get();
    if (!model) {
      engine::Log::error("PlayerFitFatHelper on '{}': band {} has no Model", gameObject().name(),
                         i);
      continue;
    }
    if (holder && !model->transform().isChildOf(*holder))
      model->transform().setParent(holder, false);
    // The body is built before modelObjectOf asks it for its Model.
    if (SkinBody* body = model->getComponent<SkinBody>()) body->build();
    engine::GameObject* shown = modelObjectOf(model);
    if (!shown) continue;
    // Compares the objects rather than the indexes, so a later band that shares the first band's
    // model does not hide it again.
    const bool current = model == _fitFatDataList.front().Model.get();
    if (!current && !shown->activeSelf()) shown->setActive(true);
    shown->setActive(current);
  }
}

void PlayerFitFatHelper::start() { updateUI(true); }

// Hides the display while the player is in action and starts waiting body changes, one at a time.
void PlayerFitFatHelper::update() {
  const Player* player = _player.get();
  if (engine::Transform* ui = _uiHolder.get(); ui && player) {
    const bool shown = !player->InAction();
    // Compared first, so the object is switched when the state changes and not on every frame.
    if (ui->gameObject().activeSelf() != shown) ui->gameObject().setActive(shown);
  }
  _nextTryElapsed += engine::Time::deltaTime();
  const engine::MeshMorphConverter* converter = _modelConverter.get();
  // The elapsed time goes back to zero when a step is taken, not when the queue is empty. After a
  // quiet spell a new step can therefore start at once, while steps in a row keep at least
  // _nextTryDelay between their starts.
  if (_nextTryElapsed >= _nextTryDelay && converter && !converter->InProgress()) {
    tryToConvertModel();
  }
}

// The pulse works on the label's transform, so it is stopped when this component goes.
void PlayerFitFatHelper::onDestroy() { _scaleTween.kill(false); }

void PlayerFitFatHelper::onHoopsChanged(Hoop*) { updateUI(false); }

// [SECTION] The display and the queue

void PlayerFitFatHelper::updateUI(bool ignoreAll) {
  const Player* player = _player.get();
  if (!player || _fitFatDataList.empty()) return;
  // The display and the band stay frozen during an action. start passes true to get past this and
  // set the first state.
  if (player->InAction() && !ignoreAll) return;
  const HoopsController* hoops = player->HoopsController();
  const int n = hoops ? hoops->HoopsCount() : 0;
  const int target = bandFor(_fitFatDataList, n, _fitFatData);
  const FitFatData& band = _fitFatDataList[static_cast<size_t>(target)];
  if (engine::Image* bar = _progressBar.get()) {
    bar->setColor(band.Color);
    // The last band's Count is the full bar: if it is 20, then 5 hoops fill a quarter.
    bar->setFillAmount(Utils::map(static_cast<float>(n), 0.0f,
                                  static_cast<float>(_fitFatDataList.back().Count), 0.0f, 1.0f));
  }
  engine::Text* label = _progressLabel.get();
  // Set only on a change: every pickup comes here, and new text is laid out again.
  if (label && label->text() != band.Text) label->setText(band.Text);
  if (label) label->setColor(band.Color);
  // What follows is for a change of band; a pickup inside the same band just refreshes the bar and
  // label.
  if (target == _fitFatData) return;

  if (band.ChangeModelVFXPrefab) {
    engine::instantiate(*band.ChangeModelVFXPrefab, _vfxHolder.get());
  }
  if (label) {
    // A pulse cut off halfway would leave the label enlarged, and the next one would return to
    // that size. Stopping it and setting the scale to 1 gives each pulse the same start.
    _scaleTween.kill(false);
    label->transform().setLocalScale({1, 1, 1});
    _scaleTween = engine::Tweens::scaleTo(label->transform(), kPulseScale, kPulseSeconds)
                      .setEase(engine::Ease::InQuad)
                      .setLoops(2, engine::LoopType::Yoyo);
  }
  // The step starts from the band queued last, not from the body now visible, so steps join up: 0
  // to 1, then 1 to 2. A jump from 0 to 2 is queued as a single step.
  const FitFatData& current = _fitFatDataList[static_cast<size_t>(_fitFatData)];
  _convertDataQueue.emplace_back(current.FitFatType, current.Model.get(), band.FitFatType,
                                 band.Model.get());
  // Set last, because the lines above still need the old index for the step's starting side.
  _fitFatData = target;
}

// Takes the oldest waiting step and starts its morph. The work is split: parameters are saved here
// from the old body, and onConverted writes them to the new one when the morph ends.
void PlayerFitFatHelper::tryToConvertModel() {
  engine::MeshMorphConverter* converter = _modelConverter.get();
  if (!converter || converter->InProgress() || _convertDataQueue.empty()) return;
  // Moved out before pop_front, which destroys the element in the queue.
  ConvertData data = std::move(_convertDataQueue.front());
  _convertDataQueue.pop_front();
  _nextTryElapsed = 0;

  // Read before the morph starts, while the old body's animator still holds the character's state.
  if (engine::Animator* from = animatorOf(data.FromModel.get()))
    data.SavedParameters.emplace(*from);
  const Player* player = _player.get();
  const HitFallType hitFall =
      player ? player->PreviousCollisionData().HitFallType : HitFallType::Default;
  converter->convert(modelObjectOf(data.FromModel.get()), modelObjectOf(data.ToModel.get()));
  engine::Log::info("HitFallType: {0}", hitFallName(hitFall));
  engine::Log::info("From: {0}, to: {1}", FitFatData::typeName(data.FromType),
                    FitFatData::typeName(data.ToType));
  // Needs the previous step's FromType, so it must run before _cachedConvertData is replaced
  // below. For a hit, fit to thick replays; the following thick to fat then sees Fit as the
  // previous start and does not replay.
  const bool replay =
      replaysHitAndFall(hitFall, data.FromType, data.ToType, _cachedConvertData->FromType);
  if (replay) {
    // The trigger goes straight to the new body. Saved parameters hold no triggers, so applying
    // them at the end doesn't overwrite it.
    if (engine::Animator* to = animatorOf(data.ToModel.get())) to->setTrigger("HitAndFall");
  }
  engine::EventLog::write("body_change", {{"stage", "start"},
                                          {"from", FitFatData::typeName(data.FromType)},
                                          {"to", FitFatData::typeName(data.ToType)},
                                          {"hitFallType", hitFallName(hitFall)},
                                          {"replay", replay}});
  // Keeps the step for two later readers: onConverted takes the saved parameters from it, and the
  // next step takes its FromType.
  _cachedConvertData = std::move(data);
  // Catches up with hoop changes that were skipped during an action. It may queue another step but
  // does not start one.
  updateUI(false);
}

// Ends a step: the Player takes over the new model, then the old body's parameters are applied. A
// result without a PlayerModel is logged and the Player is not updated.
void PlayerFitFatHelper::onConverted(engine::GameObject* model) {
  game::PlayerModel* playerModel = model ? model->getComponent<game::PlayerModel>() : nullptr;
  if (!playerModel) {
    engine::Log::error("PlayerFitFatHelper on '{}': the converted body has no PlayerModel",
                       gameObject().name());
    return;
  }
  if (Player* player = _player.get()) player->updateFitFatModel(playerModel);
  engine::Animator* animator = playerModel->Animator();
  if (animator && _cachedConvertData && _cachedConvertData->SavedParameters) {
    // These values date from the start of the morph, and they replace what the new animator held
    // under the same names and kinds.
    _cachedConvertData->SavedParameters->Apply(*animator);
  }
  // The log entry records bools and ints; floats and triggers are left out.
  engine::Json parameters = engine::Json::object();
  if (animator) {
    for (const auto& p : animator->parameters()) {
      if (p.type == engine::AnimatorParameterType::Bool)
        parameters[p.name] = animator->getBool(p.name);
      if (p.type == engine::AnimatorParameterType::Int)
        parameters[p.name] = animator->getInteger(p.name);
    }
  }
  engine::EventLog::write(
      "body_change",
      {{"stage", "finish"},
       {"to", FitFatData::typeName(_cachedConvertData ? _cachedConvertData->ToType : Type::Fat)},
       {"state", animator ? animator->currentStateInfo().name : ""},
       {"parameters", parameters}});
}

}  // namespace game
