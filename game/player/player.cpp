// SPDX-License-Identifier: MIT
#include "game/player/player.hpp"

#include <fmt/format.h>

#include "engine/anim/animator.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/position_smoothing.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/turn_toward_velocity.hpp"
#include "engine/movement/walker_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/camera/camera_manager.hpp"
#include "game/camera/player_vcams.hpp"
#include "game/flow/ad_manager.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/player_movement_controller.hpp"
#include "game/path/spline_follower.hpp"
#include "game/path/turn_towards_direction.hpp"
#include "game/path/walker_animator_controller.hpp"
#include "game/player/player_animation.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/player/player_model.hpp"
#include "game/player/skin_body.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "game/utility/utils.hpp"

namespace game {

namespace {

using VCAM = CameraManager::VCAMType;
using Collision = PlayerCollisiongData;

// Added to the start height of the ground ray, so ground is still found when the character has
// sunk slightly into it. With the character at y = 0, the ray starts at y = 1 and, being 10 long,
// reaches down to y = -9.
constexpr float kGroundRayLift = 1.0f;
constexpr float kGroundRayLength = 10.0f;
// Position Y and every rotation frozen.
constexpr int kFallenConstraints = 116;
// Both ways to fail, an obstacle hit without hoops and a restart zone, pass this to deactivate()
// as the wait before the restart menu.
constexpr float kFailedRestartDelay = 2.0f;
constexpr float kDeathZoomDelta = 10.0f;
constexpr float kDeathZoomDuration = 2.0f;
constexpr float kFinishTurnSeconds = 1.0f;
// How long a hit counts as the Hit mode when the skin has no hit clip to measure.
constexpr float kDefaultHitSeconds = 0.6f;
// The skin number replaces {0}: index 3 gives "Game/Player/Models/model_3".
const char* const kSkinPath = "Game/Player/Models/model_{0}";

// Null when there is no controller, no UI manager or no menu, so callers need a single check for
// the whole chain.
UIGameMenu* gameMenuOf(const GameController* gc) {
  UIManager* ui = gc ? gc->UIManagerObject() : nullptr;
  return ui ? ui->GameMenu() : nullptr;
}

}  // namespace

// These strings are written to the event log, so renaming one changes the logged data. The switch
// has no default, which lets a compiler warn when a new Mode is left out; a value outside the enum
// gives an empty string.
std::string_view Player::modeName(Mode mode) {
  switch (mode) {
    case Mode::Waiting:
      return "Waiting";
    case Mode::Running:
      return "Running";
    case Mode::Hit:
      return "Hit";
    case Mode::Fallen:
      return "Fallen";
    case Mode::Fever:
      return "Fever";
    case Mode::Balance:
      return "Balance";
    case Mode::Shortcut:
      return "Shortcut";
    case Mode::ChainSwing:
      return "ChainSwing";
    case Mode::RotatingSwing:
      return "RotatingSwing";
    case Mode::DanceFinish:
      return "DanceFinish";
    case Mode::PlatformFinish:
      return "PlatformFinish";
  }
  return "";
}

// The strings are the names by which fields and operations are known outside this class, so a
// rename here also affects whatever refers to them. pickupHoop, obstacleCollision and
// updateFitFatModel are not registered as operations.
void Player::reflect(engine::TypeBuilder<Player>& t) {
  t.field("IsMainPlayer", &Player::IsMainPlayer)
      .field("_takeStoreModel", &Player::_takeStoreModel)
      .layerMask("_layerMask", &Player::_layerMask)
      .field("_hoopsController", &Player::_hoopsController)
      .field("_inputController", &Player::_inputController)
      .field("_movementController", &Player::_movementController)
      .field("_animationController", &Player::_animationController)
      .field("_turnTowardsDirection", &Player::_turnTowardsDirection)
      .field("_turnTowardsController", &Player::_turnTowardsController)
      .field("_zoomDelta", &Player::_zoomDelta)
      .field("_zoomDuration", &Player::_zoomDuration)
      .field("_vcams", &Player::_vcams)
      .field("_windyPs", &Player::_windyPs)
      .operation("activate", &Player::activate)
      .operation("deactivate", &Player::deactivate)
      .operation("changePlayerModel", &Player::changePlayerModel)
      .operation("restartTriggerZone", &Player::restartTriggerZone)
      .operation("activateFeverMode", &Player::activateFeverMode)
      .operation("activateBalance", &Player::activateBalance)
      .operation("activateShortcut", &Player::activateShortcut)
      .operation("activateSwingingV1", &Player::activateSwingingV1)
      .operation("activateSwingingV2", &Player::activateSwingingV2)
      .operation("enterFinishZone", &Player::enterFinishZone)
      .operation("activateFinishZoneV1", &Player::activateFinishZoneV1)
      .operation("activateFinishZoneV2", &Player::activateFinishZoneV2);
}

// [SECTION] Queries

bool Player::InFeverMode() const {
  const game::PlayerFeverMode* fever = _playerFeverMode.get();
  return fever && fever->FeverModeIsActive();
}

PlayerAdditionalAnimatorController* Player::AdditionalAnimatorController() const {
  const PlayerAnimationController* a = _animationController.get();
  return a ? a->AdditionalAnimator() : nullptr;
}

PlayerKeyboardInput* Player::PlayerInput() const {
  const PlayerInputController* input = _inputController.get();
  return input ? input->SplineInput() : nullptr;
}

engine::WalkerController* Player::WalkerController() const {
  const PlayerMovementController* m = _movementController.get();
  return m ? m->WalkerController() : nullptr;
}

// Asked from the movement controller on each call and not cached, so it may be null and callers
// check it.
engine::Rigidbody* Player::body() const {
  const PlayerMovementController* m = _movementController.get();
  return m ? m->Rigidbody() : nullptr;
}

engine::Transform* Player::visualHolder() const {
  const PlayerAnimationController* a = _animationController.get();
  return a ? a->VisualHolder() : nullptr;
}

// Straight-line distance, not distance along the track, so on a winding level it need not shrink
// steadily. It is 0 without a target, which lateUpdate() must not read as having arrived.
float Player::distanceToFinish() const {
  const PlayerFinishZoneTarget* target = _finishZoneTarget.get();
  return target ? glm::distance(transform().position(), target->transform().position()) : 0.0f;
}

// [SECTION] Lifecycle

void Player::awake() { initializeComponents(); }

// Order matters here: the controller comes first because the camera manager and the menu are both
// reached through it, and the progress bar must be known before findFinishZoneTarget() sets its
// range.
void Player::initializeComponents() {
  if (!_vcams) _vcams = engine::findObjectOfType<PlayerVcams>();
  _playerFeverMode = getComponentInChildren<game::PlayerFeverMode>(true);
  _previousCollisionData = {};
  _gameController = GameController::Instance();
  GameController* gc = _gameController.get();
  _cameraManager = gc ? gc->CameraManager() : nullptr;
  if (CameraManager* cameras = _cameraManager.get(); cameras && _vcams) {
    cameras->initializeVcams(_vcams->VCAMS());
  }
  UIGameMenu* menu = gameMenuOf(gc);
  _progressBar = menu ? menu->UIProgressBar() : nullptr;
  findFinishZoneTarget();
  // Logged directly because setMode() ignores a change to the current mode, so the initial Waiting
  // would otherwise not be recorded.
  engine::EventLog::write("player_mode", {{"mode", modeName(_mode)}, {"hoops", 0}});
}

// Measures the start distance from where the character stands at the time of the call, so calling
// it in mid-run would make that spot count as progress 0. Without a target the start distance
// stays as it was.
void Player::findFinishZoneTarget() {
  _finishZoneTarget = engine::findObjectOfType<PlayerFinishZoneTarget>();
  if (!_finishZoneTarget) return;
  _startDistance = distanceToFinish();
  if (UIProgressBar* bar = _progressBar.get()) {
    // The range runs backwards, from the start distance down to 0, so the bar can be fed the
    // remaining distance as it is. On a level 120 long, 120 is an empty bar and 0 a full one.
    bar->setMinimum(_startDistance);
    bar->setMaximum(0);
  }
}

void Player::start() {
  // A scene's objects wake in file order: a target later in the file is there by now.
  if (!_finishZoneTarget) findFinishZoneTarget();
  // The same second chance for the cameras: if awake() found no PlayerVcams, the camera manager
  // has not been given them yet and gets them here.
  if (!_vcams) {
    _vcams = engine::findObjectOfType<PlayerVcams>();
    if (CameraManager* cameras = _cameraManager.get(); cameras && _vcams) {
      cameras->initializeVcams(_vcams->VCAMS());
    }
  }
  if (!_finishZoneTarget) {
    engine::Log::warn("Player \"{}\": the level has no PlayerFinishZoneTarget; progress stays 0",
                      gameObject().name());
  }
  const engine::KeyValueStore* store = engine::KeyValueStore::current();
  // Skin 0 is worn when there is no store or nothing has been saved. This call also hands out the
  // first hoop.
  changePlayerModel(store ? store->getInt("ModelSkinSelected", 0) : 0);
}

// Passes the walker's current speed to the input every frame while the input is active, so the
// followed point keeps pace with the character.
void Player::update() {
  PlayerInputController* input = _inputController.get();
  if (input && input->IsActive() && _movementController) {
    input->setFollowSpeed(_movementController->WalkerSpeed());
  }
}

// Taken before the physics step moves the body, so after the step this holds the previous position
// and body() the new one. lateUpdate() blends between the two.
void Player::fixedUpdate() {
  if (engine::Rigidbody* rb = body()) _stepFromPosition = rb->position();
}

void Player::lateUpdate() {
  if (_mode == Mode::ChainSwing) {
    if (engine::Transform* holder = visualHolder(); holder && body()) {
      holder->setPosition(
          glm::mix(_stepFromPosition, body()->position(), engine::Time::fixedStepFraction()));
    }
  }
  const float d = distanceToFinish();
  // With a start distance of 200 and 50 left, progress is 1 - 50 / 200 = 0.75. Moving further away
  // than the start clamps to 0. The test on the start distance avoids a division by zero and keeps
  // progress at 0 when there is no target.
  _progress = _startDistance > 0 ? std::clamp(1.0f - d / _startDistance, 0.0f, 1.0f) : 0.0f;
  if (UIProgressBar* bar = _progressBar.get()) bar->setProgressImmediately(d);
}

// The restart wait and both tweens act on this object later, so they are ended with it.
void Player::onDestroy() {
  if (_restartRoutine) stopRoutine(_restartRoutine);
  _swingEndCall.kill(false);
  _finishTurn.kill(false);
}

// Logs real changes only; setting the current mode again does nothing. The hoop count is read at
// this moment, so callers that drop the hoops first log the count after the drop.
void Player::setMode(Mode mode) {
  if (mode == _mode) return;
  _mode = mode;
  const game::HoopsController* hoops = _hoopsController.get();
  engine::EventLog::write("player_mode",
                          {{"mode", modeName(mode)}, {"hoops", hoops ? hoops->HoopsCount() : 0}});
}

// [SECTION] Helpers of the switches

void Player::resetVisualHolder(bool smoothing) {
  engine::Transform* holder = visualHolder();
  if (!holder) return;
  // Zero offset and identity rotation (w comes first) put the holder exactly on the character,
  // clearing whatever an action left on it. The smoothing is switched after that, so it resumes
  // from the reset pose.
  holder->setLocalPositionAndRotation({0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
  if (auto* s = holder->gameObject().getComponent<engine::PositionSmoothing>()) {
    s->setEnabled(smoothing);
  }
}

void Player::setModelRotationSmoothing(bool state) const {
  const game::PlayerModel* model = _playerModel.get();
  if (engine::RotationSmoothing* s = model ? model->RotationSmoothing() : nullptr) {
    s->setEnabled(state);
  }
}

void Player::setWalker(bool state) const {
  if (engine::WalkerController* walker = WalkerController()) walker->setEnabled(state);
}

void Player::setTurnTowardsDirection(bool state) const {
  if (TurnTowardsDirection* turn = _turnTowardsDirection.get()) turn->setEnabled(state);
}

// Puts the character on the ground below it. If the ray hits nothing on the layers of _layerMask,
// the position is left alone, so a character over a gap stays at its height.
void Player::groundSnap(bool logHit) {
  engine::RaycastHit hit;
  const engine::Vector3 from = transform().position() + engine::Vec3::up * kGroundRayLift;
  if (!engine::Physics::raycast(from, -engine::Vec3::up, kGroundRayLength,
                                engine::LayerMask(_layerMask), hit)) {
    return;
  }
  if (logHit) engine::Log::info("Ground hit: ({}, {}, {})", hit.point.x, hit.point.y, hit.point.z);
  transform().setPosition(hit.point);
}

void Player::hideFeverDisplay() const {
  UIGameMenu* menu = gameMenuOf(_gameController.get());
  if (UIFeverMode* fever = menu ? menu->UIFeverMode() : nullptr) fever->hide();
}

void Player::playWind(bool play) const {
  engine::ParticleSystem* wind = _windyPs.get();
  if (!wind) return;
  if (play) {
    wind->play();
  } else {
    wind->stop();
  }
}

// [SECTION] Skins

void Player::changePlayerModel(int index) {
  // The pattern is a plain pointer and not a compile-time constant, so fmt needs runtime() to
  // accept it.
  const std::string path = fmt::format(fmt::runtime(kSkinPath), index);
  std::shared_ptr<engine::Prefab> skin = engine::Resources::load(path);
  PlayerAnimationController* animation = _animationController.get();
  engine::Transform* modelHolder = animation ? animation->ModelHolder() : nullptr;
  if (!skin) engine::Log::warn("Player: no skin at \"{}\"; the current model stays", path);
  if (skin && modelHolder) {
    if (_takeStoreModel) {
      // Passing true includes inactive bodies, so hidden ones are removed as well before the new
      // skin is spawned under the same holder.
      for (game::PlayerModel* old :
           modelHolder->gameObject().getComponentsInChildren<game::PlayerModel>(true)) {
        engine::destroy(&old->gameObject());
      }
    }
    if (CameraManager* cameras = _cameraManager.get()) {
      cameras->setTarget(visualHolder());
      cameras->switchToVcam(VCAM::StartView);
    }
    game::PlayerModel* model = nullptr;
    // There are two ways to change skin. With _takeStoreModel the prefab is spawned as the new
    // body; otherwise the bodies already under the holder are re-dressed and the first usable one
    // becomes the model.
    if (_takeStoreModel) {
      engine::GameObject* spawned = engine::instantiate(*skin, modelHolder);
      model = spawned ? spawned->getComponent<game::PlayerModel>() : nullptr;
      // A skin without a PlayerModel on its root cannot be driven, so the spawned object is
      // removed again. _playerModel is not reassigned in that case.
      if (spawned && !model) {
        engine::Log::error("Player: skin \"{}\" has no PlayerModel on its root", path);
        engine::destroy(spawned);
      }
    } else {
      // Bodies made from the chosen skin put on the new one; the model shown stays the same
      // body.
      for (SkinBody* body : modelHolder->gameObject().getComponentsInChildren<SkinBody>(true)) {
        body->wearSkin(index);
      }
      for (game::PlayerModel* m :
           modelHolder->gameObject().getComponentsInChildren<game::PlayerModel>()) {
        // A body destroyed earlier in the frame can still be listed among the children, so those
        // awaiting destruction are passed over.
        if (!m->gameObject().isPendingDestroy()) {
          model = m;
          break;
        }
      }
    }
    if (model) {
      _playerModel = model;
      if (_takeStoreModel) _skinIndex = index;
      // Smoothing goes off before the rotation is set, so the half turn takes effect at once and
      // is not eased. activate() switches it back on when the run starts.
      setModelRotationSmoothing(false);
      model->transform().setRotation(engine::angleAxis(180.0f, engine::Vec3::up));
      driveModel(*model, false);
    }
  }
  // Runs even when the skin failed to load: the hoops are dropped, tied to whichever model is
  // current, and the character is left with one new hoop. Connecting comes before adding, so the
  // new hoop joins the right body.
  if (game::HoopsController* hoops = _hoopsController.get()) {
    hoops->detachAllHoops();
    hoops->connectTo(_playerModel.get());
    hoops->addHoops(1, 0);
  }
}

// Swaps in a body that already exists, possibly in mid-run. Unlike changePlayerModel() it keeps
// the hoops carried and the state of the action layer's input, and leaves the rotation smoothing
// on. A null model is ignored.
void Player::updateFitFatModel(game::PlayerModel* model) {
  if (!model) return;
  _playerModel = model;
  // A body that arrives after a fall or the finish keeps the input off: switching it on
  // would let a lying or finished character turn around.
  driveModel(*model, true);
  setModelRotationSmoothing(true);
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->connectTo(model);
}

// Every place that changes the worn body must go through here, or the animator layers and the
// steering would go on acting on the old one.
void Player::driveModel(game::PlayerModel& model, bool keepInput) {
  if (PlayerAnimationController* animation = _animationController.get()) {
    if (WalkerAnimatorController* movement = animation->MovementAnimator()) {
      movement->manualInitialization(model.Animator());
    }
    if (PlayerAdditionalAnimatorController* additional = animation->AdditionalAnimator()) {
      // Read before the layer is initialized again and applied afterwards, so the result does not
      // depend on what initialization does to it. After a fall deactivate() has switched the input
      // off, so a body swapped in then gets false.
      const bool input = keepInput && additional->InputActive();
      additional->manualInitialization(model.Animator(), this);
      additional->activateInput(input);
    }
  }
  // The steering turns the body that is worn.
  if (PlayerKeyboardInput* input = PlayerInput()) {
    input->setPlayerModel(&model.transform(), model.RotationSmoothing());
  }
}

// [SECTION] Start and end of the run

void Player::activate() {
  // _inAction starts out true and is cleared here, so the character counts as busy until the run
  // begins.
  _inAction = false;
  if (PlayerKeyboardInput* input = PlayerInput()) input->activate(true);
  setModelRotationSmoothing(true);
  if (auto* additional = AdditionalAnimatorController()) additional->activateInput(true);
  if (CameraManager* cameras = _cameraManager.get()) cameras->switchToVcam(VCAM::DefaultView);
  setMode(Mode::Running);
}

// Ends the run in a fall: steering off, body frozen and set on the ground, hoops dropped, restart
// menu scheduled. Callers that need to know whether hoops were carried must count them before this
// call.
void Player::deactivate(float showRestartMenuDelay) {
  _inAction = true;
  if (PlayerKeyboardInput* input = PlayerInput()) input->activate(false);
  if (engine::Rigidbody* rb = body()) {
    rb->setConstraints(kFallenConstraints);
    rb->setCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    rb->setIsKinematic(true);
  }
  // Done once the body is kinematic, so physics does not push the character off the spot it is put
  // on.
  groundSnap(false);
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->detachAllHoops();
  if (IsMainPlayer) {
    if (CameraManager* cameras = _cameraManager.get()) {
      const game::PlayerModel* model = _playerModel.get();
      cameras->setLookAtTarget(model ? &model->transform() : nullptr);
      cameras->switchToVcam(VCAM::DeathView);
      cameras->zoomOutBack(kDeathZoomDelta, kDeathZoomDuration);
    }
  }
  if (auto* additional = AdditionalAnimatorController()) additional->activateInput(false);
  // A second fall during the wait restarts the countdown, so a single restart menu is pending. The
  // hit timer is stopped because the fall replaces the hit.
  if (_restartRoutine) stopRoutine(_restartRoutine);
  if (_hitRoutine) stopRoutine(_hitRoutine);
  _restartRoutine = startRoutine(restartRoutine(showRestartMenuDelay));
  if (IsMainPlayer) game_sounds::play(game_sounds::Fail);
  setMode(Mode::Fallen);
}

// Waits, then opens the restart menu, after the level-failed ad if there is an ad manager.
// RestartPending() reports true while this is running.
engine::Routine Player::restartRoutine(float delay) {
  co_await engine::seconds(delay);
  GameController* gc = _gameController.get();
  ADManager* ads = gc ? gc->ADManagerObject() : nullptr;
  // The callback may run after the ad, when this player or the controller could be gone. It
  // therefore holds a checked reference to the controller and nothing of the player.
  engine::Ref<GameController> controller(gc);
  auto showRestart = [controller] {
    GameController* c = controller.get();
    if (UIManager* ui = c ? c->UIManagerObject() : nullptr) {
      ui->showMenu(UIManager::MenuType::RestartMenu, true);
    }
  };
  if (ads) {
    ads->showInter(ADManager::ADInterLocations::LevelFailed, showRestart);
  } else {
    showRestart();
  }
}

// [SECTION] Pickups, obstacles, falls

void Player::pickupHoop(Hoop* hoop) {
  if (!hoop) return;
  GameController* gc = _gameController.get();
  UIGameMenu* menu = gameMenuOf(gc);
  if (IsMainPlayer) {
    if (UIScoreBonusText* score = menu ? menu->UIScoreBonusText() : nullptr) score->addHoopScore();
    if (gc) gc->haptic(engine::HapticPattern::LightImpact);
  }
  game::HoopsController* hoops = _hoopsController.get();
  game::PlayerFeverMode* fever = _playerFeverMode.get();
  const int count = hoops ? hoops->HoopsCount() : 0;
  // The hoop being picked up is counted before it joins: with a threshold of 10, a pickup at 9
  // carried starts fever. activateFeverMode() refuses if fever is not allowed, and the hoop then
  // joins the stack as usual.
  if (fever && count + 1 >= fever->FeverModeHoopsCount()) activateFeverMode(true);
  // Covers both the pickup that has just started fever and those made while it is running. In
  // fever no hoops are carried, so the picked one is destroyed.
  if (InFeverMode()) {
    engine::destroy(&hoop->gameObject());
    return;
  }
  if (hoops) hoops->addHoop(hoop);
  // The chime climbs with the stack it joins.
  if (IsMainPlayer) game_sounds::play(game_sounds::Pickup, count);
  if (CameraManager* cameras = _cameraManager.get())
    cameras->zoomOutBack(_zoomDelta, _zoomDuration);
  // A pickup clears the record of the last hit, so isEmpty() is true again.
  _previousCollisionData = {};
  if (auto* additional = AdditionalAnimatorController()) additional->pickupHoop();
  // Read after addHoop(), so the display is given the count including the new hoop.
  if (fever && fever->CanActivateFeverMode() && hoops) {
    if (UIFeverMode* display = menu ? menu->UIFeverMode() : nullptr) {
      display->updateHoopsCount(hoops->HoopsCount());
    }
  }
}

// Hoops act as a shield: with at least one carried, the character loses them all and plays a hit;
// with none, it falls and the run ends. fallbackAnimation matters only for the fall.
void Player::obstacleCollision(const engine::Vector3& contactPoint, bool fallbackAnimation) {
  GameController* gc = _gameController.get();
  if (gc) gc->haptic(engine::HapticPattern::Failure);
  if (IsMainPlayer) game_sounds::play(game_sounds::Hit);
  groundSnap(true);
  Collision::AnimationType reaction = Collision::AnimationType::Hit;
  bool fallBack = false;
  game::HoopsController* hoops = _hoopsController.get();
  // Must be taken before deactivate() and detachAllHoops(), which empty the stack; the branch at
  // the end relies on it.
  const bool carried = hoops && hoops->HoopsCount() > 0;
  if (!carried) {
    deactivate(kFailedRestartDelay);
    reaction = Collision::AnimationType::Fall;
    fallBack = fallbackAnimation;
  }
  hideFeverDisplay();
  // Stored before the action layer is told, so anything it reads through PreviousCollisionData()
  // describes this hit and not an earlier one.
  _previousCollisionData = {contactPoint, fallBack, false, reaction};
  if (auto* additional = AdditionalAnimatorController()) additional->obstacleCollision();
  if (hoops) hoops->detachAllHoops();
  if (carried) {
    float seconds = kDefaultHitSeconds;
    const game::PlayerModel* model = _playerModel.get();
    if (const engine::Animator* animator = model ? model->Animator() : nullptr) {
      // The Hit mode lasts as long as the clip, so it follows the animation of the skin worn;
      // without an animator or that clip the default of 0.6 seconds stands.
      seconds = Utils::animationClipLength(*animator, "hit_LeftToRight").value_or(seconds);
    }
    // A new hit while the last one is playing starts the time again; otherwise the older timer
    // would end the new hit early.
    if (_hitRoutine) stopRoutine(_hitRoutine);
    setMode(Mode::Hit);
    _hitRoutine = startRoutine(hitReaction(seconds));
  }
}

// Returns to Running only if the mode is still Hit. If a fall or a swing began in the meantime,
// that mode is kept.
engine::Routine Player::hitReaction(float seconds) {
  co_await engine::seconds(seconds);
  if (_mode == Mode::Hit) setMode(Mode::Running);
}

// Ends the run whether or not hoops are carried, unlike obstacleCollision(). Fever is closed first
// because closing it clears _inAction, which deactivate() then sets for the fall.
void Player::restartTriggerZone(bool fallFlatAnimation) {
  if (InFeverMode()) {
    activateFeverMode(false);
    hideFeverDisplay();
  }
  if (GameController* gc = _gameController.get()) gc->haptic(engine::HapticPattern::Failure);
  deactivate(kFailedRestartDelay);
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->detachAllHoops();
  _previousCollisionData = {{0, 0, 0}, false, fallFlatAnimation, Collision::AnimationType::Fall};
  if (auto* additional = AdditionalAnimatorController()) additional->obstacleCollision();
}

// [SECTION] Fever, balance, shortcut

void Player::activateFeverMode(bool activate) {
  game::PlayerFeverMode* fever = _playerFeverMode.get();
  // Starting can be refused, and then nothing at all changes. Ending is not checked, so it also
  // works as a cleanup without a fever component.
  if (activate && !(fever && fever->CanActivateFeverMode())) return;
  _inAction = activate;
  if (fever) fever->activate(activate);
  // The holder's smoothing is off during fever and back on afterwards; each switch also returns
  // the holder to the character.
  resetVisualHolder(!activate);
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->detachAllHoops();
  if (PlayerKeyboardInput* input = PlayerInput()) input->activateFeverMode(activate);
  if (auto* additional = AdditionalAnimatorController()) additional->activateFeverMode(activate);
  UIGameMenu* menu = gameMenuOf(_gameController.get());
  UIFeverMode* display = menu ? menu->UIFeverMode() : nullptr;
  if (activate) {
    if (IsMainPlayer) {
      playWind(true);
      game_sounds::play(game_sounds::Fever);
      if (CameraManager* cameras = _cameraManager.get()) {
        cameras->zoomOutBack(_zoomDelta, _zoomDuration);
      }
    }
    if (display && fever) display->activateFever(fever->FeverModeDuration());
    setMode(Mode::Fever);
  } else {
    if (IsMainPlayer) playWind(false);
    if (display) display->hide();
    // Another mode may already have replaced Fever, and that one must not be overwritten with
    // Running.
    if (_mode == Mode::Fever) setMode(Mode::Running);
  }
}

// Ends a running fever first, so entering balance from fever logs Running and then Balance.
// Leaving restores Running only if Balance is still the mode, so a fall on the beam stays Fallen.
void Player::activateBalance(bool activateBalance) {
  if (InFeverMode()) activateFeverMode(false);
  if (PlayerKeyboardInput* input = PlayerInput()) input->activateBalance(activateBalance);
  if (auto* additional = AdditionalAnimatorController()) {
    additional->activateBalance(activateBalance);
  }
  if (activateBalance) {
    setMode(Mode::Balance);
  } else if (_mode == Mode::Balance) {
    setMode(Mode::Running);
  }
}

// Follows the pattern of activateBalance(), but concerns the steering alone: the action layer is
// not told.
void Player::activateShortcut(bool activateShortcut) {
  if (InFeverMode()) activateFeverMode(false);
  if (PlayerKeyboardInput* input = PlayerInput()) input->activateShortcut(activateShortcut);
  if (activateShortcut) {
    setMode(Mode::Shortcut);
  } else if (_mode == Mode::Shortcut) {
    setMode(Mode::Running);
  }
}

// [SECTION] Swings

void Player::activateSwingingV1(bool activateSwinging) {
  // Has to come before _inAction and the holder are set below, because ending fever clears the
  // flag and switches the holder's smoothing back on.
  if (InFeverMode()) activateFeverMode(false);
  _inAction = activateSwinging;
  hideFeverDisplay();
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->detachAllHoops();
  if (auto* additional = AdditionalAnimatorController()) {
    additional->activateSwingingV1(activateSwinging);
  }
  setTurnTowardsDirection(!activateSwinging);
  // The holder's smoothing is off for the swing because lateUpdate() places the holder itself
  // then; the two would pull against each other.
  resetVisualHolder(!activateSwinging);
  CameraManager* cameras = _cameraManager.get();
  engine::Rigidbody* rb = body();
  if (activateSwinging) {
    if (IsMainPlayer) {
      playWind(true);
      if (cameras) {
        cameras->setTarget(visualHolder());
        cameras->switchToVcam(VCAM::ActionView);
        cameras->zoomOutBack(3 * _zoomDelta, 3 * _zoomDuration);
      }
    }
    setWalker(false);
    if (game::PlayerModel* model = _playerModel.get()) model->restoreLocalRotation();
    // The running speed is cleared so the swing starts from rest. Gravity and a non-kinematic body
    // then let physics move the character on its joint, with the walker already off so it does not
    // interfere.
    if (rb) {
      rb->setVelocity({0, 0, 0});
      rb->setAngularVelocity({0, 0, 0});
      rb->setUseGravity(true);
      rb->setIsKinematic(false);
    }
    setMode(Mode::ChainSwing);
    return;
  }
  if (IsMainPlayer) {
    if (cameras) cameras->switchToVcam(VCAM::DefaultView);
    playWind(false);
  }
  // Removed at once and not at the end of the frame, so the joint no longer holds the body when
  // the delayed call gives control back to the walker.
  if (auto* joint = getComponent<engine::HingeJoint>()) engine::destroyImmediate(joint);
  // At the tween library's next update, not in this frame: the joint's last pull is over.
  engine::Ref<Player> self(this);
  // Replaces a release still waiting from before, so the hand-over is not run twice.
  _swingEndCall.kill(false);
  _swingEndCall = engine::Tweens::delayedCall(
      *this, 0.0f,
      [self] {
        Player* p = self.get();
        if (!p) return;
        if (engine::Rigidbody* b = p->body()) {
          b->setUseGravity(false);
          b->setIsKinematic(false);
        }
        p->setWalker(true);
        // The guide point ran on along the track through the whole swing; left there, the
        // steering would rush the character tens of metres to catch it up. It takes up the
        // track again from where the character came down.
        if (PlayerInputController* input = p->InputController()) {
          if (SplineFollower* follower = input->splineFollower(); follower && follower->Spline()) {
            input->setPath(follower->Spline(), true);
          }
        }
      },
      /*ignoreTimeScale=*/true);
  // The mode changes right away, while the walker and the track are restored by the delayed call a
  // little later.
  if (_mode == Mode::ChainSwing) setMode(Mode::Running);
}

// In this swing the body is kinematic and something else moves it, whereas in V1 physics does.
// That is why gravity stays off and the release needs no delay.
void Player::activateSwingingV2(bool activateSwinging) {
  if (InFeverMode()) activateFeverMode(false);
  _inAction = activateSwinging;
  hideFeverDisplay();
  if (game::HoopsController* hoops = _hoopsController.get()) hoops->detachAllHoops();
  if (auto* additional = AdditionalAnimatorController()) {
    additional->activateSwingingV2(activateSwinging);
  }
  setTurnTowardsDirection(!activateSwinging);
  resetVisualHolder(!activateSwinging);
  CameraManager* cameras = _cameraManager.get();
  engine::Rigidbody* rb = body();
  if (activateSwinging) {
    if (IsMainPlayer && cameras) {
      cameras->setTarget(visualHolder());
      cameras->switchToVcam(VCAM::BackView);
      cameras->zoomOutBack(_zoomDelta, _zoomDuration);
    }
    setWalker(false);
    setModelRotationSmoothing(false);
    if (rb) {
      rb->setCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
      rb->setUseGravity(false);
      rb->setIsKinematic(true);
      rb->setVelocity({0, 0, 0});
      rb->setAngularVelocity({0, 0, 0});
    }
    setMode(Mode::RotatingSwing);
    return;
  }
  if (IsMainPlayer && cameras) {
    cameras->switchToVcam(VCAM::DefaultView);
    cameras->zoomOutBack(2 * _zoomDelta, 2 * _zoomDuration);
  }
  // The body is made dynamic before its speeds are zeroed, so the walker takes over a body at rest
  // with no motion left from the swing.
  if (rb) {
    rb->setUseGravity(false);
    rb->setIsKinematic(false);
    rb->setVelocity({0, 0, 0});
    rb->setAngularVelocity({0, 0, 0});
    rb->setCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  }
  // The model goes back to its own place under the holder before smoothing and walker resume, so
  // the run does not continue with an offset from the swing.
  if (game::PlayerModel* model = _playerModel.get()) model->restoreLocalPosition();
  setModelRotationSmoothing(true);
  setWalker(true);
  if (_mode == Mode::RotatingSwing) setMode(Mode::Running);
}

// [SECTION] Finish

void Player::enterFinishZone(engine::Transform* targetPlace) {
  // Fever must end before _inAction is set, since ending it clears the flag.
  if (InFeverMode()) activateFeverMode(false);
  _inAction = true;
  if (IsMainPlayer) game_sounds::play(game_sounds::Finish);
  if (UIProgressBar* bar = _progressBar.get()) bar->hide();
  hideFeverDisplay();
  if (auto* additional = AdditionalAnimatorController()) additional->enterFinishZone(true);
  setTurnTowardsDirection(false);
  // Steering by direction has just been turned off; from here the character faces the way it
  // moves, while the input heads for targetPlace. The mode is left unchanged until one of the two
  // finishes is activated.
  if (engine::TurnTowardVelocity* turn = _turnTowardsController.get()) turn->setEnabled(true);
  if (PlayerKeyboardInput* input = PlayerInput()) input->setFollowTarget(targetPlace);
}

// Both finishes end the run the same way: no steering, the end camera, the body held still.
void Player::stopOnFinishStage() {
  // Also clears the target set by enterFinishZone(), so the input does not keep heading for the
  // finish place.
  if (PlayerKeyboardInput* input = PlayerInput()) {
    input->activate(false);
    input->setFollowTarget(nullptr);
  }
  if (IsMainPlayer) {
    if (CameraManager* cameras = _cameraManager.get()) {
      cameras->setTarget(visualHolder());
      cameras->switchToVcam(VCAM::EndView);
    }
  }
  setWalker(false);
  if (engine::Rigidbody* rb = body()) {
    rb->setCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    rb->setIsKinematic(true);
  }
}

// The dance finish. It opens no menu itself, unlike activateFinishZoneV2().
void Player::activateFinishZoneV1() {
  stopOnFinishStage();
  resetVisualHolder(false);
  setModelRotationSmoothing(false);
  if (game::PlayerModel* model = _playerModel.get()) {
    // Model smoothing is already off, so nothing works against the turn. An earlier turn is
    // dropped first, so two tweens do not rotate the same model.
    _finishTurn.kill(false);
    _finishTurn = engine::Tweens::rotateTo(
        model->transform(), engine::angleAxis(180.0f, engine::Vec3::up), kFinishTurnSeconds);
  }
  if (auto* additional = AdditionalAnimatorController()) {
    additional->activateInput(false);
    additional->activateFinishZoneV1(true);
  }
  setMode(Mode::DanceFinish);
}

// The platform finish: the model is not turned, and the end-of-level menu opens immediately.
void Player::activateFinishZoneV2() {
  stopOnFinishStage();
  setModelRotationSmoothing(false);
  if (auto* additional = AdditionalAnimatorController()) additional->activateFinishZoneV2(true);
  setMode(Mode::PlatformFinish);
  GameController* gc = _gameController.get();
  if (UIManager* ui = gc ? gc->UIManagerObject() : nullptr) {
    ui->showMenu(UIManager::MenuType::EndLevelMenu, true);
  }
}

// [SECTION] PlayerTrigger, PlayerFinishZoneTarget

void PlayerTrigger::reflect(engine::TypeBuilder<PlayerTrigger>& t) {
  t.layerMask("_layerMask", &PlayerTrigger::_layerMask)
      .field("_deactivateOnTrigger", &PlayerTrigger::_deactivateOnTrigger)
      .field("_onTriggerEnter", &PlayerTrigger::_onTriggerEnter);
}

// Forces the collider to be a trigger whatever the scene says. Without a collider the component
// logs an error and does nothing afterwards.
void PlayerTrigger::awake() {
  _collider = getComponent<engine::Collider>();
  if (engine::Collider* c = _collider.get()) {
    c->setIsTrigger(true);
  } else {
    engine::Log::error("PlayerTrigger on \"{}\": no collider to trigger on", gameObject().name());
  }
}

void PlayerTrigger::onTriggerEnter(engine::Collider& other) {
  engine::Collider* own = _collider.get();
  // A one-shot trigger is switched off after it fires, and a further enter report that still
  // arrives is ignored here.
  if (!own || !own->enabled()) return;
  if (!Utils::checkoutLayer(static_cast<int>(_layerMask), other.gameObject().layer())) return;
  // The Player must sit on the same object as the collider that entered; other objects on the
  // right layers do not fire or use up the trigger.
  Player* player = other.gameObject().getComponent<Player>();
  if (!player) return;
  // Handlers run before the collider is switched off, so a handler that switches it on does not
  // undo the one-shot setting.
  _onTriggerEnter.raise(player);
  if (_deactivateOnTrigger) own->setEnabled(false);
}

// Nothing to register: this component is a marker, and Player uses its position alone to measure
// the distance to the finish.
void PlayerFinishZoneTarget::reflect(engine::TypeBuilder<PlayerFinishZoneTarget>&) {}

}  // namespace game
