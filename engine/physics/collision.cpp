// SPDX-License-Identifier: MIT
#include "engine/physics/collision.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

// Answers for the other side of a contact through its collider, giving null once that collider is
// gone, and a default ContactPoint for an index outside the list.
GameObject* Collision::gameObject() const {
  Collider* c = collider();
  return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
  Collider* c = collider();
  return c ? &c->transform() : nullptr;
}

ContactPoint Collision::getContact(int index) const {
  if (index < 0 || index >= contactCount()) return {};
  return _contacts[static_cast<size_t>(index)];
}

}  // namespace engine
