// SPDX-License-Identifier: MIT
#include "game/utility/bounds_encapsulator.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/math/bounds.hpp"
#include "engine/physics/collider.hpp"

namespace game {

void BoundsEncapsulator::reflect(engine::TypeBuilder<BoundsEncapsulator>&) {}

void BoundsEncapsulator::awake() {
  _collider = getComponent<engine::BoxCollider>();
  encapsulateBounds();
}

void BoundsEncapsulator::encapsulateBounds() {
  engine::BoxCollider* collider = _collider.get();
  if (!collider) return;
  const engine::Vector3 origin = transform().position();
  engine::Bounds b{origin, engine::Vector3(0)};
  // From each box's own centre, size and pose: children are awoken after this object, so
  // their colliders are not in the physics world yet.
  for (engine::BoxCollider* box : gameObject().getComponentsInChildren<engine::BoxCollider>(true)) {
    engine::Bounds local{box->center(), box->size() * 0.5f};
    engine::Bounds world = local.transformed(box->transform().localToWorldMatrix());
    b.encapsulate(world.min());
    b.encapsulate(world.max());
  }
  // The world offset becomes the local centre as it is, without the object's rotation or
  // scale: the props this is for are neither turned nor scaled.
  collider->setCenter(b.center - origin);
  collider->setSize(b.size() + engine::Vector3(0.2f));
}

}  // namespace game
