// SPDX-License-Identifier: MIT
#include "game/zones/swing_controller_v2.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/rotation_smoothing.hpp"
#include "engine/movement/spinner.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "game/flow/game_controller.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/level/restart_trigger_zone.hpp"
#include "game/level/zone_entry.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animation.hpp"
#include "game/player/player_model.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_swing_zone_v2_helper.hpp"
#include "game/utility/utils.hpp"
#include "game/zones/swing_target.hpp"

namespace game {

namespace {

// Real seconds between letting go and the first returned hoop, and between two hoops.
constexpr float kGiveBackDelay = 0.25f;
constexpr float kGiveBackHoopDelay = 0.1f;

}  // namespace

// [SECTION] SwingControllerV2

void SwingControllerV2::reflect(engine::TypeBuilder<SwingControllerV2>& t) {
  t.field("_activationTrigger", &SwingControllerV2::_activationTrigger)
      .field("_deactivationTrigger", &SwingControllerV2::_deactivationTrigger)
      .field("_visualTargetTube", &SwingControllerV2::_visualTargetTube)
      .field("_hoopMaterialMeshes", &SwingControllerV2::_hoopMaterialMeshes)
      .field("_swingTarget", &SwingControllerV2::_swingTarget)
      .field("_swingTargetOffset", &SwingControllerV2::_swingTargetOffset)
      .field("_swingTargetMovementSpeed", &SwingControllerV2::_swingTargetMovementSpeed)
      .field("_clampAngle", &SwingControllerV2::_clampAngle)
      .field("_swingAngleDelta", &SwingControllerV2::_swingAngleDelta)
      .field("_swingAngleRotationSpeed", &SwingControllerV2::_swingAngleRotationSpeed)
      .field("_updateSwingPoseOffset", &SwingControllerV2::_updateSwingPoseOffset)
      .field("_playerFollowTarget", &SwingControllerV2::_playerFollowTarget)
      .field("_uiCashAmount", &SwingControllerV2::_uiCashAmount)
      .field("_gizmoOffset", &SwingControllerV2::_gizmoOffset)
      .operation("activateSwing", &SwingControllerV2::activateSwing)
      .operation("deactivateSwing", &SwingControllerV2::deactivateSwing);
}

void SwingControllerV2::awake() { initializeComponents(); }

// The spinner is looked up on the hook's parent, so turning that arm carries the hook round with
// it. A missing hook, parent, rail or spinner leaves its part out and the rest still runs.
void SwingControllerV2::initializeComponents() {
  _gameController = GameController::Instance();
  if (engine::Transform* hook = _playerFollowTarget.get()) {
    if (engine::Transform* arm = hook->parent()) {
      _playerFollowTargetRotator = arm->gameObject().getComponent<engine::Spinner>();
    }
  }
  // Comes after the lookup, because setSpin does nothing while the spinner reference is empty. The
  // arm stands still until a grab.
  setSpin(false);

  const engine::Vector3 offset = RailOffset();
  if (engine::Transform* rail = _visualTargetTube.get()) {
    const float length = engine::magnitude(offset);
    // A zero offset has no direction to divide out, so the rail then keeps the rotation it has.
    if (length > 1e-5f)
      rail->setRotation(engine::fromToRotation(engine::Vec3::up, offset / length));
    // The length goes on the local y axis, which the rotation above has just pointed along the
    // rail. An offset of (0, 0, 12) gives the direction (0, 0, 1) and the scale (1, 12, 1).
    rail->setLocalScale({1, length, 1});
  }
  _uiSwingZoneV2Helper = engine::findObjectOfType<UISwingZoneV2Helper>(true);
  assignHoopMaterial();
}

// A character further down the level file is not awake when the zone wakes: start, before
// the first frame, tries again.
void SwingControllerV2::assignHoopMaterial() {
  if (_hoopMaterialAssigned) return;
  Player* player = engine::findObjectOfType<Player>(true);
  HoopsController* hoops = player ? player->HoopsController() : nullptr;
  // Returns with the flag still false, which is what lets the call from start try again after a
  // failed one from awake.
  if (!hoops || !hoops->HoopMaterial()) return;
  for (const auto& mesh : _hoopMaterialMeshes) {
    if (engine::MeshRenderer* r = mesh.get()) r->setSharedMaterial(hoops->HoopMaterial());
  }
  _hoopMaterialAssigned = true;
}

void SwingControllerV2::start() { assignHoopMaterial(); }

engine::Vector3 SwingControllerV2::RailOffset() const {
  return transform().transformDirection(_swingTargetOffset);
}

// The player reference stays set after letting go, so it is the carriage's flag that ends a swing.
// Without a carriage this is false.
bool SwingControllerV2::Swinging() const {
  const SwingTarget* carriage = _swingTarget.get();
  return carriage && carriage->IsActive() && _player;
}

void SwingControllerV2::setSpin(bool state) const {
  if (engine::Spinner* spin = _playerFollowTargetRotator.get()) spin->setEnabled(state);
}

// Takes the hoop count, pays it out, hangs the character on the hook and only then starts the
// carriage. The count is read before the player switches to its swinging state, and
// deactivateSwing later hands back this same number.
void SwingControllerV2::activateSwing(Player* player) {
  if (!player) return;
  // A second grab while hanging would count the hoops already paid out as none and give
  // nothing back at the end.
  if (Swinging()) return;
  SwingTarget* carriage = _swingTarget.get();
  _player = player;
  logZoneEntered("RotatingSwing", gameObject(), *player);
  if (UISwingZoneV2Helper* hint = _uiSwingZoneV2Helper.get()) {
    hint->show();
    _hintShown = true;
  }
  setSpin(true);

  HoopsController* hoops = player->HoopsController();
  _cachedHoopsCount = hoops ? hoops->HoopsCount() : 0;
  // With no hoops there is nothing to pay. 12 hoops and a _uiCashAmount of 5 ask for 12 coins of 5
  // each. If a step on the way from the game controller to the cash display is missing, the coins
  // are skipped and the swing goes on.
  if (_cachedHoopsCount > 0) {
    const GameController* gc = _gameController.get();
    UIManager* ui = gc ? gc->UIManagerObject() : nullptr;
    UIGameMenu* menu = ui ? ui->GameMenu() : nullptr;
    if (UICash* cash = menu ? menu->UICash() : nullptr) {
      cash->spawnCashWorld(player->transform().position(), _cachedHoopsCount, _uiCashAmount);
    }
  }

  if (auto* restart = getComponentInChildren<RestartTriggerZone>(true)) restart->setEnabled(false);
  // The rail's end is fixed once, at the grab, because the offset is relative to the carriage and
  // the carriage is about to move. From (0, 5, 0) with an offset of (0, 0, 20) the target is (0,
  // 5, 20). Working it out again during the ride would push the end ahead for ever.
  if (carriage) _swingTargetPoint = carriage->transform().position() + RailOffset();

  player->activateSwingingV2(true);
  // The pose offset is applied before the hook's position is read, since it moves the hook.
  // Placing the character here puts it on the hook before the first lateUpdate takes over.
  if (engine::Transform* hook = _playerFollowTarget.get()) {
    if (auto* animator = player->AdditionalAnimatorController()) {
      hook->setLocalPosition(animator->SwingPoseOffset());
    }
    player->transform().setPosition(hook->position());
    if (PlayerModel* model = player->PlayerModel())
      model->transform().setRotation(hook->rotation());
  }
  // Goes last: this makes Swinging true and lets update and lateUpdate work, and they need the
  // target point and the player set above.
  if (carriage) carriage->activate();
}

void SwingControllerV2::update() {
  SwingTarget* carriage = _swingTarget.get();
  if (!carriage || !carriage->IsActive()) return;
  engine::Transform& t = carriage->transform();
  t.setPosition(engine::moveTowards(t.position(), _swingTargetPoint,
                                    _swingTargetMovementSpeed * engine::Time::deltaTime()));
}

// Runs after update has moved the carriage, so the character is placed from this frame's hook and
// does not trail a frame behind.
void SwingControllerV2::lateUpdate() {
  SwingTarget* carriage = _swingTarget.get();
  Player* player = _player.get();
  if (!carriage || !carriage->IsActive() || !player) return;
  PlayerModel* model = player->PlayerModel();
  if (model) {
    engine::RotationSmoothing* smoothing = model->RotationSmoothing();
    // placePlayer writes the model's rotation directly, and smoothing would compete with it. The
    // check is repeated each frame, so smoothing switched on during a swing is switched off again
    // here.
    if (smoothing && smoothing->enabled()) smoothing->setEnabled(false);
  }
  engine::Transform* hook = _playerFollowTarget.get();
  if (hook && _updateSwingPoseOffset) {
    if (auto* animator = player->AdditionalAnimatorController()) {
      hook->setLocalPosition(animator->SwingPoseOffset());
    }
  }

  const float dt = engine::Time::deltaTime();
  PlayerKeyboardInput* input = player->PlayerInput();
  const float steer = input ? input->GetHorizontalMovementInput() : 0.0f;
  engine::Transform& t = carriage->transform();
  const engine::Vector3 e = t.localEulerAngles();
  // The angle must be signed before it is clamped. With z at 350, full input, a delta of 60 and a
  // frame of 0.02 seconds, the sum is 351.2, which wraps to -8.8 and passes a limit of 45.
  // Unwrapped it would clamp to 45 and tilt the carriage the other way. _clampAngle must not be
  // negative, as std::clamp needs its low bound first.
  const float z =
      std::clamp(Utils::wrapAngle(e.z + steer * _swingAngleDelta * dt), -_clampAngle, _clampAngle);
  // The wanted tilt is rebuilt from the current one each frame, so the slower of the two speeds
  // sets the pace. With a delta of 90, a rotation speed of 30 and a frame of 0.02 seconds, the
  // wanted step is 1.8 degrees and the carriage turns 0.6.
  t.setLocalRotation(engine::rotateTowards(t.localRotation(), engine::euler(e.x, e.y, z),
                                           _swingAngleRotationSpeed * dt));

  // Follows the tilt, which can move the hook.
  placePlayer(*player);
}

void SwingControllerV2::placePlayer(Player& player) const {
  engine::Transform* hook = _playerFollowTarget.get();
  if (!hook) return;
  player.transform().setPosition(hook->position());
  const SwingTarget* carriage = _swingTarget.get();
  if (PlayerAnimationController* animation = player.AnimationController()) {
    if (engine::Transform* visual = animation->VisualHolder(); visual && carriage) {
      visual->setRotation(engine::lookRotation(carriage->transform().forward()));
    }
  }
  if (PlayerModel* model = player.PlayerModel()) model->transform().setRotation(hook->rotation());
}

// Stopping the carriage makes Swinging false, so a second call for the same swing ends at the
// guard and the hoops are given back once.
void SwingControllerV2::deactivateSwing(Player* player) {
  if (!player) return;
  // Letting go of a swing never grabbed would shed the stack of a character running past.
  if (!Swinging()) return;
  _player = player;
  if (SwingTarget* carriage = _swingTarget.get()) carriage->deactivate();
  player->activateSwingingV2(false);
  // Copied for the delayed call, because a new grab before it fires would overwrite the member.
  const int count = _cachedHoopsCount;
  // The call holds a reference, not the bare pointer, since the character may be gone when the
  // delay ends. The lambda checks it before use.
  engine::Ref<Player> ref(player);
  _giveBackCall.kill(false);
  _giveBackCall = engine::Tweens::delayedCall(
      *this, kGiveBackDelay,
      [ref, count] {
        Player* p = ref.get();
        HoopsController* hoops = p ? p->HoopsController() : nullptr;
        if (hoops) hoops->addHoopsFromSpace(count, kGiveBackHoopDelay);
      },
      /*ignoreTimeScale=*/true);
  if (UISwingZoneV2Helper* hint = _uiSwingZoneV2Helper.get()) hint->hide();
  _hintShown = false;
  setSpin(false);
}

void SwingControllerV2::onDestroy() {
  _giveBackCall.kill(false);
  // The hint lives in the boot scene: a level left mid-swing must not leave it on screen.
  if (_hintShown) {
    if (UISwingZoneV2Helper* hint = _uiSwingZoneV2Helper.get()) hint->hide();
  }
}

// [SECTION] SwingRotator

void SwingRotator::reflect(engine::TypeBuilder<SwingRotator>& t) {
  t.field("_randomize", &SwingRotator::_randomize)
      .field("_pivot", &SwingRotator::_pivot)
      .field("_duration", &SwingRotator::_duration)
      .field("_totalAngle", &SwingRotator::_totalAngle)
      .field("_direction", &SwingRotator::_direction)
      .field("_animationEase", &SwingRotator::_animationEase)
      .field("_from", &SwingRotator::_from)
      .field("_to", &SwingRotator::_to)
      .operation("slowDown", &SwingRotator::slowDown);
}

namespace {

// Shifts by one full turn at most, so it is right for inputs from -540 to 540: 300 becomes -60,
// while 180 and -180 stay as they are.
float wrapHalfTurn(float degrees) {
  if (degrees > 180.0f) return degrees - 360.0f;
  if (degrees < -180.0f) return degrees + 360.0f;
  return degrees;
}

}  // namespace

// Centres the sweep on the pivot's rotation as placed in the level. With z at 10 and a total angle
// of 60 it runs from -20 to 40, x and y unchanged. The computed ends replace whatever _from and
// _to were loaded with.
void SwingRotator::awake() {
  engine::Transform* pivot = _pivot.get();
  if (!pivot) return;
  // The configured values are the lower bounds: a duration of 2 becomes something from 2 to 3, an
  // angle of 60 something from 60 to 90. This must come before the ends are computed from the
  // angle.
  if (_randomize) {
    _direction = static_cast<float>(Utils::randomSign());
    _duration = engine::Random::range(_duration, 1.5f * _duration);
    _totalAngle = engine::Random::range(_totalAngle, 1.5f * _totalAngle);
  }
  const engine::Vector3 e = pivot->eulerAngles();
  _from = engine::euler(e.x, e.y, wrapHalfTurn(e.z - _totalAngle / 2.0f));
  _to = engine::euler(e.x, e.y, wrapHalfTurn(e.z + _totalAngle / 2.0f));

  const bool fromNegative = _direction == 1.0f;
  const engine::Quaternion start = fromNegative ? _from : _to;
  const engine::Quaternion end = fromNegative ? _to : _from;
  pivot->setRotation(start);
  // One loop is a sweep out and a sweep back, so it lasts twice _duration. It ends where it began,
  // which is why restarting it for ever shows no jump.
  _rotationSequence =
      engine::Tweens::sequence()
          .append(engine::Tweens::rotateTo(*pivot, end, _duration).setEase(_animationEase))
          .append(engine::Tweens::rotateTo(*pivot, start, _duration).setEase(_animationEase))
          .setLoops(-1, engine::LoopType::Restart)
          .setTarget(this);
}

// Whether to pause or resume is decided when the delay ends, not when this is called. A new call
// replaces a waiting one: slowDown(1) and, half a second later, slowDown(2) give a single switch,
// 2.5 seconds after the first call.
void SwingRotator::slowDown(float duration) {
  _slowDownCall.kill(false);
  _slowDownCall = engine::Tweens::delayedCall(
      *this, duration,
      [this] {
        // Without a pivot awake builds no sequence, so there may be nothing to switch.
        if (!_rotationSequence.isActive()) return;
        if (_rotationSequence.isPlaying()) {
          _rotationSequence.pause();
        } else {
          _rotationSequence.play();
        }
      },
      /*ignoreTimeScale=*/true);
}

// The sweep loops without end and the delayed call uses this object, so both must be stopped
// before it goes.
void SwingRotator::onDestroy() {
  _slowDownCall.kill(false);
  _rotationSequence.kill(false);
}

}  // namespace game
