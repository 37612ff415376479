// SPDX-License-Identifier: MIT
#include "game/hoops/hoops_controller.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/tweens.hpp"
#include "game/hoops/hoop.hpp"
#include "game/player/player_model.hpp"
#include "game/utility/prop_variations.hpp"
#include "game/utility/seeded_random.hpp"
#include "game/utility/utils.hpp"

namespace game {

namespace {

// Where a hoop falls from in addHoopsFromSpace, above the waist's rotator.
constexpr float kSpaceHeight = 20.0f;
constexpr float kSpaceFallSeconds = 1.0f;
// Half the width of the fan: a thrown hoop's push is turned by up to this much to either side.
constexpr float kDetachSpreadDegrees = 30.0f;
// Metres a second over the ground below which a body counts as standing.
constexpr float kRunningSpeed = 0.5f;
constexpr int kPunchVibrato = 5;
constexpr float kPunchElasticity = 1.0f;

// Destruction is deferred, so a reference can still resolve to a hoop that is already on its way
// out. Counting and pruning both use this test, which keeps their results in step.
bool absent(const Hoop* hoop) { return !hoop || hoop->gameObject().isPendingDestroy(); }

int countPresent(const std::vector<engine::Ref<Hoop>>& hoops) {
  return static_cast<int>(
      std::count_if(hoops.begin(), hoops.end(), [](const auto& h) { return !absent(h.get()); }));
}

// The survivors keep their order, which is the order of the stack.
void pruneAbsent(std::vector<engine::Ref<Hoop>>& hoops) {
  std::erase_if(hoops, [](const engine::Ref<Hoop>& h) { return absent(h.get()); });
}

}  // namespace

// [SECTION] HoopsRotationPoint

void HoopsRotationPoint::reflect(engine::TypeBuilder<HoopsRotationPoint>& t) {
  t.field("_rotator", &HoopsRotationPoint::_rotator)
      .field("_rotatorSpeedDelta", &HoopsRotationPoint::_rotatorSpeedDelta)
      .field("_localRotatorOffset", &HoopsRotationPoint::_localRotatorOffset)
      .field("_followTarget", &HoopsRotationPoint::_followTarget)
      .field("_followRotationSpeed", &HoopsRotationPoint::_followRotationSpeed)
      .field("_followRotationAxis", &HoopsRotationPoint::_followRotationAxis)
      .field("_springStartValue", &HoopsRotationPoint::_springStartValue)
      .field("_springMaxValue", &HoopsRotationPoint::_springMaxValue)
      .field("_hoopSpawnRadius", &HoopsRotationPoint::_hoopSpawnRadius)
      .field("_hoopSpawnYOffset", &HoopsRotationPoint::_hoopSpawnYOffset)
      .field("_hoopMinSpawnAngleDelta", &HoopsRotationPoint::_hoopMinSpawnAngleDelta)
      .field("_hoopMaxSpawnAngleDelta", &HoopsRotationPoint::_hoopMaxSpawnAngleDelta)
      .field("_hoopShakeDuration", &HoopsRotationPoint::_hoopShakeDuration)
      .field("_hoopShakeStrength", &HoopsRotationPoint::_hoopShakeStrength);
}

void HoopsRotationPoint::awake() {
  if (HoopRotator* rotator = _rotator.get()) {
    rotator->transform().setLocalPosition(_localRotatorOffset);
    // The configured offset becomes the rest position that slides are measured from. Copying it to
    // the target as well keeps the rotator still until the stack grows.
    _cachedRotatorLocalPosition = _localRotatorOffset;
  }
  _targetRotatorLocalPosition = _cachedRotatorLocalPosition;
  _hoops.clear();
  _hoopsController = getComponentInParent<HoopsController>(true);
}

int HoopsRotationPoint::HoopsCount() const { return countPresent(_hoops); }

void HoopsRotationPoint::addHoop(Hoop& hoop) {
  pruneAbsent(_hoops);
  // Counted before the new hoop is listed, so n is its place from the bottom. With a spacing of
  // 0.2, a third hoop has n = 2 and sits at height 0.4.
  const int n = HoopsCount();
  _hoops.emplace_back(&hoop);
  engine::Transform& t = hoop.transform();
  // Parented before its local values are set, because they are meant in the rotator's space.
  if (HoopRotator* rotator = _rotator.get()) t.setParent(&rotator->transform(), false);
  t.setLocalScale({1, 1, 1});
  // The angle places the hoop on a circle around the rotator's axis: with a radius of 1, 0 degrees
  // gives x = 1, z = 0 and 90 degrees gives x = 0, z = 1.
  const float a = glm::radians(_currentAngle);
  t.setLocalPositionAndRotation(
      {_hoopSpawnRadius * std::cos(a), _hoopSpawnYOffset * n, _hoopSpawnRadius * std::sin(a)},
      engine::Quaternion(1, 0, 0, 0));
  if (engine::Transform* visual = hoop.Visual()) {
    // A pickup's idle spin would fight the rotator's.
    if (auto* spin = visual->gameObject().getComponent<RandomRotator>()) engine::destroy(spin);
    visual->setLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
  const float s = _hoopShakeStrength;
  engine::Tweens::punchScale(t, {s, s, s}, _hoopShakeDuration, kPunchVibrato, kPunchElasticity);
  const float d = engine::Random::range(_hoopMinSpawnAngleDelta, _hoopMaxSpawnAngleDelta);
  _cachedAngleDelta = d;
  // Advanced after placing, so this step decides where the next hoop goes and the first one sits
  // at angle 0.
  _currentAngle += d;
  updateRotatorPosition();
}

// Takes the hoop off this point, frees it, hands it to the action and closes the gap it left. An
// absent hoop returns false before anything changes.
bool HoopsRotationPoint::removeHoop(Hoop* hoopToRemove, const HoopAction& hoopAction) {
  if (absent(hoopToRemove)) return false;
  _currentAngle -= _cachedAngleDelta;
  std::erase_if(_hoops, [&](const engine::Ref<Hoop>& h) { return h.get() == hoopToRemove; });
  hoopToRemove->transform().setParent(nullptr, true);
  // Runs after the unparenting, so an action that gives the hoop a new parent is not undone here.
  if (hoopAction) hoopAction(*hoopToRemove);
  updateRotatorPosition();
  return true;
}

// Tests membership alone and changes nothing; the controller uses it to find which point carries a
// hoop.
bool HoopsRotationPoint::checkoutHoop(const Hoop* hoop) const {
  if (!hoop) return false;
  return std::any_of(_hoops.begin(), _hoops.end(),
                     [&](const engine::Ref<Hoop>& h) { return h.get() == hoop; });
}

// Sets how far the rotator should slide down for the present count, then restacks the hoops from
// the bottom. The slide is only a target here; lateUpdate moves the rotator towards it.
void HoopsRotationPoint::updateRotatorPosition() {
  // Hoops destroyed by others while carried leave no gap in the stack.
  pruneAbsent(_hoops);
  const int n = HoopsCount();
  if (n <= 0) {
    // An empty stack sends the rotator back to its rest position.
    _targetRotatorLocalPosition = _cachedRotatorLocalPosition;
    return;
  }
  const int k = n - _springStartValue;
  // With a start of 1, a maximum of 1 and a spacing of 1, one hoop gives k = 0 and no slide, and
  // two give k = 1 and a slide of 1. Three give k = 2, outside the range, so the previous target
  // stands.
  if (k >= 0 && k <= _springMaxValue) {
    _targetRotatorLocalPosition = _cachedRotatorLocalPosition -
                                  engine::Vec3::up * (static_cast<float>(k) * _hoopSpawnYOffset);
  }
  // Pruning has made n equal to the list's size, so the index is in range and each reference
  // resolves. Only the height changes; x and z keep the angle the hoop was given when added.
  for (int i = 0; i < n; ++i) {
    engine::Transform& t = _hoops[static_cast<size_t>(i)]->transform();
    engine::Vector3 p = t.localPosition();
    p.y = _hoopSpawnYOffset * static_cast<float>(i);
    t.setLocalPosition(p);
  }
}

void HoopsRotationPoint::lateUpdate() {
  const float dt = engine::Time::deltaTime();
  if (engine::Transform* target = _followTarget.get()) {
    // Position is copied outright, while rotation below is limited in speed, so the stack stays on
    // the bone but turns smoothly behind it.
    transform().setPosition(target->position());
    // A zero axis means the point turns with its target; any other value is a fixed direction to
    // face.
    const engine::Quaternion goal = _followRotationAxis == engine::Vector3(0, 0, 0)
                                        ? target->rotation()
                                        : engine::lookRotation(_followRotationAxis);
    transform().setRotation(
        engine::rotateTowards(transform().rotation(), goal, _followRotationSpeed * dt));
  }
  if (HoopRotator* rotator = _rotator.get()) {
    engine::Transform& r = rotator->transform();
    // The slide is limited by frame time: at a speed of 1, a 0.02 second frame moves the rotator
    // at most 0.02 towards its target.
    r.setLocalPosition(engine::moveTowards(r.localPosition(), _targetRotatorLocalPosition,
                                           _rotatorSpeedDelta * dt));
  }
}

// [SECTION] HoopsController

void HoopsController::reflect(engine::TypeBuilder<HoopsController>& t) {
  t.field("_listenUpdateInput", &HoopsController::_listenUpdateInput)
      .field("_hoopPrefab", &HoopsController::_hoopPrefab)
      .field("_spinePoint", &HoopsController::_spinePoint)
      .field("_leftHandPoint", &HoopsController::_leftHandPoint)
      .field("_rightHandPoint", &HoopsController::_rightHandPoint)
      .field("_minDetachForce", &HoopsController::_minDetachForce)
      .field("_maxDetachForce", &HoopsController::_maxDetachForce)
      .field("_minDetachUpForce", &HoopsController::_minDetachUpForce)
      .field("_maxDetachUpForce", &HoopsController::_maxDetachUpForce)
      .field("_minDetachTorque", &HoopsController::_minDetachTorque)
      .field("_maxDetachTorque", &HoopsController::_maxDetachTorque)
      .color("_hoopColors", &HoopsController::_hoopColors)
      .field("_hoopMaterial", &HoopsController::_hoopMaterial)
      .operation("detachAllHoops", &HoopsController::detachAllHoops)
      .operation("detachFirst", &HoopsController::detachFirst)
      .operation("detachLast", &HoopsController::detachLast);
}

void HoopsController::awake() {
  _hoops.clear();
  // These are copies, taken in the order spine, left hand, right hand. Both point selections walk
  // this list, so a later change to one of the three fields would not reach them.
  _hoopsRotationPoints = {_spinePoint, _leftHandPoint, _rightHandPoint};
  // Room for a full stack from the start: pickups then add to it without growing it.
  int most = 0;
  for (const HoopsRotationPointData& data : _hoopsRotationPoints)
    most += std::max(0, data.MaxHoops);
  // Limits of 10, 5 and 5 add up to 20 and still reserve 64; 50, 20 and 20 reserve 90. A negative
  // limit counts as 0.
  _hoops.reserve(static_cast<size_t>(std::max(most, 64)));
  if (_hoopColors.empty()) {
    // Without configured colours, new hoops take the material's own colour, or white when there is
    // no material.
    _hoopColors = {_hoopMaterial ? _hoopMaterial->color() : engine::Color(1, 1, 1, 1)};
  }
  if (_listenUpdateInput) updateHoopMaterialTexture();
}

int HoopsController::HoopsCount() const { return countPresent(_hoops); }

const std::shared_ptr<engine::Material>& HoopsController::HoopMaterial() const {
  return _hoopMaterialInstance ? _hoopMaterialInstance : _hoopMaterial.shared();
}

engine::Color HoopsController::RandomHoopColor() const {
  if (_hoopColors.empty()) return {1, 1, 1, 1};
  return _hoopColors[static_cast<size_t>(
      engine::Random::range(0, static_cast<int>(_hoopColors.size())))];
}

HoopAction HoopsController::DetachForceAction() {
  // The action may be kept longer than the controller lives, so it holds a reference that can go
  // null and then does nothing.
  engine::Ref<HoopsController> self(this);
  return [self](Hoop& hoop) {
    if (HoopsController* c = self.get()) c->detachForce(hoop);
  };
}

// Returns a separate list, so a caller can remove hoops while walking it.
std::vector<Hoop*> HoopsController::Hoops() const {
  std::vector<Hoop*> out;
  for (const auto& h : _hoops) {
    if (!absent(h.get())) out.push_back(h.get());
  }
  return out;
}

// Fills the waist first and turns to a random point with room once the waist is full. When no
// point has room it returns the waist anyway, so the waist can exceed its limit; null means that
// there is no waist point.
HoopsRotationPoint* HoopsController::selectRotationPointAddTo() const {
  HoopsRotationPoint* spine = _spinePoint.RotationPoint.get();
  if (spine && spine->HoopsCount() < _spinePoint.MaxHoops) return spine;
  // A fresh generator each time, so that the draw never disturbs the game's own random
  // sequence, and the same hands in the same order when a run is played again.
  auto draw = SeededRandom::forDraw(++_rotationPointDraws);
  // The shuffle's lazy walk (utils.hpp) over the points' places, on the stack: every pickup
  // with the spine full comes here, and the walk copies its list twice.
  constexpr size_t kMostPoints = 8;
  const size_t n = _hoopsRotationPoints.size();
  // Above eight points the fixed array would be too small, so the general shuffle does the same
  // job.
  if (n > kMostPoints) {
    for (const HoopsRotationPointData& data : shuffle(_hoopsRotationPoints, draw)) {
      HoopsRotationPoint* point = data.RotationPoint.get();
      if (point && point->HoopsCount() < data.MaxHoops) return point;
    }
    return spine;
  }
  std::array<size_t, kMostPoints> order{};
  for (size_t i = 0; i < n; ++i) order[i] = i;
  for (long i = static_cast<long>(n) - 1; i >= 0; --i) {
    // Draws among the places still untried. With three points, suppose the first draw picks slot 0
    // and that point is full: slot 0 then takes over the place in slot 2, and the next draw covers
    // slots 0 and 1, which hold places 2 and 1. No place is tried twice.
    const auto pick = static_cast<size_t>(draw(0, static_cast<int>(i) + 1));
    const HoopsRotationPointData& data = _hoopsRotationPoints[order[pick]];
    HoopsRotationPoint* point = data.RotationPoint.get();
    if (point && point->HoopsCount() < data.MaxHoops) return point;
    order[pick] = order[static_cast<size_t>(i)];
  }
  return spine;
}

// A hoop is added to one point at a time, so the first match is the one that carries it.
HoopsRotationPoint* HoopsController::selectRotationPointRemoveFrom(const Hoop& hoop) const {
  for (const HoopsRotationPointData& data : _hoopsRotationPoints) {
    HoopsRotationPoint* point = data.RotationPoint.get();
    if (point && point->checkoutHoop(&hoop)) return point;
  }
  return nullptr;
}

void HoopsController::addHoop(Hoop* hoop) {
  if (absent(hoop)) return;
  // Chosen before the hoop is listed, so a failure leaves the stack as it was.
  HoopsRotationPoint* point = selectRotationPointAddTo();
  if (!point) {
    engine::Log::error("HoopsController on \"{}\": no spine rotation point to carry hoops",
                       gameObject().name());
    return;
  }
  pruneAbsent(_hoops);
  _hoops.emplace_back(hoop);
  point->addHoop(*hoop);
  // Raised last, when the hoop is in both the controller's list and its point's list.
  AddHoopEvent.raise(hoop);
}

// Removes a hoop from the controller's list, announces it, then lets its point free it and run the
// action. An absent hoop returns false and raises nothing.
bool HoopsController::removeHoop(Hoop* hoop, const HoopAction& hoopAction) {
  if (absent(hoop)) return false;
  std::erase_if(_hoops, [&](const engine::Ref<Hoop>& h) { return h.get() == hoop; });
  pruneAbsent(_hoops);
  // Listeners run while the hoop is still parented to its point, though HoopsCount already leaves
  // it out.
  RemoveHoopEvent.raise(hoop);
  if (HoopsRotationPoint* point = selectRotationPointRemoveFrom(*hoop)) {
    // The action travels down to the point, which runs it once the hoop is unparented.
    point->removeHoop(hoop, hoopAction);
  } else {
    engine::Log::error("HoopsController: hoop \"{}\" was on no rotation point", hoop->name());
  }
  return true;
}

Hoop* HoopsController::removeFirst(const HoopAction& hoopAction) {
  // Pruned first so that the front is a present hoop; otherwise a destroyed one would make
  // removeHoop fail with others still carried.
  pruneAbsent(_hoops);
  if (_hoops.empty()) return nullptr;
  Hoop* hoop = _hoops.front().get();
  return removeHoop(hoop, hoopAction) ? hoop : nullptr;
}

Hoop* HoopsController::removeLast(const HoopAction& hoopAction) {
  pruneAbsent(_hoops);
  if (_hoops.empty()) return nullptr;
  Hoop* hoop = _hoops.back().get();
  return removeHoop(hoop, hoopAction) ? hoop : nullptr;
}

void HoopsController::detachFirst() { removeFirst(DetachForceAction()); }
void HoopsController::detachLast() { removeLast(DetachForceAction()); }

void HoopsController::removeAllHoops(const HoopAction& hoopAction) {
  // Each pass takes the oldest hoop off the list, and the loop ends when removeFirst finds it
  // empty and returns null.
  while (removeFirst(hoopAction)) {
  }
}

void HoopsController::detachAllHoops() {
  // A batch still running would go on adding hoops to the body that has just lost them.
  stopAddingRoutine();
  const HoopAction action = DetachForceAction();
  // Hoops() gives a copy, which is needed because removeHoop erases from the real list during the
  // loop.
  for (Hoop* hoop : Hoops()) removeHoop(hoop, action);
}

void HoopsController::detachForce(Hoop& hoop) {
  // A hoop let go at rest falls behind a running body at the run's speed, which from the
  // chase camera looks like a throw at the lens. It leaves with the body's velocity and is
  // pushed along the way the body runs; a body standing still pushes along world forward.
  const engine::Rigidbody* carrier = getComponent<engine::Rigidbody>();
  const engine::Vector3 carried = carrier ? carrier->velocity() : engine::Vector3(0.0f);
  const engine::Vector3 flat(carried.x, 0.0f, carried.z);
  // Only the ground velocity sets the direction: (3, -1, 4) flattens to length 5 and gives (0.6,
  // 0, 0.8). The speed test also keeps a zero vector away from normalize, which would yield NaN.
  const engine::Vector3 ahead =
      glm::length(flat) > kRunningSpeed ? glm::normalize(flat) : engine::Vec3::forward;
  hoop.transform().setParent(nullptr, true);
  const float f = engine::Random::range(_minDetachForce, _maxDetachForce);
  const float u = engine::Random::range(_minDetachUpForce, _maxDetachUpForce);
  const float torque = engine::Random::range(_minDetachTorque, _maxDetachTorque);
  engine::Rigidbody* body = hoop.addRigidbody();
  // The full velocity is passed on, including the vertical part that the push direction leaves
  // out.
  body->setVelocity(carried);
  body->addTorque(engine::Random::onUnitSphere() * torque, engine::ForceMode::Force);
  // Turning about the vertical keeps the forward push level; the lift is added separately and is
  // not affected by the spread.
  const engine::Quaternion spread = engine::angleAxis(
      engine::Random::range(-kDetachSpreadDegrees, kDetachSpreadDegrees), engine::Vec3::up);
  body->addForce(spread * (ahead * f) + engine::Vec3::up * u, engine::ForceMode::Force);
  // Makes the hoop solid and starts its countdown to destruction, so a thrown hoop clears itself
  // away.
  hoop.activateCollider(true);
}

// Points each rotation point at its bone in the model. A null model leaves the present targets in
// place, and a missing point is skipped.
void HoopsController::connectTo(PlayerModel* model) {
  if (!model) return;
  if (HoopsRotationPoint* p = _spinePoint.RotationPoint.get()) p->connectTo(model->Spine());
  if (HoopsRotationPoint* p = _leftHandPoint.RotationPoint.get()) p->connectTo(model->LeftHand());
  if (HoopsRotationPoint* p = _rightHandPoint.RotationPoint.get()) {
    p->connectTo(model->RightHand());
  }
}

void HoopsController::updateHoopMaterialTexture() {
  // Needs both a texture to choose from and a material to copy; lacking either, hoops go on
  // wearing what HoopMaterial already returns.
  if (_hoopTextures.empty() || !_hoopMaterial) return;
  // Cloned once; later calls change the texture on the same copy.
  if (!_hoopMaterialInstance) _hoopMaterialInstance = _hoopMaterial->clone();
  _hoopMaterialInstance->setTexture(_hoopTextures[static_cast<size_t>(
      engine::Random::range(0, static_cast<int>(_hoopTextures.size())))]);
}

Hoop* HoopsController::spawnHoop(engine::Transform* parent) {
  if (!_hoopPrefab) {
    engine::Log::error("HoopsController on \"{}\": no hoop template (_hoopPrefab)",
                       gameObject().name());
    return nullptr;
  }
  engine::GameObject* object = engine::instantiate(*_hoopPrefab, parent);
  Hoop* hoop = object ? object->getComponent<Hoop>() : nullptr;
  if (object && !hoop) {
    engine::Log::error("HoopsController: template \"{}\" has no Hoop on its root",
                       _hoopPrefab.path());
    // An object without a Hoop could not join a stack and would be left in the scene with nothing
    // to remove it.
    engine::destroy(object);
  }
  return hoop;
}

void HoopsController::stopAddingRoutine() {
  if (_addHoopsRoutine) stopRoutine(_addHoopsRoutine);
  // Cleared as well as stopped, so that the handle no longer refers to the old routine.
  _addHoopsRoutine = {};
}

// Starts a timed batch in place of any still running, whose remaining hoops are never made.
void HoopsController::addHoops(int count, float delay) {
  stopAddingRoutine();
  _addHoopsRoutine = startRoutine(addHoopsRoutine(count, delay));
  // Carries the number asked for, not the number made. The first hoop has already joined by now,
  // so its AddHoopEvent comes before this one.
  AddChunkHoopEvent.raise(count);
}

engine::Routine HoopsController::addHoopsRoutine(int count, float delay) {
  for (int i = 0; i < count; ++i) {
    if (Hoop* hoop = spawnHoop(nullptr)) {
      // The material goes on before the colour, because assignColor writes into whichever material
      // is worn at that moment.
      hoop->assignMaterial(HoopMaterial());
      hoop->assignColor(RandomHoopColor());
      addHoop(hoop);
    }
    // The wait follows the last hoop too: three hoops 0.1 seconds apart join at 0, 0.1 and 0.2,
    // and IsAddingHoops stays true until about 0.3.
    co_await engine::seconds(delay);
  }
}

// Shares its routine handle with addHoops, so either call replaces the other's batch. This one
// raises no AddChunkHoopEvent.
void HoopsController::addHoopsFromSpace(int count, float delay) {
  stopAddingRoutine();
  _addHoopsRoutine = startRoutine(addHoopsFromSpaceRoutine(count, delay));
}

engine::Routine HoopsController::addHoopsFromSpaceRoutine(int count, float delay) {
  for (int i = 0; i < count; ++i) {
    HoopsRotationPoint* spine = SpinePoint();
    HoopRotator* rotator = spine ? spine->Rotator() : nullptr;
    // Parented to the rotator from the start, so the hoop falls towards the waist even while the
    // body moves. With no waist rotator nothing is made, though the routine still waits out its
    // delays.
    Hoop* hoop = rotator ? spawnHoop(&rotator->transform()) : nullptr;
    if (hoop) {
      hoop->transform().setLocalPosition({0, kSpaceHeight, 0});
      hoop->assignMaterial(HoopMaterial());
      hoop->assignColor(RandomHoopColor());
      engine::Ref<HoopsController> self(this);
      engine::Ref<Hoop> falling(hoop);
      // The hoop is not counted until it lands, and its point is chosen then, so it may join a
      // hand if the waist has filled meanwhile. Stopping the batch does not stop hoops already
      // falling.
      engine::Tweens::localMoveTo(hoop->transform(), {0, 0, 0}, kSpaceFallSeconds)
          .onComplete([self, falling] {
            // Either object may be gone by the time of landing. A lost controller ends the matter
            // here, and a lost hoop arrives as null, which addHoop ignores.
            if (HoopsController* c = self.get()) c->addHoop(falling.get());
          });
    }
    co_await engine::seconds(delay);
  }
}

// Keyboard control of the stack, active only with _listenUpdateInput: 1 adds a hoop, 2 throws off
// the newest and 3 the oldest.
void HoopsController::update() {
  if (!_listenUpdateInput) return;
  if (engine::Input::getKeyDown(engine::KeyCode::Alpha1)) {
    if (Hoop* hoop = spawnHoop(nullptr)) {
      // No material is assigned here, so the colour goes onto the one the template came with.
      hoop->assignColor(RandomHoopColor());
      addHoop(hoop);
    }
  }
  if (engine::Input::getKeyDown(engine::KeyCode::Alpha2)) detachLast();
  if (engine::Input::getKeyDown(engine::KeyCode::Alpha3)) detachFirst();
}

}  // namespace game
