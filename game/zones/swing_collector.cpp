// SPDX-License-Identifier: MIT
#include "game/zones/swing_collector.hpp"

#include <algorithm>
#include <string>

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/hoops/obstacle.hpp"
#include "game/level/zone_entry.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {

// Integer division rounded up, for a non-negative a and a positive b: 7 over 3 gives 9 / 3 = 3,
// and 0 gives 0.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

template <class... Fields>
void logCollector(const engine::Component& collector, const char* action, Fields&&... fields) {
  // Every collector event starts with the object's name and the action, followed by the caller's
  // own fields in the order given.
  engine::EventLog::write("collector", {{"name", collector.gameObject().name()},
                                        {"action", action},
                                        engine::EventField(std::forward<Fields>(fields))...});
}

}  // namespace

// [SECTION] SwingCollector

void SwingCollector::reflect(engine::TypeBuilder<SwingCollector>& t) {
  t.field("_hoopsToOpenMin", &SwingCollector::_hoopsToOpenMin)
      .field("_hoopsToOpenMax", &SwingCollector::_hoopsToOpenMax)
      .field("_swingCollectorDifficulty", &SwingCollector::_swingCollectorDifficulty)
      .field("_leftDoor", &SwingCollector::_leftDoor)
      .field("_leftDoorSign", &SwingCollector::_leftDoorSign)
      .field("_rightDoor", &SwingCollector::_rightDoor)
      .field("_rightDoorSign", &SwingCollector::_rightDoorSign)
      .field("_localRotationAngle", &SwingCollector::_localRotationAngle)
      .field("_localRotationAxis", &SwingCollector::_localRotationAxis)
      .field("_openDoorDuration", &SwingCollector::_openDoorDuration)
      .field("_countdownBoard", &SwingCollector::_countdownBoard)
      .field("_countdownTextHolder", &SwingCollector::_countdownTextHolder)
      .field("_countdownLabel", &SwingCollector::_countdownLabel)
      .field("_countdownDuration", &SwingCollector::_countdownDuration)
      .color("_boardColors", &SwingCollector::_boardColors)
      .field("_obstacle", &SwingCollector::_obstacle)
      .field("_triggerHolder", &SwingCollector::_triggerHolder)
      .field("_goodEmojiVFXPrefabs", &SwingCollector::_goodEmojiVFXPrefabs)
      .field("_badEmojiVFXPrefabs", &SwingCollector::_badEmojiVFXPrefabs)
      .operation("collectorTrigger", &SwingCollector::collectorTrigger)
      .operation("onObstacleCollision", &SwingCollector::onObstacleCollision);
}

void SwingCollector::awake() { initializeComponents(); }

// The counter and door tweens can outlast the trigger call that began them, so they are stopped
// with the collector.
void SwingCollector::onDestroy() {
  _countdownSequence.kill();
  _countdownCounter.kill();
  for (engine::Tween& tween : _doorTweens) tween.kill();
}

void SwingCollector::initializeComponents() {
  makeValid(_swingCollectorDifficulty);
  _gameController = GameController::Instance();
}

// Draws the number of hoops needed, then refreshes label and board so both match it before the
// first trigger. Medium, for example, gives 5 to 10.
void SwingCollector::makeValid(SwingCollectorDifficulty difficulty) {
  // Random::range takes its upper end exclusive; every range here includes both ends.
  switch (difficulty) {
    case SwingCollectorDifficulty::Default:
      _hoopsToOpen = engine::Random::range(_hoopsToOpenMin, _hoopsToOpenMax + 1);
      break;
    case SwingCollectorDifficulty::Easy:
      _hoopsToOpen = engine::Random::range(3, 6);
      break;
    case SwingCollectorDifficulty::Medium:
      _hoopsToOpen = engine::Random::range(5, 11);
      break;
    case SwingCollectorDifficulty::Hard:
      _hoopsToOpen = engine::Random::range(10, 21);
      break;
  }
  if (engine::Text* label = _countdownLabel.get()) label->setText(std::to_string(_hoopsToOpen));
  updateBoardColor();
}

// Counts direct children only. A missing holder gives 0, which makes collectorTrigger treat its
// first call as the last one.
int SwingCollector::TriggersCount() const {
  const engine::Transform* holder = _triggerHolder.get();
  return holder ? static_cast<int>(holder->childCount()) : 0;
}

// Splits the range from 1 to the fixed maximum into equal bands, one per colour. Were the maximum
// 20 with four colours, the step would be 5: counts 1 to 5 give band 0 and 6 gives band 1.
// Subtracting one keeps a multiple of the step in the lower band. A result of -1 means no colour
// applies.
int SwingCollector::boardColorBand(int hoopsToOpen, int bandCount) {
  if (bandCount <= 0 || hoopsToOpen <= 0) return -1;
  // Rounded up so the bands reach the maximum: 20 over three colours gives 7, whereas 6 would
  // leave 19 and 20 without a band.
  const int step = ceilDiv(_hoopsToOpenMaxConst, bandCount);
  const int band = (hoopsToOpen - 1) / step;
  return band < bandCount ? band : -1;
}

// Plans how many hoops each trigger before the last takes. Needing 10 with 12 carried and three
// triggers gives ceil(10 / 3) = 4, so the payments run 4, 4 and a final 2. A player with too few
// hoops loses one per trigger until the last.
SwingCollector::Chunk SwingCollector::detachChunkFor(int hoopsToOpen, int hoopsCount,
                                                     int triggersCount) {
  Chunk chunk;
  chunk.canSwing = hoopsCount >= hoopsToOpen;
  if (!chunk.canSwing) {
    chunk.size = 1;
    return chunk;
  }
  // A collector wired without triggers under its holder still pays in one piece.
  chunk.size = ceilDiv(std::max(hoopsToOpen, 0), std::max(triggersCount, 1));
  // A countdown already at 0 would otherwise give an empty chunk.
  if (chunk.size == 0) chunk.size = 1;
  return chunk;
}

engine::Color SwingCollector::updateBoardColor() {
  engine::MeshRenderer* board = _countdownBoard.get();
  std::shared_ptr<engine::Material> material = board ? board->material() : nullptr;
  const int band = boardColorBand(_hoopsToOpen, static_cast<int>(_boardColors.size()));
  // Outside the bands, as when the countdown reaches 0, the board keeps the colour it has; white
  // is returned only when there is no material to read.
  if (band < 0) return material ? material->color() : engine::Color(1, 1, 1, 1);
  const engine::Color& color = _boardColors[static_cast<size_t>(band)];
  if (material) material->setColor(color);
  return color;
}

void SwingCollector::calculateDetachChunk(int hoopsCount) {
  const Chunk chunk = detachChunkFor(_hoopsToOpen, hoopsCount, TriggersCount());
  _canSwing = chunk.canSwing;
  _detachChunk = chunk.size;
}

// Handles one trigger pass: plan on the first, take hoops, refresh the display, then test the
// doors. Calls are only counted, so which trigger was touched does not matter.
void SwingCollector::collectorTrigger(Player* player) {
  if (!player) return;
  _hoopsController = player->HoopsController();
  HoopsController* hoops = _hoopsController.get();
  const int countdownBefore = _hoopsToOpen;
  const int hoopsBefore = hoops ? hoops->HoopsCount() : 0;
  // The plan is made once, from the full stack. Remade after 4 of 10 were paid, the chunk would
  // shrink from 4 to 2 and most of the debt would fall on the last trigger.
  if (_currentTriggerIndex == 0) {
    logZoneEntered("SwingCollector", gameObject(), *player);
    calculateDetachChunk(hoopsBefore);
  }
  int count = _detachChunk;
  // The last trigger settles the account: the exact remainder if the player had enough at the
  // start, otherwise every hoop left. Needing 10 with 6 carried and three triggers takes 1, 1 and
  // 4, and the countdown ends at 4.
  if (_currentTriggerIndex >= TriggersCount() - 1) {
    count = _canSwing ? _hoopsToOpen : hoopsBefore;
  }
  detachHoops(count);
  // Rounded chunks can overshoot. Needing 5 over four triggers with 6 carried, the countdown goes
  // 5, 3, 1, -1; raising that to 0 lets the exact test for opening succeed. It comes before the
  // board and label are refreshed, so they never show a negative number.
  _hoopsToOpen = std::clamp(_hoopsToOpen, 0, std::max(_hoopsToOpenMax, 0));
  const int hoopsAfter = hoops ? hoops->HoopsCount() : 0;
  if (hoopsAfter != hoopsBefore) {
    updateBoardColor();
    pulseCountdown(countdownBefore);
  }
  // The amount taken is measured from the stack, so it can be less than the amount asked for.
  logCollector(*this, "chunk", engine::EventField{"trigger", _currentTriggerIndex},
               engine::EventField{"taken", hoopsBefore - hoopsAfter},
               engine::EventField{"countdown", _hoopsToOpen},
               engine::EventField{"hoops", hoopsAfter});
  // Fever mode opens the doors whatever has been paid. That branch needs no check for open doors
  // because openDoors ignores repeated calls.
  if ((_canSwing && _hoopsToOpen == 0 && !_doorsAreOpened) || player->InFeverMode()) openDoors();
  // Advanced last, since the checks and the log above refer to the trigger being handled.
  ++_currentTriggerIndex;
}

void SwingCollector::pulseCountdown(int from) {
  engine::Text* label = _countdownLabel.get();
  if (!label) return;
  // A pulse cut short may leave the label enlarged; the new sequence still ends at scale 1.
  _countdownSequence.kill();
  engine::Transform& t = label->transform();
  _countdownSequence = engine::Tweens::sequence()
                           .append(engine::Tweens::scaleTo(t, 1.25f, 0.25f))
                           .append(engine::Tweens::scaleTo(t, 1.0f, 0.25f))
                           .setTarget(&t);
  // A counter still running from the trigger before would fight this one over the text.
  _countdownCounter.kill();
  // The callback holds a Ref and looks the label up on each step, so a label destroyed in the
  // meantime is skipped.
  engine::Ref<engine::Text> text(label);
  _countdownCounter = engine::Tweens::counterTo(
      *label, from, _hoopsToOpen, _countdownDuration,
      [text](const std::string& s) {
        if (engine::Text* l = text.get()) l->setText(s);
      },
      {}, false);
}

// Must run before hoops are removed, because it compares count with the stack still held: paying 4
// from a stack of 4 would fail afterwards. A stack smaller than count leaves the countdown
// unchanged.
void SwingCollector::payCountdown(int count) {
  HoopsController* hoops = _hoopsController.get();
  if (hoops && hoops->HoopsCount() >= count) _hoopsToOpen -= count;
}

void SwingCollector::hapticLightImpact() const {
  if (GameController* gc = _gameController.get()) gc->haptic(engine::HapticPattern::LightImpact);
}

void SwingCollector::detachHoops(int count) {
  payCountdown(count);
  HoopsController* hoops = _hoopsController.get();
  // The haptic fires count times, whether or not a hoops controller is present.
  for (int i = 0; i < count; ++i) {
    if (hoops) hoops->detachLast();
    hapticLightImpact();
  }
  // With the stack empty, triggers before the last have nothing more to take.
  if (!hoops || hoops->HoopsCount() == 0) _detachChunk = 0;
}

// Runs once per collector. The obstacle is switched off first, so the passage is clear while the
// doors are still turning.
void SwingCollector::openDoors() {
  if (_doorsAreOpened) return;
  _doorsAreOpened = true;
  if (Obstacle* obstacle = _obstacle.get()) obstacle->gameObject().setActive(false);
  engine::MeshRenderer* board = _countdownBoard.get();
  // The effect's size follows the board's before the board goes.
  const float boardScale = board ? board->transform().lossyScale().x : 1.0f;
  if (board) board->gameObject().setActive(false);
  const engine::Vector3 turn = _localRotationAxis * _localRotationAngle;
  // Turns a door relative to its present local angles. With axis (0, 1, 0), angle 90 and signs 1
  // and -1, the two doors swing 90 degrees in opposite directions. The axis is not normalised, so
  // its length scales the angle.
  auto swing = [&](engine::Transform* door, float sign) {
    if (!door) return;
    _doorTweens.push_back(engine::Tweens::localRotateTo(
                              *door, door->localEulerAngles() + turn * sign, _openDoorDuration)
                              .setEase(engine::Ease::Linear));
  };
  swing(_leftDoor.get(), _leftDoorSign);
  swing(_rightDoor.get(), _rightDoorSign);
  if (engine::Text* label = _countdownLabel.get()) label->gameObject().setActive(false);
  spawnEmoji(_goodEmojiVFXPrefabs, boardScale);
  logCollector(*this, "opened");
}

// The failure counterpart of openDoors: the label goes, but the board stays visible in the last
// colour of the list and the doors are left as they are.
void SwingCollector::onObstacleCollision() {
  if (engine::Text* label = _countdownLabel.get()) label->gameObject().setActive(false);
  engine::MeshRenderer* board = _countdownBoard.get();
  if (board && !_boardColors.empty()) {
    if (auto material = board->material()) material->setColor(_boardColors.back());
  }
  spawnEmoji(_badEmojiVFXPrefabs, board ? board->transform().localScale().x : 1.0f);
  logCollector(*this, "failed");
}

void SwingCollector::spawnEmoji(const std::vector<engine::PrefabRef>& prefabs, float scale) const {
  const engine::Transform* holder = _countdownTextHolder.get();
  if (!holder || prefabs.empty()) return;
  // The exclusive upper end makes every index valid, provided the list is not empty, which is
  // checked above.
  const engine::PrefabRef& prefab =
      prefabs[static_cast<size_t>(engine::Random::range(0, static_cast<int>(prefabs.size())))];
  if (!prefab) return;
  if (engine::GameObject* fx =
          engine::instantiate(*prefab, holder->position(), engine::identityRotation())) {
    fx->transform().setLocalScale(engine::Vector3(1.0f) * scale);
  }
}

// [SECTION] SwingCollectorV2

void SwingCollectorV2::reflect(engine::TypeBuilder<SwingCollectorV2>& t) {
  t.base<SwingCollector>()
      .field("_boxCollider", &SwingCollectorV2::_boxCollider)
      .field("_hoopJumpYOffset", &SwingCollectorV2::_hoopJumpYOffset)
      .field("_hoopJumpOffsetMin", &SwingCollectorV2::_hoopJumpOffsetMin)
      .field("_hoopJumpOffsetMax", &SwingCollectorV2::_hoopJumpOffsetMax)
      .field("_hoopJumpDuration", &SwingCollectorV2::_hoopJumpDuration)
      .field("_hoopsDetachEase", &SwingCollectorV2::_hoopsDetachEase);
}

// The base opening runs first; then the box stops being a trigger and acts as a solid collider.
void SwingCollectorV2::openDoors() {
  SwingCollector::openDoors();
  if (engine::BoxCollider* box = _boxCollider.get()) box->setIsTrigger(false);
}

// Pays like the base version, but each hoop is taken from the controller and thrown into the box,
// then destroyed on landing. The loop ends at once without a controller, and an empty take is
// skipped without a haptic.
void SwingCollectorV2::detachHoops(int count) {
  payCountdown(count);
  HoopsController* hoops = _hoopsController.get();
  for (int i = 0; hoops && i < count; ++i) {
    Hoop* hoop = hoops->takeLast();
    if (!hoop) continue;
    // Switched off before the flight so the hoop touches nothing on its way.
    hoop->activateCollider(false);
    // Detached while keeping its world position, so the hoop starts where it was carried and no
    // longer follows the player.
    hoop->transform().setParent(nullptr, true);
    hoop->transform().setRotation(engine::identityRotation());
    if (engine::Transform* visual = hoop->Visual()) {
      // Gives 3 or 4 half turns, that is 540 or 720 degrees, spread over the whole jump.
      const float turns = static_cast<float>(engine::Random::range(3, 5));
      engine::Tweens::rotateBy(*visual, {turns * 180.0f, 0, 0}, _hoopJumpDuration,
                               engine::Space::Self);
    }
    const engine::Vector3 direction = engine::normalizeSafe(
        {engine::Random::range(-1.0f, 1.0f), _hoopJumpYOffset, engine::Random::range(-1.0f, 1.0f)});
    // Without a box the hoop jumps in place and is still destroyed at the end.
    engine::Vector3 destination = hoop->transform().position();
    if (const engine::BoxCollider* box = _boxCollider.get()) {
      // The direction has unit length, so landings lie a quarter of the box's z size from its
      // centre: 1 unit for a size of 4.
      destination = box->bounds().center + direction * (box->size().z * 0.25f);
    }
    const float height = engine::Random::range(_hoopJumpOffsetMin, _hoopJumpOffsetMax);
    // The hoop may be gone before the jump completes, so the callback checks the Ref before
    // destroying its object.
    engine::Ref<Hoop> flying(hoop);
    engine::Tweens::jumpTo(hoop->transform(), destination, height, 1, _hoopJumpDuration)
        .setEase(_hoopsDetachEase)
        .onComplete([flying] {
          if (Hoop* h = flying.get()) engine::destroy(&h->gameObject());
        });
    hapticLightImpact();
  }
  if (!hoops || hoops->HoopsCount() == 0) _detachChunk = 0;
}

}  // namespace game
