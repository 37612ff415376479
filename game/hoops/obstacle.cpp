// SPDX-License-Identifier: MIT
#include "game/hoops/obstacle.hpp"

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/player/player.hpp"
#include "game/utility/utils.hpp"

namespace game {

// Turns a player's collision with an obstacle into a hit or a smash, and separately breaks a stack
// of blocks into loose physics bodies. Obstacle gathers its colliders on waking; each collision is
// then filtered by flag, layer and Player component before fever mode picks the outcome. The
// _canCollide flag and the collider list are shared between that handler and deactivate, which a
// scene can also call as an operation. BlockObstacle likewise gathers its rigidbodies on waking,
// and addImpulse later works through that list.
void Obstacle::reflect(engine::TypeBuilder<Obstacle>& t) {
  t.field("_parentHolder", &Obstacle::_parentHolder)
      .layerMask("_triggerLayerMask", &Obstacle::_triggerLayerMask)
      .field("_deactivateOnCollision", &Obstacle::_deactivateOnCollision)
      .field("_collisionFallbackAnimation", &Obstacle::_collisionFallbackAnimation)
      .field("_triggerVFXPrefab", &Obstacle::_triggerVFXPrefab)
      .field("_feverModeDestroyVFXPrefab", &Obstacle::_feverModeDestroyVFXPrefab)
      .field("_collisionEvent", &Obstacle::_collisionEvent)
      .operation("deactivate", &Obstacle::deactivate);
}

// With a holder set, the colliders come from its whole hierarchy, so deactivate also silences
// parts that carry no Obstacle of their own. Without one, just the colliders on this very object
// are taken, not those of its children.
void Obstacle::awake() {
  _colliders.clear();
  if (engine::Transform* holder = _parentHolder.get()) {
    for (engine::Collider* c : holder->gameObject().getComponentsInChildren<engine::Collider>()) {
      _colliders.emplace_back(c);
    }
  } else {
    for (engine::Collider* c : gameObject().getComponents<engine::Collider>()) {
      _colliders.emplace_back(c);
    }
  }
}

// The flag makes onCollisionEnter return at its first test, while the disabled colliders end the
// physical contact. Nothing in this class sets the flag back. References that have gone empty
// since awake are skipped.
void Obstacle::deactivate() {
  _canCollide = false;
  for (const auto& ref : _colliders) {
    if (engine::Collider* c = ref.get()) c->setEnabled(false);
  }
}

void Obstacle::spawnEffect(const engine::PrefabRef& prefab, const engine::Vector3& at) const {
  if (!prefab) return;
  // The template keeps the rotation it was made with; only its place is the contact's.
  if (engine::GameObject* fx = engine::instantiate(*prefab)) fx->transform().setPosition(at);
}

void Obstacle::onCollisionEnter(engine::Collision& collision) {
  if (!_canCollide) return;
  engine::GameObject* other = collision.gameObject();
  if (!other || !Utils::checkoutLayer(static_cast<int>(_triggerLayerMask), other->layer())) return;
  // The Player must sit on the very object the collision reports; its parents and children are not
  // searched.
  Player* player = other->getComponent<Player>();
  if (!player) return;
  const engine::Vector3 contact = collision.getContact(0).point;
  // A smash returns before obstacleCollision, so a player in fever gets no hit from this obstacle.
  // The whole holder goes when there is one, otherwise just this object.
  if (player->InFeverMode()) {
    _collisionEvent.raise();
    spawnEffect(_feverModeDestroyVFXPrefab, contact);
    engine::EventLog::write("obstacle", {{"name", gameObject().name()}, {"outcome", "smashed"}});
    game_sounds::play(game_sounds::Smash);
    engine::Transform* holder = _parentHolder.get();
    engine::destroy(holder ? &holder->gameObject() : &gameObject());
    return;
  }
  // Deactivating comes before the event and the player's reaction, so whatever they set off
  // already sees CanCollide() as false. With the option off, the obstacle stays solid and later
  // contacts count as new hits.
  if (_deactivateOnCollision) deactivate();
  spawnEffect(_triggerVFXPrefab, contact);
  _collisionEvent.raise();
  engine::EventLog::write("obstacle", {{"name", gameObject().name()}, {"outcome", "hit"}});
  player->obstacleCollision(contact, _collisionFallbackAnimation);
}

void BlockObstacle::reflect(engine::TypeBuilder<BlockObstacle>& t) {
  t.field("_torqueForce", &BlockObstacle::_torqueForce)
      .field("_forceStrength", &BlockObstacle::_forceStrength)
      .field("_forceUpStrength", &BlockObstacle::_forceUpStrength)
      .field("_forceRadius", &BlockObstacle::_forceRadius)
      .operation("addImpulse", &BlockObstacle::addImpulse);
}

void BlockObstacle::awake() {
  _rbs.clear();
  // Held still until the burst; a stack left standing never topples by itself.
  for (engine::Rigidbody* rb : gameObject().getComponentsInChildren<engine::Rigidbody>(true)) {
    rb->setIsKinematic(true);
    _rbs.emplace_back(rb);
  }
}

void BlockObstacle::addImpulse() {
  if (_burst) return;
  _burst = true;
  // The centre is this object's own position, not an average of the blocks.
  const engine::Vector3 centre = transform().position();
  for (const auto& ref : _rbs) {
    engine::Rigidbody* rb = ref.get();
    if (!rb) continue;
    rb->setIsKinematic(false);
    // The blocks outlive the stack's object, which goes a few seconds later.
    rb->transform().setParent(nullptr, true);
  }
  // The forces wait for a loop of their own, so that every remaining block is dynamic and detached
  // before the first push. A kinematic body does not respond to forces.
  for (const auto& ref : _rbs) {
    if (engine::Rigidbody* rb = ref.get()) {
      rb->addExplosionForce(_forceStrength, centre, _forceRadius, _forceUpStrength,
                            engine::ForceMode::Force);
    }
  }
  // Each block turns about its own random axis but with equal strength: a unit vector times a
  // _torqueForce of 3 is a torque of length 3.
  for (const auto& ref : _rbs) {
    if (engine::Rigidbody* rb = ref.get()) {
      rb->addTorque(engine::Random::onUnitSphere() * _torqueForce, engine::ForceMode::Force);
    }
  }
  engine::destroy(&gameObject(), kHolderLifetime);
}

}  // namespace game
