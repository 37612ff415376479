// SPDX-License-Identifier: MIT
// What stands in the character's way. An Obstacle hits a running character (every hoop off,
// or the level failed with none left) and is smashed by one in fever; a BlockObstacle is a
// stack of blocks that a scene event bursts apart.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/math/math.hpp"

namespace engine {
class Collider;
class Collision;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class Obstacle : public engine::Component {
  HR_COMPONENT(Obstacle)

 public:
  bool CanCollide() const { return _canCollide; }
  // Raised on every accepted collision, the fever smash included.
  engine::SceneEvent<>& CollisionEvent() { return _collisionEvent; }
  const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return _colliders; }

  // Stops colliding for good: the character passes through what is left.
  void deactivate();

 protected:
  void awake() override;
  void onCollisionEnter(engine::Collision& collision) override;

 private:
  void spawnEffect(const engine::PrefabRef& prefab, const engine::Vector3& at) const;

  engine::Ref<engine::Transform> _parentHolder;
  uint32_t _triggerLayerMask = 0;
  bool _deactivateOnCollision = true;
  bool _collisionFallbackAnimation = false;
  engine::PrefabRef _triggerVFXPrefab;
  engine::PrefabRef _feverModeDestroyVFXPrefab;
  engine::SceneEvent<> _collisionEvent;
  bool _canCollide = true;
  std::vector<engine::Ref<engine::Collider>> _colliders;
};

class BlockObstacle : public engine::Component {
  HR_COMPONENT(BlockObstacle)

 public:
  // How long the emptied holder stays after a burst, seconds.
  static constexpr float kHolderLifetime = 5.0f;

  const std::vector<engine::Ref<engine::Rigidbody>>& Bodies() const { return _rbs; }
  bool Burst() const { return _burst; }

  // Every block loose, pushed out from the stack's centre and spun. Once only: a second
  // event finds no block left to throw.
  void addImpulse();

 protected:
  void awake() override;

 private:
  float _torqueForce = 1.0f;
  float _forceStrength = 1.0f;
  float _forceUpStrength = 1.0f;
  float _forceRadius = 1.0f;
  std::vector<engine::Ref<engine::Rigidbody>> _rbs;
  bool _burst = false;
};

}  // namespace game
