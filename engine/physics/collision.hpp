// SPDX-License-Identifier: MIT
// What onCollisionEnter/Exit receive: the other collider, its body, how fast the two met
// and where they touch, seen from the receiving side.
#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};
  // Points from the other collider towards this one.
  Vector3 normal{0, 1, 0};
  float separation = 0.0f;  // negative while they overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

class Collision {
 public:
  // The other side; null if it has been destroyed since the contact was seen.
  Collider* collider() const { return _collider.get(); }
  Rigidbody* rigidbody() const { return _rigidbody.get(); }
  GameObject* gameObject() const;
  Transform* transform() const;
  // The other side's velocity minus this side's, just before they met.
  const Vector3& relativeVelocity() const { return _relativeVelocity; }
  // The deepest contact first; empty on exit.
  const std::vector<ContactPoint>& contacts() const { return _contacts; }
  int contactCount() const { return static_cast<int>(_contacts.size()); }
  // Index out of range gives a zero contact.
  ContactPoint getContact(int index) const;

  Ref<Collider> _collider;
  Ref<Rigidbody> _rigidbody;
  Vector3 _relativeVelocity{0, 0, 0};
  std::vector<ContactPoint> _contacts;
};

}  // namespace engine
