// SPDX-License-Identifier: MIT
#include "game/player/player_animation.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/path/walker_animator_controller.hpp"
#include "game/player/player.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/player/player_model.hpp"

namespace game {

// [SECTION] PlayerAnimationController

void PlayerAnimationController::reflect(engine::TypeBuilder<PlayerAnimationController>& t) {
  // The strings tie the private references to their names in the data, so a renamed member can
  // keep its string and still be filled.
  t.field("_visualHolder", &PlayerAnimationController::_visualHolder)
      .field("_modelHolder", &PlayerAnimationController::_modelHolder)
      .field("_movementAnimationController",
             &PlayerAnimationController::_movementAnimationController)
      .field("_playerAdditionalAnimatorController",
             &PlayerAnimationController::_playerAdditionalAnimatorController)
      .field("_playerModel", &PlayerAnimationController::_playerModel);
}

// Called with the model now in use, it hands that model's animator to both controllers. A null
// model is still stored, but the controllers are then left with the animator they had before.
void PlayerAnimationController::initializePlayerModel(game::PlayerModel* model) {
  _playerModel = model;
  if (!model) return;
  if (WalkerAnimatorController* movement = _movementAnimationController.get()) {
    movement->manualInitialization(model->Animator());
  }
  // The additional controller also needs the Player, because its update and turnAround read the
  // hoop count and the fever threshold through it.
  if (PlayerAdditionalAnimatorController* additional = _playerAdditionalAnimatorController.get()) {
    additional->manualInitialization(model->Animator(), engine::findObjectOfType<Player>());
  }
}

// [SECTION] PlayerAdditionalAnimatorController

void PlayerAdditionalAnimatorController::reflect(
    engine::TypeBuilder<PlayerAdditionalAnimatorController>& t) {
  // The three tuning times are listed here. The countdowns and flags are run-time state, which the
  // methods below set.
  t.field("_turnAroundDelay", &PlayerAdditionalAnimatorController::_turnAroundDelay)
      .field("_turnAroundMinWaitTimer",
             &PlayerAdditionalAnimatorController::_turnAroundMinWaitTimer)
      .field("_turnAroundMaxWaitTimer",
             &PlayerAdditionalAnimatorController::_turnAroundMaxWaitTimer);
}

// Points the controller at another animator and restarts the pause before a turn. The flags are
// left alone, so input that was on stays on after a change of model.
void PlayerAdditionalAnimatorController::manualInitialization(engine::Animator* animator,
                                                              Player* player) {
  _animator = animator;
  _player = player;
  // Despite its name this value counts down: it starts at _turnAroundDelay and update subtracts
  // the frame time until it reaches zero.
  _elapsedSinceLastTurnAround = _turnAroundDelay;
}

// Does nothing without an animator, so the mode switches below can be called before
// manualInitialization.
void PlayerAdditionalAnimatorController::setBool(const char* name, bool state) {
  if (engine::Animator* animator = _animator.get()) animator->setBool(name, state);
}

// Calls off a turn that is being waited for. With _tryToTurnAround false, update has to draw a new
// wait before it counts again, so an old wait can't run out in the middle of a new mode.
void PlayerAdditionalAnimatorController::resetTurnAroundWait() {
  _tryToTurnAround = false;
  _tryToTurnAroundDelay = _turnAroundMaxWaitTimer;
  // A trigger stays set until a transition uses it. Without this reset, a turn requested just
  // before a mode change could still play after it.
  if (engine::Animator* animator = _animator.get()) animator->resetTrigger("TurnAround");
}

// While the input is off, update prepares no new turn and turnAround refuses to set its trigger.
// The pause itself keeps running down, so it may already be over when the input comes back on.
void PlayerAdditionalAnimatorController::activateInput(bool state) {
  resetTurnAroundWait();
  _calculateTurnAroudDelay = state;
  setBool("InputActivated", state);
}

// Asks for the turn at once instead of waiting out the random delay. The conditions in turnAround
// still apply, so a pickup during the pause after the last turn sets no trigger.
void PlayerAdditionalAnimatorController::pickupHoop() { turnAround(); }

// Drops the pending turn first, so that TurnAround and HitAndFall are not both set when the
// animator picks its next transition.
void PlayerAdditionalAnimatorController::obstacleCollision() {
  resetTurnAroundWait();
  if (engine::Animator* animator = _animator.get()) animator->setTrigger("HitAndFall");
}

void PlayerAdditionalAnimatorController::activateBalance(bool state) {
  resetTurnAroundWait();
  setBool(_balancingAnimatorParametr, state);
}

void PlayerAdditionalAnimatorController::activateSwingingV1(bool state) {
  resetTurnAroundWait();
  setBool(_swingingV1AnimatorParametr, state);
}

void PlayerAdditionalAnimatorController::activateSwingingV2(bool state) {
  resetTurnAroundWait();
  setBool(_swingingV2AnimatorParametr, state);
}

void PlayerAdditionalAnimatorController::activateFeverMode(bool state) {
  resetTurnAroundWait();
  setBool(_feverModeAnimatorParametr, state);
}

// The stop flag closes the countdown branch in update. As _canTurnAround is cleared before the
// last call, turnAround sets no trigger here.
void PlayerAdditionalAnimatorController::enterFinishZone(bool) {
  _stopTurnAroundAnimation = true;
  _canTurnAround = false;
  resetTurnAroundWait();
  turnAround();
}

void PlayerAdditionalAnimatorController::activateFinishZoneV1(bool state) {
  resetTurnAroundWait();
  setBool(_finishZoneV1AnimatorParametr, state);
}

void PlayerAdditionalAnimatorController::activateFinishZoneV2(bool state) {
  resetTurnAroundWait();
  setBool(_finishZoneV2AnimatorParametr, state);
}

// Runs the turn in two stages: a fixed pause after the last turn, then a random wait. With the
// default times, 1 second and a draw from 0 to 1, successive turns started from here are about 1
// to 2 seconds apart. It then copies the hoop state to the animator.
void PlayerAdditionalAnimatorController::update() {
  engine::Animator* animator = _animator.get();
  if (!animator) return;
  const float dt = engine::Time::deltaTime();
  _elapsedSinceLastTurnAround -= dt;
  if (_elapsedSinceLastTurnAround <= 0 && _calculateTurnAroudDelay) {
    _canTurnAround = true;
    // The wait is drawn once per attempt. Drawing it each frame would keep restarting the
    // countdown below.
    if (!_tryToTurnAround) {
      _tryToTurnAround = true;
      _tryToTurnAroundDelay =
          engine::Random::range(_turnAroundMinWaitTimer, _turnAroundMaxWaitTimer);
    }
  }
  // This runs in the same frame as the draw, so a wait of 0 asks for the turn straight away.
  if (_canTurnAround && _tryToTurnAround && !_stopTurnAroundAnimation) {
    _tryToTurnAroundDelay -= dt;
    if (_tryToTurnAroundDelay <= 0) turnAround();
  }
  const Player* player = _player.get();
  const HoopsController* hoops = player ? player->HoopsController() : nullptr;
  // Without a Player or its hoops controller, the two parameters keep the values they last had.
  if (!hoops) return;
  animator->setInteger("HoopsCount", hoops->HoopsCount());
  // The comparison is strict: with a spine limit of 10, the flag is false at 10 hoops and true at
  // 11.
  animator->setBool("IsMaxHoopsCount", hoops->HoopsCount() > hoops->MaxSpineHoops());
}

// Decides whether a requested turn really plays. It needs the input on, the pause over and more
// than two hoops still missing for fever: with a threshold of 10, a stack of 7 leaves 3 and may
// turn, while a stack of 8 leaves 2 and may not.
void PlayerAdditionalAnimatorController::turnAround() {
  // Cleared even when the turn is refused, so update draws a fresh wait for the next attempt
  // instead of asking again every frame with one that has run out.
  _tryToTurnAround = false;
  const Player* player = _player.get();
  const HoopsController* hoops = player ? player->HoopsController() : nullptr;
  const PlayerFeverMode* fever = player ? player->PlayerFeverMode() : nullptr;
  // A character close to fever keeps its stack in view.
  const bool farFromFever =
      hoops && fever && fever->FeverModeHoopsCount() - hoops->HoopsCount() > 2;
  if (!_calculateTurnAroudDelay || !farFromFever || !_canTurnAround) return;
  if (engine::Animator* animator = _animator.get()) animator->setTrigger("TurnAround");
  // Reached after a granted turn: the flag stays false until update has run the full pause down
  // again. A refused turn returns earlier and keeps its permission.
  _canTurnAround = false;
  _elapsedSinceLastTurnAround = _turnAroundDelay;
}

// [SECTION] AnimatorSavedParameters

AnimatorSavedParameters::AnimatorSavedParameters(const engine::Animator& animator) {
  using K = engine::AnimatorParameterType;
  // Each value is read with the getter of its own kind and filed in the map for that kind, so
  // Apply can write it back without converting it.
  for (const engine::AnimatorParameter& p : animator.parameters()) {
    switch (p.type) {
      case K::Int:
        _intParameters[p.name] = animator.getInteger(p.name);
        break;
      case K::Bool:
        _boolParameters[p.name] = animator.getBool(p.name);
        break;
      case K::Float:
        _floatParameters[p.name] = animator.getFloat(p.name);
        break;
      // A trigger is a one-time request rather than a lasting value, so copying it could play its
      // transition twice.
      case K::Trigger:
        break;
    }
  }
}

void AnimatorSavedParameters::Apply(engine::Animator& animator) const {
  using K = engine::AnimatorParameterType;
  // Walks the target's parameters, not the saved ones. A name that was not saved, or was saved as
  // another kind, leaves the target's value as it is.
  for (const engine::AnimatorParameter& p : animator.parameters()) {
    switch (p.type) {
      case K::Int:
        if (auto it = _intParameters.find(p.name); it != _intParameters.end()) {
          animator.setInteger(p.name, it->second);
        }
        break;
      case K::Bool:
        if (auto it = _boolParameters.find(p.name); it != _boolParameters.end()) {
          animator.setBool(p.name, it->second);
        }
        break;
      case K::Float:
        if (auto it = _floatParameters.find(p.name); it != _floatParameters.end()) {
          animator.setFloat(p.name, it->second);
        }
        break;
      case K::Trigger:
        break;
    }
  }
}

// [SECTION] State behaviours

namespace {

// Reads the named fields of a behaviour's settings; anything else is refused by name.
class FieldReader {
 public:
  // Holds references to both arguments, so a reader must not outlive the configure call that makes
  // it.
  FieldReader(const nlohmann::json& fields, std::string& error) : _fields(fields), _error(error) {}

  template <class T>
  bool read(const char* name, T& out) {
    // A missing field counts as success and leaves the default in place, so settings need to name
    // just what differs.
    if (!_fields.contains(name)) return true;
    try {
      // The conversion finishes before the assignment, so a value of the wrong kind leaves the old
      // one untouched. The JSON library converts between number kinds without an error: 2.7 read
      // into an int gives 2.
      out = _fields.at(name).get<T>();
      return true;
    } catch (const nlohmann::json::exception&) {
      _error = std::string("field \"") + name + "\": wrong kind of value";
      return false;
    }
  }
  // Stops at the first key outside the list and names it in the error, so a misspelt setting is
  // reported instead of silently leaving a default in force.
  bool onlyKnown(std::initializer_list<const char*> names) {
    for (auto it = _fields.begin(); it != _fields.end(); ++it) {
      bool known = false;
      for (const char* n : names) known = known || it.key() == n;
      if (!known) {
        _error = "unknown field \"" + it.key() + "\"";
        return false;
      }
    }
    return true;
  }

 private:
  const nlohmann::json& _fields;
  std::string& _error;
};

// Works when the PlayerModel sits on the same object as the animator; otherwise the result is
// null.
Player* playerOf(engine::Animator& animator) {
  PlayerModel* model = animator.gameObject().getComponent<PlayerModel>();
  return model ? model->Player() : nullptr;
}

// One of the debug indexes when there are any, else a draw in [0, count).
int pickIndex(int count, const std::vector<int>& debugIndexes) {
  // This draw is made even when a debug index replaces it. Debug values are returned unchecked, so
  // they can lie outside [0, count).
  int i = engine::Random::range(0, count);
  if (!debugIndexes.empty()) {
    i = debugIndexes[static_cast<size_t>(
        engine::Random::range(0, static_cast<int>(debugIndexes.size())))];
  }
  return i;
}

// On entering its state, picks the hit or fall clip from the Player's last collision and plays it
// on the same layer. The collision data must therefore be stored before the animator gets here.
class HitAndFallAnimationSelector final : public engine::StateBehaviour {
 public:
  // Fall suffixes by the character's world x beyond this half-width of the track.
  static constexpr float kCentreHalfWidth = 2.5f;

  bool configure(const nlohmann::json& fields, std::string& error) override {
    FieldReader r(fields, error);
    return r.onlyKnown({"_hitAnimationPrefix", "_fallAnimationPrefix"}) &&
           r.read("_hitAnimationPrefix", _hitAnimationPrefix) &&
           r.read("_fallAnimationPrefix", _fallAnimationPrefix);
  }

  void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                    int layerIndex) override {
    PlayerModel* model = animator.gameObject().getComponent<PlayerModel>();
    Player* player = model ? model->Player() : nullptr;
    if (!player) return;
    const PlayerCollisiongData& data = player->PreviousCollisionData();
    // The collision point in the character's own space: the sign of x tells which side was struck,
    // whichever way the character faces.
    const float x = player->transform().inverseTransformPoint(data.CollisionPoint).x;
    const float worldX = player->transform().position().x;
    std::string state;
    using T = PlayerCollisiongData::AnimationType;
    if (data.HitFallType == T::Fall) {
      // Root motion lets the fall clip move the object itself. Rotation smoothing is switched off
      // for the fall, and neither change is undone in this class.
      animator.setApplyRootMotion(true);
      if (auto* smoothing = model->RotationSmoothing()) smoothing->setEnabled(false);
      const char* suffix = "_Back";
      // The order sets the priority: a back fall wins over a flat one, and both win over the side
      // tests.
      if (data.FallBackAnimation) {
        suffix = "_Back";
      } else if (data.FallFlatAnimation) {
        suffix = "_Flat";
      } else if (worldX >= -kCentreHalfWidth && worldX <= kCentreHalfWidth) {
        // Near the middle the struck side decides. At world x 1.0 with a local x of -0.3, the
        // default prefix gives "fall_RightToLeft"; a local x of exactly 0 gives "fall_Back".
        suffix = x < 0 ? "_RightToLeft" : x > 0 ? "_LeftToRight" : "_Back";
      } else {
        // Beyond the half-width the struck side no longer counts: world x -3 gives "_LeftToRight"
        // and world x 3 gives "_RightToLeft".
        suffix = worldX < -kCentreHalfWidth ? "_LeftToRight" : "_RightToLeft";
      }
      state = _fallAnimationPrefix + suffix;
    } else if (data.HitFallType == T::Hit) {
      // A hit has no centre clip, so a local x of exactly 0 counts as "_LeftToRight".
      state = _hitAnimationPrefix + (x < 0 ? "_RightToLeft" : "_LeftToRight");
    } else {
      return;
    }
    animator.play(state, layerIndex);
  }

 private:
  std::string _hitAnimationPrefix = "hit";
  std::string _fallAnimationPrefix = "fall";
};

// Blends into one of several numbered clips each time its state is entered. Clips count from 0:
// with a count of 3 the default names are "animation_0" to "animation_2".
class RandomAnimationSelector final : public engine::StateBehaviour {
 public:
  static constexpr float kCrossFade = 0.25f;

  bool configure(const nlohmann::json& fields, std::string& error) override {
    FieldReader r(fields, error);
    return r.onlyKnown({"_animationsCount", "_animationNamePrefix", "_debugAnimationIndexes"}) &&
           r.read("_animationsCount", _animationsCount) &&
           r.read("_animationNamePrefix", _animationNamePrefix) &&
           r.read("_debugAnimationIndexes", _debugAnimationIndexes);
  }

  void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                    int layerIndex) override {
    // A debug list is enough by itself, even with a count of 0. Its indexes go into the name as
    // they are, so 7 asks for "animation_7" whatever the count.
    if (_animationsCount <= 0 && _debugAnimationIndexes.empty()) return;
    const int i = pickIndex(_animationsCount, _debugAnimationIndexes);
    animator.crossFade(_animationNamePrefix + "_" + std::to_string(i), kCrossFade, layerIndex);
  }

 private:
  int _animationsCount = 1;
  std::string _animationNamePrefix = "animation";
  std::vector<int> _debugAnimationIndexes;
};

// Picks a swing pose and gives the additional controller the hanging point that belongs to it. One
// index selects both, so the offsets must be listed in the order of the numbered clips.
class SwingPoseAnimationSelector final : public engine::StateBehaviour {
 public:
  bool configure(const nlohmann::json& fields, std::string& error) override {
    FieldReader r(fields, error);
    if (!r.onlyKnown({"_poseNamePrefix", "_posesOffsets", "_debugAnimationIndexes"}) ||
        !r.read("_poseNamePrefix", _poseNamePrefix) ||
        !r.read("_debugAnimationIndexes", _debugAnimationIndexes)) {
      return false;
    }
    std::vector<std::vector<float>> offsets;
    if (!r.read("_posesOffsets", offsets)) return false;
    _posesOffsets.clear();
    for (const auto& o : offsets) {
      // Checked before o[0] to o[2] are read, since a shorter list would be read past its end.
      if (o.size() != 3) {
        error = "field \"_posesOffsets\": every offset is [x, y, z]";
        return false;
      }
      _posesOffsets.emplace_back(o[0], o[1], o[2]);
    }
    return true;
  }

  void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                    int layerIndex) override {
    // The number of offsets doubles as the number of poses, so with no offsets nothing is played,
    // even if debug indexes are set.
    const int count = static_cast<int>(_posesOffsets.size());
    if (count == 0) return;
    const int i = pickIndex(count, _debugAnimationIndexes);
    // Needed for debug indexes, which may exceed the list; the normal draw is already in range.
    if (i < 0 || i >= count) return;
    if (Player* player = playerOf(animator)) {
      if (auto* additional = player->AdditionalAnimatorController()) {
        additional->setSwingPoseOffset(_posesOffsets[static_cast<size_t>(i)]);
      }
    }
    animator.play(_poseNamePrefix + "_" + std::to_string(i), layerIndex);
  }

 private:
  std::string _poseNamePrefix = "animation";
  std::vector<engine::Vector3> _posesOffsets;
  std::vector<int> _debugAnimationIndexes;
};

}  // namespace

// The lookup names are written out as strings, so renaming a class does not change the name that
// controller files must use.
void registerPlayerAnimationSelectors() {
  engine::StateBehaviourRegistry::add<HitAndFallAnimationSelector>("HitAndFallAnimationSelector");
  engine::StateBehaviourRegistry::add<RandomAnimationSelector>("RandomAnimationSelector");
  engine::StateBehaviourRegistry::add<SwingPoseAnimationSelector>("SwingPoseAnimationSelector");
}

}  // namespace game
