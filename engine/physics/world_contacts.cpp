// SPDX-License-Identifier: MIT
// Contacts and triggers: Bullet's manifolds turned into enter, stay and exit messages.
#include "engine/physics/world_impl.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

namespace {

// Solid contacts closer than this count as touching (a body resting on the ground hovers
// within it), so a resting body does not flicker between enter and exit.
constexpr float kContactOffset = 0.01f;

template <class Fn>
void sendTo(GameObject* o, Fn&& fn) {
  if (!o) return;
  std::vector<Ref<Component>> targets;
  targets.reserve(o->components().size());
  for (const auto& c : o->components()) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (c && c->isActiveAndEnabled()) fn(*c);
  }
}

// The objects that hear about a collider's contacts: its own, and its body's when the
// collider sits on a child of the body.
std::vector<Ref<GameObject>> listeners(Collider& c) {
  std::vector<Ref<GameObject>> out{Ref<GameObject>(&c.gameObject())};
  if (Rigidbody* rb = c.attachedRigidbody()) {
    if (&rb->gameObject() != &c.gameObject()) out.emplace_back(&rb->gameObject());
  }
  return out;
}

enum class Phase { Enter, Stay, Exit };

void sendTrigger(Phase phase, const Ref<Collider>& receiverSide, const Ref<Collider>& argument) {
  if (!receiverSide || !argument) return;
  for (auto& o : listeners(*receiverSide)) {
    sendTo(o.get(), [&](Component& c) {
      Collider* arg = argument.get();
      if (!arg) return;
      if (phase == Phase::Enter) Lifecycle::triggerEnter(c, *arg);
      if (phase == Phase::Stay) Lifecycle::triggerStay(c, *arg);
      if (phase == Phase::Exit) Lifecycle::triggerExit(c, *arg);
    });
  }
}

void sendCollision(bool enter, const Ref<Collider>& receiverSide, Collision& collision) {
  if (!receiverSide) return;
  for (auto& o : listeners(*receiverSide)) {
    sendTo(o.get(), [&](Component& c) {
      if (enter)
        Lifecycle::collisionEnter(c, collision);
      else
        Lifecycle::collisionExit(c, collision);
    });
  }
}

Collision makeCollision(Collider* other, const Vector3& relativeVelocity,
                        std::vector<ContactPoint> points) {
  Collision c;
  c._collider = other;
  c._rigidbody = other ? other->attachedRigidbody() : nullptr;
  c._relativeVelocity = relativeVelocity;
  c._contacts = std::move(points);
  return c;
}

std::vector<ContactPoint> flipped(const std::vector<ContactPoint>& points) {
  std::vector<ContactPoint> out = points;
  for (auto& p : out) {
    p.normal = -p.normal;
    std::swap(p.thisCollider, p.otherCollider);
  }
  return out;
}

bool isDynamic(const ColliderSlot& s) {
  return s.body && s.body->inWorld && !s.body->rb->isKinematic();
}

}  // namespace

void WorldImpl::gatherContacts() {
  std::vector<PairKey> overlaps;
  std::map<PairKey, CollisionContact> touching;
  int n = _dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
    const ObjectTag* t0 = tagOf(m->getBody0());
    const ObjectTag* t1 = tagOf(m->getBody1());
    if (!t0 || !t1) continue;
    bool trigger = t0->isTrigger || t1->isTrigger;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderSlot* c0 = resolve(m->getBody0(), pt.m_index0);
      ColliderSlot* c1 = resolve(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (trigger) {
        if (pt.getDistance() >= 0) continue;
        // Two triggers overlapping make one overlap, owned by the older one.
        bool zeroIsTrigger = t0->isTrigger && (!t1->isTrigger || c0->serial < c1->serial);
        overlaps.emplace_back(zeroIsTrigger ? PairKey{c0->serial, c1->serial}
                                            : PairKey{c1->serial, c0->serial});
        continue;
      }
      if (pt.getDistance() > kContactOffset) continue;
      if (!isDynamic(*c0) && !isDynamic(*c1)) continue;
      bool zeroFirst = c0->serial < c1->serial;
      ColliderSlot* a = zeroFirst ? c0 : c1;
      ColliderSlot* b = zeroFirst ? c1 : c0;
      PairKey key{a->serial, b->serial};
      auto [it, fresh] = touching.try_emplace(key);
      CollisionContact& cc = it->second;
      if (fresh) {
        cc.a = a->collider;
        cc.b = b->collider;
        cc.serialA = a->serial;
        cc.serialB = b->serial;
        cc.velocityA = a->body ? a->body->preStepVelocity : Vector3(0);
        cc.velocityB = b->body ? b->body->preStepVelocity : Vector3(0);
      }
      ContactPoint cp;
      cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from body 1 towards body 0; ours from the other towards a.
      Vector3 normal = toVec(pt.m_normalWorldOnB);
      cp.normal = zeroFirst ? normal : -normal;
      cp.separation = pt.getDistance();
      cp.thisCollider = a->collider;
      cp.otherCollider = b->collider;
      cc.points.push_back(cp);
    }
  }
  std::sort(overlaps.begin(), overlaps.end());
  overlaps.erase(std::unique(overlaps.begin(), overlaps.end()), overlaps.end());

  // Overlaps per (trigger, other object): two colliders of one object make one overlap,
  // represented by the older collider.
  std::map<TriggerKey, TriggerContact> now;
  for (const PairKey& k : overlaps) {
    ColliderSlot* t = _colliders.count(k.first) ? _colliders[k.first].get() : nullptr;
    ColliderSlot* o = _colliders.count(k.second) ? _colliders[k.second].get() : nullptr;
    if (!t || !o) continue;
    TriggerKey key{k.first, &o->collider->gameObject()};
    if (now.count(key)) continue;  // overlaps are sorted: the first is the oldest collider
    now.emplace(key, TriggerContact{t->collider, o->collider, k.first, k.second});
  }

  struct TriggerEvent {
    Phase phase;
    TriggerContact contact;
  };
  std::vector<TriggerEvent> events;
  for (auto& [key, c] : now) {
    auto old = _triggerContacts.find(key);
    events.push_back({old == _triggerContacts.end() ? Phase::Enter : Phase::Stay, c});
  }
  for (auto& [key, c] : _triggerContacts) {
    if (!now.count(key)) events.push_back({Phase::Exit, c});
  }
  std::stable_sort(events.begin(), events.end(), [](const TriggerEvent& x, const TriggerEvent& y) {
    return std::tie(x.contact.triggerSerial, x.contact.otherSerial) <
           std::tie(y.contact.triggerSerial, y.contact.otherSerial);
  });

  struct CollisionEvent {
    bool enter;
    CollisionContact contact;
  };
  std::vector<CollisionEvent> collisions;
  for (auto& [key, c] : touching) {
    std::sort(c.points.begin(), c.points.end(), [](const ContactPoint& x, const ContactPoint& y) {
      return x.separation < y.separation;
    });
    if (!_collisionContacts.count(key)) collisions.push_back({true, c});
  }
  for (auto& [key, c] : _collisionContacts) {
    if (!touching.count(key)) collisions.push_back({false, c});
  }

  _overlaps = std::move(overlaps);
  _triggerContacts = std::move(now);
  _collisionContacts = std::move(touching);

  // Messages last, from copies: a handler may switch colliders off or destroy objects,
  // which changes the maps above (and sends its own exits).
  for (auto& e : events) {
    if (e.phase == Phase::Stay && !sendTriggerStay) continue;
    if (e.phase != Phase::Exit) {
      auto it = _triggerContacts.find(
          {e.contact.triggerSerial, e.contact.other ? &e.contact.other->gameObject() : nullptr});
      if (it == _triggerContacts.end()) continue;  // ended by an earlier handler
    }
    sendTrigger(e.phase, e.contact.trigger, e.contact.other);
    sendTrigger(e.phase, e.contact.other, e.contact.trigger);
  }
  for (auto& e : collisions) {
    if (e.enter && !_collisionContacts.count({e.contact.serialA, e.contact.serialB})) continue;
    CollisionContact& c = e.contact;
    Collision forA = makeCollision(c.b.get(), c.velocityB - c.velocityA,
                                   e.enter ? c.points : std::vector<ContactPoint>{});
    sendCollision(e.enter, c.a, forA);
    Collision forB = makeCollision(c.a.get(), c.velocityA - c.velocityB,
                                   e.enter ? flipped(c.points) : std::vector<ContactPoint>{});
    sendCollision(e.enter, c.b, forB);
  }
}

void WorldImpl::forgetCollider(ColliderSlot& s) {
  uint64_t serial = s.serial;
  Collider& gone = *s.collider;
  const GameObject* goneObject = &gone.gameObject();
  _overlaps.erase(
      std::remove_if(_overlaps.begin(), _overlaps.end(),
                     [&](const PairKey& k) { return k.first == serial || k.second == serial; }),
      _overlaps.end());
  struct Pending {
    Ref<Collider> receiver;
    Ref<Collider> argument;
  };
  std::vector<Pending> exits;
  for (auto it = _triggerContacts.begin(); it != _triggerContacts.end();) {
    TriggerContact& c = it->second;
    if (c.triggerSerial == serial) {
      exits.push_back({c.other, c.trigger});
      it = _triggerContacts.erase(it);
      continue;
    }
    if (it->first.second == goneObject && c.otherSerial == serial) {
      // Another collider of the same object may still be inside: it takes over.
      auto next = std::find_if(_overlaps.begin(), _overlaps.end(), [&](const PairKey& k) {
        if (k.first != c.triggerSerial) return false;
        auto o = _colliders.find(k.second);
        return o != _colliders.end() && k.second != serial &&
               &o->second->collider->gameObject() == goneObject;
      });
      if (next != _overlaps.end()) {
        c.otherSerial = next->second;
        c.other = _colliders[next->second]->collider;
        ++it;
        continue;
      }
      exits.push_back({c.trigger, c.other});
      it = _triggerContacts.erase(it);
      continue;
    }
    ++it;
  }
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> collisionExits;  // receiver, other
  for (auto it = _collisionContacts.begin(); it != _collisionContacts.end();) {
    if (it->first.first == serial || it->first.second == serial) {
      bool aGone = it->first.first == serial;
      collisionExits.emplace_back(aGone ? it->second.b : it->second.a,
                                  aGone ? it->second.a : it->second.b);
      it = _collisionContacts.erase(it);
    } else {
      ++it;
    }
  }
  // Only the other side hears it: the collider that went is off (or on its way out).
  for (auto& e : exits) sendTrigger(Phase::Exit, e.receiver, e.argument);
  for (auto& [receiver, other] : collisionExits) {
    Collision c = makeCollision(other.get(), Vector3(0), {});
    sendCollision(false, receiver, c);
  }
}

}  // namespace engine::detail
