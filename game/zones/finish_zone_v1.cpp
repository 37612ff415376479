// SPDX-License-Identifier: MIT
#include "game/zones/finish_zone_v1.hpp"
#include "game/level/zone_entry.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/virtual_camera.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/event_system.hpp"
#include "game/camera/camera_manager.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_end_level_menu.hpp"
#include "game/ui/ui_finish_zone_helper.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "game/ui/ui_theme_unlocker.hpp"
#include "game/utility/jiggle.hpp"

namespace game {

namespace {

// Runs a finish zone in which the player's hoops are thrown to a crowd of dancers, who then pay
// out diamonds as cash. FinishZoneV1 drives the sequence: finishRoutine throws the hoops, each
// landing connects a hoop to its dancer, and then the dancers are asked in turn to react. A dancer
// without hoops settles at once; one with hoops waits until FinishMarker's ray hits it while the
// pointer is held. Dancers report through ReactedEvent, and once all have settled the zone starts
// the colour changes and schedules the follow-up menu.
UIManager* uiManager() {
  GameController* gc = GameController::Instance();
  return gc ? gc->UIManagerObject() : nullptr;
}

// Each of these lookups passes a missing link on as null, so callers test only the final pointer
// and the zone can run without a controller or menus.
UIGameMenu* gameMenu() {
  UIManager* ui = uiManager();
  return ui ? ui->GameMenu() : nullptr;
}

UIEndLevelMenu* endLevelMenu() {
  UIManager* ui = uiManager();
  return ui ? ui->menuAs<UIEndLevelMenu>(UIManager::MenuType::EndLevelMenu) : nullptr;
}

void haptic(engine::HapticPattern pattern) {
  if (GameController* gc = GameController::Instance()) gc->haptic(pattern);
}

engine::GameObject* spawn(const engine::PrefabRef& prefab, const engine::Vector3& position,
                          const engine::Quaternion& rotation) {
  // An unset prefab gives null instead of an object, so callers check the result before using it.
  if (!prefab) return nullptr;
  return engine::instantiate(*prefab, position, rotation);
}

// Returns a pointer into the caller's list, not a copy: it holds only while that list is
// unchanged. An empty list gives null.
const engine::PrefabRef* randomEntry(const std::vector<engine::PrefabRef>& list) {
  if (list.empty()) return nullptr;
  return &list[engine::Random::range(0, static_cast<int>(list.size()))];
}

void setJiggling(engine::Transform* holder, bool state) {
  if (!holder) return;
  // Only direct children are visited; a Jiggle deeper in the hierarchy is not reached.
  for (size_t i = 0; i < holder->childCount(); ++i) {
    if (Jiggle* j = holder->getChild(i)->gameObject().getComponent<Jiggle>()) j->setJiggling(state);
  }
}

void playConfetti(engine::Transform* holder) {
  if (!holder) return;
  for (size_t i = 0; i < holder->childCount(); ++i) {
    engine::GameObject& child = holder->getChild(i)->gameObject();
    if (auto* ps = child.getComponent<engine::ParticleSystem>()) ps->play();
  }
}

}  // namespace

// [SECTION] DanceModelDiamond

void DanceModelDiamond::reflect(engine::TypeBuilder<DanceModelDiamond>& t) {
  t.field("_visual", &DanceModelDiamond::_visual)
      .field("_rigidbody", &DanceModelDiamond::_rigidbody)
      .operation("spawnAnimation", &DanceModelDiamond::spawnAnimation);
}

void DanceModelDiamond::awake() {
  // A rigidbody assigned in the scene wins; otherwise the one on this object is used.
  if (!_rigidbody) _rigidbody = getComponent<engine::Rigidbody>();
}

void DanceModelDiamond::spawnAnimation(float spawnForce) {
  if (engine::Transform* visual = _visual.get()) {
    // The visual starts at half size and grows to full size while the force below throws the body.
    visual->setLocalScale(engine::Vector3(0.5f));
    _scaleTween = engine::Tweens::scaleTo(*visual, 1.0f, 1.0f);
  }
  // A point inside the sphere, not on it, varies both direction and strength, so the force lies
  // anywhere between zero and spawnForce.
  if (engine::Rigidbody* rb = _rigidbody.get())
    rb->addForce(engine::Random::insideUnitSphere() * spawnForce);
}

// [SECTION] DanceModel

void DanceModel::reflect(engine::TypeBuilder<DanceModel>& t) {
  // The two state flags are fields too, so scene data can set them: with _reactionCollected set,
  // makeReaction and markWithMarker both return at once.
  t.field("_hoopsController", &DanceModel::_hoopsController)
      .field("_spawnCount", &DanceModel::_spawnCount)
      .field("_spawnedDiamondCashAmount", &DanceModel::_spawnedDiamondCashAmount)
      .field("_spawnForce", &DanceModel::_spawnForce)
      .field("_spawnDelay", &DanceModel::_spawnDelay)
      .field("_removeDelay", &DanceModel::_removeDelay)
      .field("_additionalRemoveDelay", &DanceModel::_additionalRemoveDelay)
      .field("_diamondPrefab", &DanceModel::_diamondPrefab)
      .field("_emoteOffset", &DanceModel::_emoteOffset)
      .field("_positiveEmoteVFXPrefabs", &DanceModel::_positiveEmoteVFXPrefabs)
      .field("_negativeEmoteVFXPrefabs", &DanceModel::_negativeEmoteVFXPrefabs)
      .field("_danceActivated", &DanceModel::_danceActivated)
      .field("_reactionCollected", &DanceModel::_reactionCollected)
      .operation("makeReaction", &DanceModel::makeReaction)
      .operation("markWithMarker", &DanceModel::markWithMarker);
}

void DanceModel::awake() { _animator = getComponentInChildren<engine::Animator>(true); }

void DanceModel::onDestroy() {
  stopRoutine(_spawnRoutine);
  stopRoutine(_removeRoutine);
}

// Gives the point hoops are thrown at: the follow target of the controller's spine point, or the
// dancer's own transform when a link is missing. It is never null, and finishRoutine relies on
// that by dereferencing it directly. The cast is needed because a const method hands out a mutable
// transform.
engine::Transform* DanceModel::HoopsTargetPoint() const {
  ::game::HoopsController* hoops = _hoopsController.get();
  HoopsRotationPoint* spine = hoops ? hoops->SpinePoint() : nullptr;
  if (spine && spine->FollowTarget()) return spine->FollowTarget();
  return &const_cast<DanceModel*>(this)->transform();
}

// A dancer without a controller reports 0 and is therefore treated like one that caught nothing.
int DanceModel::HoopsCount() const {
  const ::game::HoopsController* hoops = _hoopsController.get();
  return hoops ? hoops->HoopsCount() : 0;
}

engine::Vector3 DanceModel::emotePoint() const { return transform().position() + _emoteOffset; }

void DanceModel::connectHoop(Hoop* hoop) {
  if (!hoop || !_hoopsController) return;
  _hoopsController->addHoop(hoop);
  // Only the first hoop starts the dance; later ones are just added to the stack.
  if (!_danceActivated) activateDance();
}

void DanceModel::activateDance() {
  if (engine::Animator* a = _animator.get()) a->setTrigger("PositiveDance");
  _danceActivated = true;
}

// Shows the dancer's verdict once the throws are over. With hoops it only plays a positive emote
// and stays open for markWithMarker; without any it plays the negative dance, settles and reports
// false.
void DanceModel::makeReaction() {
  if (_reactionCollected) return;
  if (HoopsCount() > 0) {
    if (const engine::PrefabRef* vfx = randomEntry(_positiveEmoteVFXPrefabs)) {
      // The particle system is kept so that markWithMarker can stop the emote when the dancer is
      // marked.
      if (engine::GameObject* o = spawn(*vfx, emotePoint(), engine::Quaternion(1, 0, 0, 0)))
        _positiveEmotePs = o->getComponent<engine::ParticleSystem>();
    }
    return;
  }
  if (engine::Animator* a = _animator.get()) a->setTrigger("NegativeDance");
  if (const engine::PrefabRef* vfx = randomEntry(_negativeEmoteVFXPrefabs))
    spawn(*vfx, emotePoint(), engine::Quaternion(1, 0, 0, 0));
  // Set before the event is raised, because the zone's handler checks at once whether all dancers
  // have settled and must count this one.
  _reactionCollected = true;
  ReactedEvent.raise(false);
}

void DanceModel::markWithMarker() {
  // FinishMarker calls this on each frame the pointer is held over the dancer; this test makes the
  // payout happen once.
  if (_reactionCollected) return;
  // Tested before the flag is set, so a press over the UI does not use up the dancer's only
  // payout.
  if (engine::EventSystem::current().isPointerOverGameObject()) return;
  // A dancer with no hoop counts as settled but raises nothing: the zone learns of it from
  // its own reaction step, which has already run for every dancer once the marker is on.
  _reactionCollected = true;
  const int hoops = HoopsCount();
  if (hoops <= 0) return;
  if (engine::ParticleSystem* ps = _positiveEmotePs.get()) ps->stop();
  if (UIGameMenu* menu = gameMenu()) {
    // The text shows the number of diamonds to come: 3 hoops with a _spawnCount of 5 show "+15".
    if (UIScoreBonusText* text = menu->UIScoreBonusText())
      text->addText("+" + std::to_string(hoops * _spawnCount),
                    emotePoint() + engine::Vector3(0, 1, 0));
  }
  _spawnRoutine = startRoutine(spawnDiamondsRoutine());
  haptic(engine::HapticPattern::Success);
  // Raised with the flag already set and the diamonds under way: if this was the last open dancer,
  // the zone settles inside this call.
  ReactedEvent.raise(true);
}

engine::Routine DanceModel::spawnDiamondsRoutine() {
  // The count is read again on each pass, so a hoop added while diamonds are spawning adds another
  // batch.
  for (int hoop = 0; hoop < HoopsCount(); ++hoop) {
    for (int i = 0; i < _spawnCount; ++i) {
      if (engine::GameObject* o = spawn(_diamondPrefab, emotePoint(), engine::Random::rotation())) {
        // Only objects that carry a DanceModelDiamond are listed, and only listed ones are later
        // paid out and destroyed.
        if (auto* diamond = o->getComponent<DanceModelDiamond>()) {
          diamond->spawnAnimation(_spawnForce);
          _spawnedDiamonds.emplace_back(diamond);
        }
      }
      // The sound and the wait do not depend on a successful spawn, so the rhythm stays the same
      // without a prefab.
      game_sounds::play(game_sounds::Diamond);
      co_await engine::seconds(_spawnDelay);
    }
    co_await engine::nextFrame();
  }
  // Collection starts only after the last batch, so the list is complete when
  // removeDiamondsRoutine reads its size.
  removeDiamonds();
}

void DanceModel::removeDiamonds() { _removeRoutine = startRoutine(removeDiamondsRoutine()); }

engine::Routine DanceModel::removeDiamondsRoutine() {
  // The pause grows with the number of diamonds: 0.5 s extra and a spawn delay of 0.1 s with 6
  // diamonds wait 1.1 s.
  co_await engine::seconds(_additionalRemoveDelay +
                           _spawnDelay * static_cast<float>(_spawnedDiamonds.size()));
  while (!_spawnedDiamonds.empty()) {
    // The reference is copied out before the erase, which would otherwise destroy the element
    // still in use. Taking the front collects the diamonds in the order they were spawned.
    engine::Ref<DanceModelDiamond> diamond = _spawnedDiamonds.front();
    _spawnedDiamonds.erase(_spawnedDiamonds.begin());
    // The menus are looked up again for each diamond, so no raw pointer is held across the wait at
    // the end of the loop.
    UIGameMenu* menu = gameMenu();
    UICash* cash = menu ? menu->UICash() : nullptr;
    // A diamond destroyed by others still pays, from the dancer.
    const engine::Vector3 from = diamond ? diamond->transform().position() : emotePoint();
    if (cash) cash->spawnCashWorld(from, 1, _spawnedDiamondCashAmount);
    if (UIEndLevelMenu* end = endLevelMenu()) {
      // The end-level menu has a cash display of its own, which is refreshed here after each
      // payment.
      if (UICash* endCash = end->UICash()) endCash->manualUpdateCashValue();
    }
    // Comes after the payment, which needs the diamond's position as its starting point.
    if (diamond) engine::destroy(&diamond->gameObject());
    co_await engine::seconds(_removeDelay);
  }
}

// [SECTION] FinishMarker

void MarkerSettings::reflect(engine::TypeBuilder<MarkerSettings>& t) {
  t.layerMask("ProjectionLayer", &MarkerSettings::ProjectionLayer);
}

void FinishMarker::reflect(engine::TypeBuilder<FinishMarker>& t) {
  t.field("_settings", &FinishMarker::_settings);
}

void FinishMarker::update() {
  // The frame of the press only sets the flag; rays are cast on later frames while the button
  // stays down. Dragging across the crowd can thus mark several dancers in one press, and a press
  // that began before this component was updating marks nobody.
  if (engine::Input::getMouseButtonDown(0)) {
    _mousePressed = true;
  } else if (engine::Input::getMouseButtonUp(0)) {
    _mousePressed = false;
  } else if (_mousePressed && engine::Input::getMouseButton(0)) {
    engine::Camera* camera = engine::Camera::main();
    const MarkerSettings* settings = _settings.get();
    if (!camera || !settings) return;
    const engine::Vector2 p = engine::Input::mousePosition();
    const engine::Ray ray = camera->screenPointToRay(engine::Vector3(p.x, p.y, 0));
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(ray.origin, ray.direction, kRayLength,
                                  engine::LayerMask(settings->ProjectionLayer), hit, true)) {
      return;
    }
    if (!hit.collider) return;
    DanceModel* dancer = hit.collider->gameObject().getComponent<DanceModel>();
    // The collider hit may belong to a child of the dancer, so the search goes on through its
    // parents.
    if (!dancer) dancer = hit.collider->gameObject().getComponentInParent<DanceModel>();
    if (dancer) dancer->markWithMarker();
  }
}

// [SECTION] FinishZoneV1

void FinishZoneV1::reflect(engine::TypeBuilder<FinishZoneV1>& t) {
  t.field("_showCrowdAtStart", &FinishZoneV1::_showCrowdAtStart)
      .field("_playerTargetPlace", &FinishZoneV1::_playerTargetPlace)
      .field("_marker", &FinishZoneV1::_marker)
      .field("_showEmoteDelay", &FinishZoneV1::_showEmoteDelay)
      .field("_detachHoopDelay", &FinishZoneV1::_detachHoopDelay)
      .field("_detachHoopJumpDuration", &FinishZoneV1::_detachHoopJumpDuration)
      .field("_detachHoopJumpOffset", &FinishZoneV1::_detachHoopJumpOffset)
      .field("_zoomOutStrength", &FinishZoneV1::_zoomOutStrength)
      .field("_cameraMovementDuration", &FinishZoneV1::_cameraMovementDuration)
      .field("_cameraLookAtOffset", &FinishZoneV1::_cameraLookAtOffset)
      .field("_localVcamTargetRotationSpeed", &FinishZoneV1::_localVcamTargetRotationSpeed)
      .field("_materialsToChange", &FinishZoneV1::_materialsToChange)
      .color("_availableColorsToChange", &FinishZoneV1::_availableColorsToChange)
      .field("_colorChangeSpeedMin", &FinishZoneV1::_colorChangeSpeedMin)
      .field("_colorChangeSpeedMax", &FinishZoneV1::_colorChangeSpeedMax)
      .field("_speakersHolder", &FinishZoneV1::_speakersHolder)
      .field("_modelsHolder", &FinishZoneV1::_modelsHolder)
      .field("_confettiHolder", &FinishZoneV1::_confettiHolder)
      .field("_rotateLocalVcamTarget", &FinishZoneV1::_rotateLocalVcamTarget)
      .field("_totalHoopsCount", &FinishZoneV1::_totalHoopsCount)
      .operation("showCrowd", &FinishZoneV1::showCrowd)
      .operation("enterFinishZone", &FinishZoneV1::enterFinishZone)
      .operation("actionFinishZone", &FinishZoneV1::actionFinishZone);
}

void FinishZoneV1::awake() {
  _models.clear();
  if (engine::Transform* holder = _modelsHolder.get()) {
    for (DanceModel* m : holder->gameObject().getComponentsInChildren<DanceModel>(true)) {
      _models.emplace_back(m);
      // Models and tokens are appended together, so token i belongs to model i. Both places that
      // unsubscribe depend on this pairing.
      _reactedTokens.push_back(m->ReactedEvent.add(*this, &FinishZoneV1::onDanceModelReacted));
    }
  }
  // The marker stays hidden until finishRoutine has asked the dancers to react; before that, a
  // mark could settle a dancer whose hoops are still in the air.
  if (_marker) _marker->gameObject().setActive(false);
  _changedMaterials.clear();
  for (auto& material : _materialsToChange) {
    if (!material) continue;
    // The colour changes go to instances made for this zone, so the material assigned in the scene
    // keeps its own colour.
    _changedMaterials.push_back(
        engine::Materials::instantiateUnder(gameObject(), material.shared()));
    if (!_availableColorsToChange.empty()) {
      _changedMaterials.back()->setColor(_availableColorsToChange.front());
    }
  }
  // Must follow the loop that fills _models, since showCrowd walks that list.
  if (_showCrowdAtStart) showCrowd();
}

void FinishZoneV1::start() {
  _uiHelper = engine::SceneManager::findObjectOfType<UIFinishZoneHelper>(true);
  _uiThemeUnlocker = engine::SceneManager::findObjectOfType<UIThemeUnlocker>(true);
}

void FinishZoneV1::onDestroy() {
  // The second bound matters once the zone has settled: the tokens are then already cleared and
  // there is nothing left to remove.
  for (size_t i = 0; i < _models.size() && i < _reactedTokens.size(); ++i) {
    if (_models[i]) _models[i]->ReactedEvent.remove(_reactedTokens[i]);
  }
  _reactedTokens.clear();
  for (engine::RoutineHandle h : _changeColorRoutines) stopRoutine(h);
  stopRoutine(_finishRoutine);
  // The tweens move objects that can outlive the zone, such as the camera target, so they are
  // ended with it. The delayed call below captures this and must not fire after the zone is gone.
  for (engine::Tween& tween : _tweens) tween.kill();
  _followUpCall.kill();
}

void FinishZoneV1::showCrowd() {
  for (auto& m : _models) {
    if (m) m->gameObject().setActive(true);
  }
}

void FinishZoneV1::update() {
  if (_rotateLocalVcamTarget && _localVcamTarget) {
    // Multiplying on the right turns the target about its own y axis, by the speed times the frame
    // time.
    _localVcamTarget->setLocalRotation(
        _localVcamTarget->localRotation() *
        engine::euler({0, _localVcamTargetRotationSpeed * engine::Time::deltaTime(), 0}));
  }
}

void FinishZoneV1::enterFinishZone(Player* player) {
  if (!player) return;
  _player = player;
  logZoneEntered("DanceFinish", gameObject(), *player);
  player->enterFinishZone(_playerTargetPlace.get());
  ::game::HoopsController* hoops = player->HoopsController();
  // A player without a hoops controller counts as having none, and the end menu's emoji is chosen
  // from that number.
  _totalHoopsCount = hoops ? hoops->HoopsCount() : 0;
  if (UIEndLevelMenu* end = endLevelMenu()) end->selectEmoji(_totalHoopsCount);
}

void FinishZoneV1::actionFinishZone(Player* player) {
  // A second call while the sequence is running is ignored; otherwise two routines would take
  // hoops from the same player.
  if (!player || _finishRoutine.isRunning()) return;
  _player = player;
  setJiggling(_speakersHolder.get(), true);
  player->activateFinishZoneV1();
  ::game::HoopsController* hoops = player->HoopsController();
  // Counted again because the number may have changed since the player entered; finishRoutine
  // takes its number of throws from here.
  _totalHoopsCount = hoops ? hoops->HoopsCount() : 0;
  _finishRoutine = startRoutine(finishRoutine());
}

// Plays the sequence in order: aim the camera at the player, throw the hoops one by one, bring the
// camera back, let the dancers react, then open the marker. Objects that may vanish during a wait
// are read again from their references afterwards.
engine::Routine FinishZoneV1::finishRoutine() {
  GameController* gc = GameController::Instance();
  CameraManager* cameras = gc ? gc->CameraManager() : nullptr;
  _localVcamTarget = cameras ? cameras->LocalVcamTarget() : nullptr;
  Player* player = _player.get();
  if (_localVcamTarget && player) {
    // The target is moved to the player before the camera follows it, so the view starts there.
    // The cameras pointer needs no test here, since a non-null target can only have come from it.
    _localVcamTarget->setPosition(player->transform().position() + _cameraLookAtOffset);
    if (engine::VirtualCamera* vcam = cameras->Vcam()) {
      vcam->setFollow(_localVcamTarget.get());
      vcam->setLookAt(_localVcamTarget.get());
    }
  }
  // The character keeps its last hoop.
  for (int i = 0; i < _totalHoopsCount - 1; ++i) {
    if (_models.empty()) continue;
    // Hoops go round the dancers in turn: 5 hoops and 3 dancers make 4 throws, to dancers 0, 1, 2
    // and 0.
    engine::Ref<DanceModel> dancer = _models[static_cast<size_t>(i) % _models.size()];
    player = _player.get();
    ::game::HoopsController* hoops = player ? player->HoopsController() : nullptr;
    // After a wait the player or the dancer may be gone; the remaining throws are then dropped and
    // the sequence goes on.
    if (!dancer || !hoops) break;
    if (_localVcamTarget) {
      _tweens.push_back(engine::Tweens::moveTo(*_localVcamTarget, dancer->transform().position(),
                                               _cameraMovementDuration)
                            .setEase(engine::Ease::Linear));
    }
    Hoop* hoop = hoops->takeLast();
    if (hoop) {
      hoop->transform().setRotation(engine::Quaternion(1, 0, 0, 0));
      if (engine::Transform* visual = hoop->Visual()) {
        // Two full turns about x, timed to end as the hoop lands.
        _tweens.push_back(engine::Tweens::rotateBy(*visual, {720, 0, 0}, _detachHoopJumpDuration));
      }
      engine::Ref<Hoop> thrown(hoop);
      // The landing point is read once at the throw; the jump does not follow a dancer that moves
      // afterwards.
      const engine::Vector3 target = dancer->HoopsTargetPoint()->position();
      _tweens.push_back(engine::Tweens::jumpTo(hoop->transform(), target, _detachHoopJumpOffset, 1,
                                               _detachHoopJumpDuration)
                            .setEase(engine::Ease::Linear)
                            .onComplete([dancer, thrown] {
                              // The hoop joins the dancer only on landing. Both are captured as
                              // references and tested, because either may be destroyed during the
                              // flight.
                              if (dancer && thrown) dancer->connectHoop(thrown.get());
                            }));
    }
    co_await engine::seconds(_detachHoopDelay);
  }
  if (_localVcamTarget && _playerTargetPlace) {
    _tweens.push_back(engine::Tweens::moveTo(*_localVcamTarget,
                                             _playerTargetPlace->position() + _cameraLookAtOffset,
                                             _cameraMovementDuration));
  }
  if (cameras) cameras->zoom(_zoomOutStrength, 1.0f);
  // Gives the last hoop time to land. makeReaction reads HoopsCount, so a dancer asked too early
  // would settle as if it had caught nothing.
  co_await engine::seconds(_detachHoopJumpDuration);
  for (size_t i = 0; i < _models.size(); ++i) {
    // A dancer without hoops raises its event inside this call, so onDanceModelReacted may already
    // have run when it returns.
    if (engine::Ref<DanceModel> m = _models[i]) m->makeReaction();
    if (_finished) co_return;  // the last reaction settled the zone
    co_await engine::seconds(_showEmoteDelay);
  }
  if (_marker) _marker->gameObject().setActive(true);
  playConfetti(_confettiHolder.get());
  // The helper points at the second and third dancers, hence the minimum of three.
  if (UIFinishZoneHelper* helper = _uiHelper.get(); helper && _models.size() >= 3) {
    helper->show(_models[1]->transform().position() + _cameraLookAtOffset,
                 _models[2]->transform().position() + _cameraLookAtOffset);
    // With the helper on screen there is no time limit: the follow-up waits until the last dancer
    // has settled.
    co_return;
  }
  co_await engine::seconds(3.0);
  // Without the helper the player may not know what to do, so the way onward appears after the
  // wait even if dancers are still open. If all have settled, onDanceModelReacted has already
  // scheduled it.
  if (!everyDancerReacted()) showFollowUp();
}

bool FinishZoneV1::everyDancerReacted() const {
  // A destroyed dancer counts as settled, so it cannot hold up the zone.
  return std::all_of(_models.begin(), _models.end(),
                     [](const engine::Ref<DanceModel>& m) { return !m || m->Reacted(); });
}

void FinishZoneV1::onDanceModelReacted(bool positive) {
  UIFinishZoneHelper* helper = _uiHelper.get();
  if (helper && positive) helper->hideHand();
  // Settles the zone once: earlier reactions leave here because some dancer is still open.
  if (!everyDancerReacted() || _finished) return;
  _finished = true;
  if (_marker) _marker->gameObject().setActive(false);
  for (size_t i = 0; i < _models.size() && i < _reactedTokens.size(); ++i) {
    if (_models[i]) _models[i]->ReactedEvent.remove(_reactedTokens[i]);
  }
  // Clearing the tokens turns the same loop in onDestroy into a no-op.
  _reactedTokens.clear();
  if (helper) helper->hide();
  // Not stopped from inside itself: a negative reaction raised by the routine lets it see
  // `_finished` and end on its own.
  for (auto& material : _changedMaterials) startColorRoutine(material);
  // Leaves a second for the last reaction to be seen before the camera target starts turning and
  // the menu appears.
  _followUpCall = engine::Tweens::delayedCall(
      *this, 1.0f,
      [this] {
        _rotateLocalVcamTarget = true;
        showFollowUp();
      },
      true);
}

void FinishZoneV1::showFollowUp() {
  GameController* gc = GameController::Instance();
  GameSettings* settings = gc ? gc->GameSettings() : nullptr;
  UIThemeUnlocker* unlocker = _uiThemeUnlocker.get();
  // The unlocker is offered up to and including kThemeUnlockerLevels passed levels. Beyond that,
  // or when the unlocker or the settings are missing, the continue button is shown instead.
  if (unlocker && settings && settings->TotalLevelsPassed() <= kThemeUnlockerLevels) {
    unlocker->show();
  } else if (UIGameMenu* menu = gameMenu()) {
    menu->showContinueButton();
  }
}

void FinishZoneV1::startColorRoutine(const std::shared_ptr<engine::Material>& material) {
  if (!material || _availableColorsToChange.empty()) return;
  const engine::Color color = _availableColorsToChange[engine::Random::range(
      0, static_cast<int>(_availableColorsToChange.size()))];
  // Despite the names of its bounds this is a duration in seconds, so a larger value makes a
  // slower change.
  const float duration = engine::Random::range(_colorChangeSpeedMin, _colorChangeSpeedMax);
  _changeColorRoutines.push_back(startRoutine(changeColorRoutine(material, color, duration)));
}

// Fades a material to the given colour and then starts the next fade, so the cycle runs until
// onDestroy stops it. The material is taken by value because the routine's frame must own it
// across the waits; a reference could dangle.
engine::Routine FinishZoneV1::changeColorRoutine(std::shared_ptr<engine::Material> material,
                                                 engine::Color color, float duration) {
  const engine::Color from = material->color();
  float t = 0.0f;
  // A zero duration from the scene would change colour every frame: a frame's length is
  // the shortest change.
  while (t < duration) {
    // Time advances before the colour is set, so the last pass reaches or exceeds the duration and
    // the clamp ends exactly on the target colour.
    t += engine::Time::deltaTime();
    const float k = duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    // Blends from the colour at the start, not the current one, which keeps the fade linear: 0.5 s
    // into 2 s gives k = 0.25, and a channel going from 1.0 to 0.2 stands at 0.8.
    material->setColor(from + (color - from) * k);
    co_await engine::nextFrame();
  }
  if (duration <= 0.0f) {
    material->setColor(color);
    co_await engine::nextFrame();
  }
  // Drops the handles of finished fades, since each fade adds one and the list would otherwise
  // keep growing. This routine is still running here, so its own handle is left for a later pass.
  std::erase_if(_changeColorRoutines, [](engine::RoutineHandle h) { return !h.isRunning(); });
  // Starts a new routine with a fresh colour and duration instead of looping in this one.
  startColorRoutine(material);
}

}  // namespace game
