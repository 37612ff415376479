// SPDX-License-Identifier: MIT
#include "game/zones/swing_controller.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/hoops/obstacle.hpp"
#include "game/level/zone_entry.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "game/utility/utils.hpp"
#include "game/zones/swing_joint.hpp"
#include "game/zones/swing_target.hpp"

namespace game {

namespace {

// The anchor counts as at a point this close to it.
constexpr float kArrivalDistance = 0.5f;
// Real seconds between letting go and the hoops' return, and between two returned hoops.
constexpr float kGiveBackDelay = 1.25f;
constexpr float kGiveBackHoopDelay = 0.2f;

// Follows the chain from controller to UI manager to menu and stops with null at the first one
// absent, so callers need only test the result.
UIScoreBonusText* scoreText(const GameController* gc) {
  UIManager* ui = gc ? gc->UIManagerObject() : nullptr;
  UIGameMenu* menu = ui ? ui->GameMenu() : nullptr;
  return menu ? menu->UIScoreBonusText() : nullptr;
}

}  // namespace

// Hands the registry each tunable field and five operations under string names. The strings are
// separate from the C++ identifiers, so renaming a member does not require changing its string.
// The operations cover the whole course of a swing: fill the chain, grab it, let it go, end it, or
// break it on an obstacle.
void SwingController::reflect(engine::TypeBuilder<SwingController>& t) {
  t.field("_obstacle", &SwingController::_obstacle)
      .field("_activationTrigger", &SwingController::_activationTrigger)
      .field("_deactivationTrigger", &SwingController::_deactivationTrigger)
      .field("_visualTargetTube", &SwingController::_visualTargetTube)
      .field("_swingTarget", &SwingController::_swingTarget)
      .field("_swingTargetOffset", &SwingController::_swingTargetOffset)
      .field("_swingTargetMovementSpeed", &SwingController::_swingTargetMovementSpeed)
      .field("_swingTargetMovementAcceleration", &SwingController::_swingTargetMovementAcceleration)
      .field("_swingTargetMovementAccelerationOffset",
             &SwingController::_swingTargetMovementAccelerationOffset)
      .field("_swingJointPrefab", &SwingController::_swingJointPrefab)
      .field("_jointsDirectionTarget", &SwingController::_jointsDirectionTarget)
      .field("_makeChainLooksLike", &SwingController::_makeChainLooksLike)
      .field("_jointSpawnCount", &SwingController::_jointSpawnCount)
      .field("_jointSpawnOffset", &SwingController::_jointSpawnOffset)
      .field("_hoopJumpOffset", &SwingController::_hoopJumpOffset)
      .field("_hoopJumpDuration", &SwingController::_hoopJumpDuration)
      .field("_hoopsDetachDelay", &SwingController::_hoopsDetachDelay)
      .field("_jointSpawnDuration", &SwingController::_jointSpawnDuration)
      .field("_hoopsDetachEase", &SwingController::_hoopsDetachEase)
      .field("_playerHingeJointOffset", &SwingController::_playerHingeJointOffset)
      .field("_hoopsToPassCollector", &SwingController::_hoopsToPassCollector)
      .field("_collectorLabel", &SwingController::_collectorLabel)
      .color("_validCollectorColor", &SwingController::_validCollectorColor)
      .color("_invalidCollectorColor", &SwingController::_invalidCollectorColor)
      .field("_greenFlags", &SwingController::_greenFlags)
      .field("_greenFlags2", &SwingController::_greenFlags2)
      .field("_redFlags", &SwingController::_redFlags)
      .field("_flagAnimationDuration", &SwingController::_flagAnimationDuration)
      .operation("buildVisualChain", &SwingController::buildVisualChain)
      .operation("activateSwingWithPlayer", &SwingController::activateSwingWithPlayer)
      .operation("activateSwing", &SwingController::activateSwing)
      .operation("deactivateSwing", &SwingController::deactivateSwing)
      .operation("breakChainWithObstacle", &SwingController::breakChainWithObstacle);
}

// [SECTION] Set-up

void SwingController::awake() { initializeComponents(); }

void SwingController::initializeComponents() {
  _gameController = GameController::Instance();
  if (_swingTargetMovementAccelerationOffset <= 0.0f) {
    // It divides a length and the speed: zero would send the anchor to infinity.
    engine::Log::error(
        "SwingController on \"{}\": _swingTargetMovementAccelerationOffset must be above 0, "
        "not {}; 1 is used",
        gameObject().name(), _swingTargetMovementAccelerationOffset);
    _swingTargetMovementAccelerationOffset = 1.0f;
  }
  // A negative count becomes 0, which leaves a chain made of the anchor alone.
  _jointSpawnCount = std::max(0, _jointSpawnCount);
  setCounter(0);

  // Direction only: the rail spans the offset whatever the zone's scale.
  const engine::Vector3 offset = transform().rotation() * _swingTargetOffset;
  const float length = glm::length(offset);
  if (engine::Transform* rail = _visualTargetTube.get()) {
    // A zero offset has no direction to divide out, so the rail then keeps the rotation it already
    // had.
    if (length > 1e-5f)
      rail->setRotation(engine::fromToRotation(engine::Vec3::up, offset / length));
    rail->setLocalScale({1, length, 1});
  }
  // The same choice of starting point as in buildChain(), so the anchor is spawned exactly where
  // the end of its travel was measured from.
  const engine::Vector3 start =
      _swingTarget ? _swingTarget->transform().position() : transform().position();
  _swingTargetPoint = start + offset;
  // The anchor travels in two legs: out to the far end, then back along the rail by d. With an
  // offset of (0, 0, 40) and a divisor of 4, d is 10, so the second goal lies 10 units short of
  // the far end. railUp() reads the rail, so the rail has to be turned before this point.
  const float d = _swingTargetOffset.z / _swingTargetMovementAccelerationOffset;
  _swingTargetPoint2 = _swingTargetPoint - railUp() * d;
}

// Unit direction of the anchor's travel. With a rail object it is that object's up axis, which
// initializeComponents() has aligned with the offset; without one it is worked out from the
// offset, falling back to forward when the offset is zero.
engine::Vector3 SwingController::railUp() const {
  if (const engine::Transform* rail = _visualTargetTube.get()) return rail->up();
  return engine::normalizeSafe(transform().rotation() * _swingTargetOffset, engine::Vec3::forward);
}

// Runs after awake(), since buildChain() takes the anchor's rotation from the rail that awake()
// has turned.
void SwingController::start() { buildChain(); }

// Spawns the anchor, then _jointSpawnCount links, each hinged to the one before. _swingJoints
// therefore runs from the anchor at the front to the end the character grabs at the back, an order
// the filling and the grabbing both rely on. A count of 10 gives 11 entries. Both ends are left
// kinematic, so the chain hangs between two fixed points until activateSwing().
void SwingController::buildChain() {
  _swingJoints.clear();
  if (!_swingJointPrefab) {
    engine::Log::error("SwingController on \"{}\" has no _swingJointPrefab: no chain to swing on",
                       gameObject().name());
    return;
  }
  const engine::Vector3 s =
      _swingTarget ? _swingTarget->transform().position() : transform().position();
  engine::Transform* end = _jointsDirectionTarget.get();
  const engine::Vector3 f = end ? end->forward() : engine::Vec3::forward;

  // The anchor lies along the rail, its ring standing across it.
  const engine::Quaternion anchorRotation = engine::lookRotation(railUp(), engine::Vec3::up) *
                                            engine::angleAxis(-90.0f, engine::Vec3::right);
  SwingJoint* anchor = spawnSwingJoint(nullptr, s, anchorRotation);
  if (!anchor) return;
  if (engine::HingeJoint* hinge = anchor->HingeJoint()) hinge->setAnchor({0, 0, 0});
  // Kinematic, so the weight of the chain cannot drag the anchor; it moves only when its transform
  // is set, as fixedUpdate() does.
  if (engine::Rigidbody* body = anchor->Rigidbody()) body->setIsKinematic(true);
  _swingJoint = anchor;

  SwingJoint* previous = anchor;
  for (int i = 0; i < _jointSpawnCount; ++i) {
    engine::Rigidbody* previousBody = previous->Rigidbody();
    // Links are laid out backwards from the anchor, against f. With an offset of 0.5 the third
    // link lies 1.5 behind the anchor.
    const engine::Vector3 at =
        (previousBody ? previousBody->position() : previous->transform().position()) -
        f * _jointSpawnOffset;
    engine::Quaternion rotation = engine::lookRotation(f, engine::Vec3::up);
    // Turns every other link a quarter turn, like a real chain. Comparing with the parity of the
    // count leaves the last link unturned whatever the length: with 5 links, numbers 1 and 3 turn
    // and 4 does not; with 6, numbers 0, 2 and 4 turn and 5 does not.
    if (_makeChainLooksLike && i % 2 == _jointSpawnCount % 2) {
      rotation = rotation * engine::angleAxis(-90.0f, engine::Vec3::forward);
    }
    SwingJoint* link = spawnSwingJoint(previousBody, at, rotation);
    if (!link) return;
    previous = link;
  }

  // With no further links this is the anchor itself, which has no neighbour to be hinged to; hence
  // the test against it below.
  SwingJoint* last = _swingJoints.back().get();
  if (engine::Rigidbody* body = last->Rigidbody()) {
    body->setCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    // Holds the free end still while hoops fly in; activateSwing() lets it go.
    body->setIsKinematic(true);
  }
  if (end) {
    last->transform().setPositionAndRotation(end->position(), end->rotation());
    // The link was hinged where it was spawned; hold it where it now is instead.
    if (engine::HingeJoint* hinge = last->HingeJoint(); hinge && last != anchor) {
      hinge->setAutoConfigureConnectedAnchor(true);
    }
  }
}

// Creates one link under the zone, hinges it to `connectTo` (null for the anchor) and appends it
// to _swingJoints, so the order of calls becomes the order of the chain. The caller must have
// checked that the prefab is set. A prefab without a SwingJoint is destroyed again and gives null,
// leaving the list unchanged.
SwingJoint* SwingController::spawnSwingJoint(engine::Rigidbody* connectTo,
                                             const engine::Vector3& position,
                                             const engine::Quaternion& rotation) {
  engine::GameObject* o = engine::instantiate(*_swingJointPrefab, position, rotation, &transform());
  SwingJoint* link = o ? o->getComponent<SwingJoint>() : nullptr;
  if (!link) {
    engine::Log::error("SwingController on \"{}\": _swingJointPrefab \"{}\" has no SwingJoint",
                       gameObject().name(), _swingJointPrefab.path());
    if (o) engine::destroyImmediate(o);
    return nullptr;
  }
  if (engine::HingeJoint* hinge = link->HingeJoint()) hinge->setConnectedBody(connectTo);
  if (Hoop* ring = link->Hoop()) ring->activateCollider(false);
  // The link takes part in the physics from the start but stays unseen until a hoop lands on it or
  // the filling finds no hoop for it.
  link->hideVisual();
  link->assignController(this);
  _swingJoints.emplace_back(link);
  return link;
}

// [SECTION] Entering: flags, obstacle, and the hoops flying into the chain

void SwingController::buildVisualChain(Player* player) {
  // One character, once: a zone swings once per level load.
  if (!player || _entered) return;
  _entered = true;
  _player = player;
  logZoneEntered("SwingChain", gameObject(), *player);
  HoopsController* hoops = player->HoopsController();
  // Read before the routine starts taking hoops off, because deactivateSwing() later gives back
  // this number.
  _cachedHoopsCount = hoops ? hoops->HoopsCount() : 0;
  // Carrying exactly the required number is enough. The obstacle and the activation trigger are
  // set to opposite states, so the character meets either a barrier or a way to grab the chain.
  // The chain is filled in both cases.
  const bool enough = _cachedHoopsCount >= _hoopsToPassCollector;
  if (Obstacle* obstacle = _obstacle.get()) obstacle->gameObject().setActive(!enough);
  if (PlayerTrigger* trigger = _activationTrigger.get()) trigger->gameObject().setActive(enough);
  engine::Transform* flipped = nullptr;
  if (enough) {
    if (engine::Transform* flags = _greenFlags.get()) flags->gameObject().setActive(true);
    if (engine::Transform* flags = _greenFlags2.get()) flags->gameObject().setActive(true);
    // Both green flag groups are shown, but only the second one is flipped.
    flipped = _greenFlags2.get();
  } else {
    if (engine::Transform* flags = _redFlags.get()) flags->gameObject().setActive(true);
    flipped = _redFlags.get();
  }
  flipFlags(flipped, _flagAnimationDuration);
  _fillRoutine = startRoutine(showSwingJointsRoutine());
}

// Half a turn about the flags' own x axis; OutBack swings a little past the end and settles back.
// Null is accepted, since the flags are optional.
void SwingController::flipFlags(engine::Transform* flags, float duration) {
  if (!flags) return;
  engine::Tweens::rotateBy(*flags, {-180.0f, 0.0f, 0.0f}, duration, engine::Space::Self)
      .setEase(engine::Ease::OutBack);
}

// Gives each link one hoop from the end of the character's stack, with a pause after each link.
// Links left over once the stack is empty simply appear, so the whole chain becomes visible
// however few hoops there were. The routine sleeps between links, so the stack and the links are
// held as Refs and looked up again on each pass.
engine::Routine SwingController::showSwingJointsRoutine() {
  Player* player = _player.get();
  HoopsController* hoops = player ? player->HoopsController() : nullptr;
  engine::Ref<HoopsController> stack(hoops);
  _filled = 0;
  const int jointLayer = engine::LayerMask::nameToLayer("HoopJoints");
  // From the free end up to the anchor; links that break off meanwhile are still walked.
  const std::vector<engine::Ref<SwingJoint>> links = _swingJoints;
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    SwingJoint* link = it->get();
    HoopsController* from = stack.get();
    // A hoop is taken only for a link that still exists, so none leaves the stack without a place
    // to go.
    Hoop* hoop = link && from ? from->takeLast() : nullptr;
    if (hoop) {
      if (jointLayer >= 0) Utils::setLayerRecursively(&hoop->gameObject(), jointLayer);
      hoop->activateCollider(false);
      // Freed from the character, which keeps moving; as its child the hoop would be carried along
      // during the flight.
      hoop->transform().setParent(nullptr);
      hoop->transform().setRotation(engine::identityRotation());
      if (engine::Transform* visual = hoop->Visual()) {
        const float turns = static_cast<float>(engine::Random::range(1, 4)) * 180.0f;
        engine::Tweens::rotateBy(*visual,
                                 link->transform().eulerAngles() + engine::Vector3(turns, 0, 0),
                                 _hoopJumpDuration, engine::Space::Self);
      }
      // The flight ends long after this pass, so the callback holds Refs and looks each object up
      // on landing.
      engine::Ref<SwingController> self(this);
      engine::Ref<SwingJoint> target(link);
      engine::Ref<Hoop> flying(hoop);
      // The goal is the link's position at take-off; a link that moves during the flight is not
      // followed.
      engine::Tweens::moveTo(hoop->transform(), link->transform().position(), _hoopJumpDuration)
          .setEase(_hoopsDetachEase)
          .onComplete([self, target, flying] {
            if (SwingController* zone = self.get()) zone->landHoop(target.get(), flying.get());
          });
      // Counted at take-off, not on landing. The label stops at the requirement while the count
      // goes on: with 10 required and 12 hoops it stays at "10/10", in the valid colour from the
      // tenth hoop.
      ++_filled;
      if (_filled <= _hoopsToPassCollector) setCounter(_filled);
      if (_filled >= _hoopsToPassCollector) setCounterColor(_validCollectorColor);
      if (GameController* gc = _gameController.get())
        gc->haptic(engine::HapticPattern::LightImpact);
      if (UIScoreBonusText* score = scoreText(_gameController.get())) {
        score->addScore(1, link->transform().position());
      }
    } else if (link) {
      link->showVisual(_jointSpawnDuration);
    }
    co_await engine::seconds(_hoopsDetachDelay);
  }
  // Judged only after the whole chain has been walked: 7 hoops for a requirement of 10 leave
  // "7/10" in the invalid colour.
  if (_filled < _hoopsToPassCollector) setCounterColor(_invalidCollectorColor);
}

// Swaps the flying hoop for the link's own ring: the ring takes over the character's hoop material
// and the hoop's colour, is shown at once, and the hoop is destroyed. If the link has gone
// meanwhile, the hoop is destroyed all the same.
void SwingController::landHoop(SwingJoint* link, Hoop* hoop) {
  if (!hoop) return;
  if (link) {
    if (Hoop* ring = link->Hoop()) {
      if (HoopsController* hoops = _player ? _player->HoopsController() : nullptr) {
        ring->assignMaterial(hoops->HoopMaterial());
      }
      ring->assignColor(hoop->Color());
    }
    link->showVisualImmediately();
    if (_player && _player->IsMainPlayer) game_sounds::play(game_sounds::Chain, _filled);
  }
  engine::destroy(&hoop->gameObject());
}

void SwingController::setCounter(int filled) {
  if (engine::Text* label = _collectorLabel.get()) {
    label->setText(std::to_string(filled) + "/" + std::to_string(_hoopsToPassCollector));
  }
}

void SwingController::setCounterColor(const engine::Color& color) {
  if (engine::Text* label = _collectorLabel.get()) label->setColor(color);
}

// [SECTION] The swing

float SwingController::hangingHeight(const Player& player) {
  const auto* body = player.getComponent<engine::CapsuleCollider>();
  // Without a capsule of this direction the character hangs by its own origin.
  if (!body || body->direction() != 1) return 0.0f;
  const float scale = player.transform().lossyScale().y;
  // Top of the capsule above the character's origin: a centre at 1, a height of 2 and a scale of
  // 1.5 give (1 + 1) * 1.5 = 3.
  return (body->center().y + body->height() * 0.5f) * scale;
}

void SwingController::activateSwingWithPlayer(Player* player) {
  if (!player) return;
  // Already hanging: a second grab would hang a second joint on the character.
  if (_swingTarget && _swingTarget->IsActive()) return;
  // A chain already broken or ended has an empty list. Leaving here, before the character is
  // switched to swinging, keeps it from being stuck in that state with nothing to hang from.
  if (_swingJoints.empty()) return;
  _player = player;
  if (UIScoreBonusText* score = scoreText(_gameController.get())) score->addGreatText();
  player->activateSwingingV1(true);
  SwingJoint* last = _swingJoints.back().get();
  if (last && last->Rigidbody()) {
    auto& hinge = player->gameObject().addComponent<engine::HingeJoint>();
    // The character hangs as firmly as a link of the template holds its neighbour.
    if (engine::HingeJoint* template_ = last->HingeJoint()) {
      hinge.setSolverIterations(template_->solverIterations());
    }
    // The character hangs by its raised hands, just over the top of its body, so that the
    // hands stay on the ring whichever way the ring turns; hung by its feet, the whole
    // character would swing round the ring on a lever as long as itself.
    hinge.setAnchor({0, hangingHeight(*player), 0});
    hinge.setConnectedBody(last->Rigidbody());
    // The grip on the ring is the authored offset, so automatic placement is turned off before it
    // is set.
    hinge.setAutoConfigureConnectedAnchor(false);
    hinge.setConnectedAnchor(_playerHingeJointOffset);
  }
  // Called last, so the character is already hinged on when the end of the chain comes loose.
  activateSwing();
}

// Frees the end of the chain, brings all links to rest and starts the anchor's travel. The
// marker's active state is the switch that update(), lateUpdate() and fixedUpdate() test, so it is
// turned on only after the anchor's positions are recorded.
void SwingController::activateSwing() {
  if (_swingJoints.empty()) return;
  if (SwingJoint* last = _swingJoints.back().get()) {
    if (engine::Rigidbody* body = last->Rigidbody()) body->setIsKinematic(false);
  }
  if (SwingJoint* anchor = _swingJoint.get()) {
    anchor->transform().setRotation(engine::fromToRotation(engine::Vec3::up, -railUp()));
  }
  for (const auto& ref : _swingJoints) {
    if (engine::Rigidbody* body = ref ? ref->Rigidbody() : nullptr) {
      body->setVelocity({0, 0, 0});
      body->setAngularVelocity({0, 0, 0});
    }
  }
  if (SwingJoint* anchor = _swingJoint.get()) {
    // Both positions start at the anchor's present place; otherwise the marker and the ring would
    // first be drawn from values left unset.
    _anchorFrom = anchor->transform().position();
    _anchorDrawn = _anchorFrom;
  }
  if (SwingTarget* marker = _swingTarget.get()) marker->activate();
}

void SwingController::update() {
  // The marker trails the anchor by a frame, drawn where the anchor last was.
  SwingTarget* marker = _swingTarget.get();
  if (!marker || !marker->IsActive()) return;
  if (_swingJoint) marker->transform().setPosition(_anchorDrawn);
}

// Drawn between its place before the latest step and after it, like the links it pulls.
void SwingController::lateUpdate() {
  SwingTarget* marker = _swingTarget.get();
  SwingJoint* anchor = _swingJoint.get();
  if (!marker || !marker->IsActive() || !anchor) return;
  // Halfway between physics steps the ring is drawn halfway: a step from 10 to 11 with a fraction
  // of 0.25 shows it at 10.25. Only the ring's visual is moved, so the anchor's own position stays
  // as the physics step left it.
  _anchorDrawn =
      glm::mix(_anchorFrom, anchor->transform().position(), engine::Time::fixedStepFraction());
  game::Hoop* ring = anchor->Hoop();
  if (engine::Transform* visual = ring ? ring->Visual() : nullptr)
    visual->setPosition(_anchorDrawn);
}

// The anchor moves once per physics step: moved per frame, a 60 Hz frame over a 50 Hz step
// would hand the chain a step's worth of travel one step and two the next, and the uneven
// pull pumps the swing higher at every jolt.
void SwingController::fixedUpdate() {
  SwingTarget* marker = _swingTarget.get();
  if (!marker || !marker->IsActive()) return;
  SwingJoint* anchor = _swingJoint.get();
  if (!anchor) return;
  engine::Transform& a = anchor->transform();
  // Recorded before the move, as the starting point of the blend in lateUpdate().
  _anchorFrom = a.position();
  const float dt = engine::Time::deltaTime();
  a.setPosition(
      engine::moveTowards(a.position(), _swingTargetPoint, _swingTargetMovementSpeed * dt));
  const float dist = glm::distance(a.position(), _swingTargetPoint);
  // Reached once per leg. At the far end the goal changes to the second point and the speed is
  // divided, so 20 with a divisor of 4 becomes 5. The test below then fails unless the two points
  // nearly coincide, and the anchor turns back. On arriving at the second point it passes and the
  // swing ends.
  if (dist <= kArrivalDistance) {
    _swingTargetPoint = _swingTargetPoint2;
    _swingTargetMovementSpeed /= _swingTargetMovementAccelerationOffset;
    if (glm::distance(a.position(), _swingTargetPoint2) <= kArrivalDistance) {
      deactivateSwing(_player.get());
    }
  } else if (dist <= _swingTargetOffset.z / _swingTargetMovementAccelerationOffset) {
    // Speeds up only within the last stretch before the current goal, the same length as d in
    // initializeComponents(): the final 10 units for an offset of 40 and a divisor of 4.
    _swingTargetMovementSpeed += _swingTargetMovementAcceleration * dt;
  }
}

// Ends the swing: cuts the chain, stops the anchor, releases the character and schedules the
// return of its hoops. A null argument keeps the player stored earlier; with none stored, only the
// chain and the marker are dealt with.
void SwingController::deactivateSwing(Player* player) {
  if (player) _player = player;
  breakVisualChain();
  // Emptying the list does not stop the anchor, which is held separately in _swingJoint; turning
  // the marker off does.
  if (SwingTarget* marker = _swingTarget.get()) marker->deactivate();
  Player* p = _player.get();
  if (!p) return;
  p->activateSwingingV1(false);
  engine::Ref<Player> who(p);
  // Copied into the callback along with a Ref to the character, so the delayed call reads nothing
  // from the zone and does nothing if the character is gone by then.
  const int count = _cachedHoopsCount;
  // Real time: the hoops come back on time even under slow motion.
  engine::Tweens::delayedCall(
      *this, kGiveBackDelay,
      [who, count] {
        Player* back = who.get();
        if (HoopsController* hoops = back ? back->HoopsController() : nullptr) {
          hoops->addHoopsFromSpace(count, kGiveBackHoopDelay);
        }
      },
      /*ignoreTimeScale=*/true);
}

// Cuts every link loose and empties the list, after which activateSwing() and
// activateSwingWithPlayer() return without doing anything.
void SwingController::breakVisualChain() {
  for (const auto& ref : _swingJoints) {
    if (SwingJoint* link = ref.get()) link->disconnectJointWithForce();
  }
  _swingJoints.clear();
}

void SwingController::breakChainWithObstacle() {
  // Walks a copy because each link is taken out of the list before it is cut, so whatever the cut
  // sets off finds the link already gone. Unlike deactivateSwing(), this leaves the marker and the
  // character alone, and a filling under way carries on over its own copy of the links.
  const std::vector<engine::Ref<SwingJoint>> links = _swingJoints;
  for (const auto& ref : links) {
    _swingJoints.erase(std::remove(_swingJoints.begin(), _swingJoints.end(), ref),
                       _swingJoints.end());
    if (SwingJoint* link = ref.get()) link->disconnectJointWithForce();
  }
  _swingJoints.clear();
}

}  // namespace game
