// SPDX-License-Identifier: MIT
// Contacts and triggers: Bullet's manifolds turned into enter, stay and exit messages.
#include "engine/physics/world_impl.hpp"

#include <algorithm>
#include <deque>
#include <tuple>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/kept_list.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

namespace {

// Solid contacts closer than this count as touching (a body resting on the ground hovers
// within it), so a resting body does not flicker between enter and exit.
constexpr float kContactOffset = 0.01f;

// The receivers of a message are listed before any is called (a handler may add or remove
// components). The lists are kept, one per depth: a handler may set off messages of its own
// (switching a collider off sends its exits) while an outer list is being walked.
std::vector<Ref<Component>>& receiverList(int depth) {
  static std::deque<std::vector<Ref<Component>>> lists;
  while (static_cast<int>(lists.size()) <= depth) lists.emplace_back();
  return lists[static_cast<size_t>(depth)];
}
int gSendDepth = 0;

template <class Fn>
void sendTo(GameObject* o, Fn&& fn) {
  if (!o) return;
  std::vector<Ref<Component>>& targets = receiverList(gSendDepth);
  targets.clear();
  for (const auto& c : o->components()) targets.emplace_back(c.get());
  struct Depth {
    Depth() { ++gSendDepth; }
    ~Depth() { --gSendDepth; }
  } depth;
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (c && c->isActiveAndEnabled()) fn(*c);
  }
  targets.clear();
}

// The objects that hear about a collider's contacts: its own, and its body's when the
// collider sits on a child of the body.
struct Listeners {
  Ref<GameObject> objects[2];
  int count = 0;
  const Ref<GameObject>* begin() const { return objects; }
  const Ref<GameObject>* end() const { return objects + count; }
};

Listeners listeners(Collider& c) {
  Listeners out;
  out.objects[out.count++] = Ref<GameObject>(&c.gameObject());
  if (Rigidbody* rb = c.attachedRigidbody()) {
    if (&rb->gameObject() != &c.gameObject())
      out.objects[out.count++] = Ref<GameObject>(&rb->gameObject());
  }
  return out;
}

using Phase = ContactPhase;

void sendTrigger(Phase phase, const Ref<Collider>& receiverSide, const Ref<Collider>& argument) {
  if (!receiverSide || !argument) return;
  for (const auto& o : listeners(*receiverSide)) {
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
  for (const auto& o : listeners(*receiverSide)) {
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

// A message of `count` points into `c`, keeping its storage; `flip` sees them from the
// other side.
void fillCollision(Collision& c, Collider* other, const Vector3& relativeVelocity,
                   const ContactPoint* points, size_t count, bool flip) {
  c._collider = other;
  c._rigidbody = other ? other->attachedRigidbody() : nullptr;
  c._relativeVelocity = relativeVelocity;
  c._contacts.assign(points, points + count);
  if (!flip) return;
  for (auto& p : c._contacts) {
    p.normal = -p.normal;
    std::swap(p.thisCollider, p.otherCollider);
  }
}

bool isDynamic(const ColliderSlot& s) {
  return s.body && s.body->inWorld && !s.body->rb->isKinematic();
}

}  // namespace

WorldImpl::TriggerContact* WorldImpl::findTrigger(const TriggerKey& key) {
  auto it =
      std::lower_bound(_triggerContacts.begin(), _triggerContacts.end(), key,
                       [](const auto& entry, const TriggerKey& k) { return entry.first < k; });
  return it != _triggerContacts.end() && it->first == key ? &it->second : nullptr;
}

bool WorldImpl::touching(const PairKey& key) const {
  auto it =
      std::lower_bound(_collisionContacts.begin(), _collisionContacts.end(), key,
                       [](const CollisionContact& c, const PairKey& k) { return c.key() < k; });
  return it != _collisionContacts.end() && it->key() == key;
}

void WorldImpl::gatherContacts() {
  // This step's lists are built in the spare ones and then take the place of the last
  // step's; every list keeps its storage from step to step.
  std::vector<PairKey>& overlaps = _spareOverlaps;
  overlaps.clear();
  _rawPoints.clear();
  uint32_t order = 0;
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
      ContactPoint cp;
      cp.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from body 1 towards body 0; ours from the other towards a.
      Vector3 normal = toVec(pt.m_normalWorldOnB);
      cp.normal = zeroFirst ? normal : -normal;
      cp.separation = pt.getDistance();
      cp.thisCollider = a->collider;
      cp.otherCollider = b->collider;
      _rawPoints.push_back({PairKey{a->serial, b->serial}, order++, a, b, cp});
    }
  }
  std::sort(overlaps.begin(), overlaps.end());
  overlaps.erase(std::unique(overlaps.begin(), overlaps.end()), overlaps.end());

  // The points grouped by pair, the deepest first (in the manifolds' order at equal depth).
  std::sort(_rawPoints.begin(), _rawPoints.end(), [](const RawPoint& x, const RawPoint& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.point.separation != y.point.separation) return x.point.separation < y.point.separation;
    return x.order < y.order;
  });
  std::vector<CollisionContact>& touchingNow = _spareCollisions;
  std::vector<ContactPoint>& points = _sparePoints;
  touchingNow.clear();
  points.clear();
  for (size_t i = 0; i < _rawPoints.size();) {
    const RawPoint& first = _rawPoints[i];
    CollisionContact cc;
    cc.a = first.a->collider;
    cc.b = first.b->collider;
    cc.serialA = first.a->serial;
    cc.serialB = first.b->serial;
    cc.velocityA = first.a->body ? first.a->body->preStepVelocity : Vector3(0);
    cc.velocityB = first.b->body ? first.b->body->preStepVelocity : Vector3(0);
    cc.firstPoint = static_cast<uint32_t>(points.size());
    size_t j = i;
    for (; j < _rawPoints.size() && _rawPoints[j].key == first.key; ++j) {
      points.push_back(_rawPoints[j].point);
    }
    cc.pointCount = static_cast<uint32_t>(j - i);
    touchingNow.push_back(std::move(cc));
    i = j;
  }

  // Overlaps per (trigger, other object): two colliders of one object make one overlap,
  // represented by the older collider.
  std::vector<std::pair<TriggerKey, TriggerContact>>& now = _spareTriggers;
  now.clear();
  for (const PairKey& k : overlaps) {
    auto t = _colliders.find(k.first);
    auto o = _colliders.find(k.second);
    if (t == _colliders.end() || o == _colliders.end() || !t->second || !o->second) continue;
    now.emplace_back(TriggerKey{k.first, &o->second->collider->gameObject()},
                     TriggerContact{t->second->collider, o->second->collider, k.first, k.second});
  }
  std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return x.second.otherSerial < y.second.otherSerial;
  });
  now.erase(std::unique(now.begin(), now.end(),
                        [](const auto& x, const auto& y) { return x.first == y.first; }),
            now.end());

  // The messages' lists are taken out of the world while they are sent, so that a handler
  // that sets off contacts of its own cannot change them under the walk.
  std::vector<TriggerEvent> events;
  events.swap(_triggerEvents);
  events.clear();
  auto inNow = [&](const TriggerKey& key) {
    return std::binary_search(now.begin(), now.end(),
                              std::pair<TriggerKey, TriggerContact>{key, {}},
                              [](const auto& x, const auto& y) { return x.first < y.first; });
  };
  for (auto& [key, c] : now) {
    events.push_back({findTrigger(key) ? Phase::Stay : Phase::Enter, c});
  }
  for (auto& [key, c] : _triggerContacts) {
    if (!inNow(key)) events.push_back({Phase::Exit, c});
  }
  std::sort(events.begin(), events.end(), [](const TriggerEvent& x, const TriggerEvent& y) {
    return std::make_tuple(x.contact.triggerSerial, x.contact.otherSerial, x.phase == Phase::Exit) <
           std::make_tuple(y.contact.triggerSerial, y.contact.otherSerial, y.phase == Phase::Exit);
  });

  std::vector<CollisionEvent> collisions;
  collisions.swap(_collisionEvents);
  collisions.clear();
  for (const CollisionContact& c : touchingNow) {
    if (!touching(c.key())) collisions.push_back({true, c});
  }
  for (const CollisionContact& c : _collisionContacts) {
    bool still = std::binary_search(
        touchingNow.begin(), touchingNow.end(), c,
        [](const CollisionContact& x, const CollisionContact& y) { return x.key() < y.key(); });
    if (!still) collisions.push_back({false, c});
  }

  std::swap(_overlaps, _spareOverlaps);
  std::swap(_triggerContacts, _spareTriggers);
  std::swap(_collisionContacts, _spareCollisions);
  std::swap(_contactPoints, _sparePoints);
  _spareTriggers.clear();
  _spareCollisions.clear();

  // Messages last, from copies: a handler may switch colliders off or destroy objects,
  // which changes the lists above (and sends its own exits).
  for (auto& e : events) {
    if (e.phase == Phase::Stay && !sendTriggerStay) continue;
    if (e.phase != Phase::Exit) {
      const TriggerKey key{e.contact.triggerSerial,
                           e.contact.other ? &e.contact.other->gameObject() : nullptr};
      if (!findTrigger(key)) continue;  // ended by an earlier handler
    }
    sendTrigger(e.phase, e.contact.trigger, e.contact.other);
    sendTrigger(e.phase, e.contact.other, e.contact.trigger);
  }
  // Each side's message is filled into a kept Collision, so that its points need no new
  // storage once the largest contact has been seen.
  for (auto& e : collisions) {
    CollisionContact& c = e.contact;
    if (e.enter && !touching(c.key())) continue;
    const ContactPoint* from = e.enter ? _contactPoints.data() + c.firstPoint : nullptr;
    const size_t count = e.enter ? c.pointCount : 0;
    fillCollision(_messageForA, c.b.get(), c.velocityB - c.velocityA, from, count, false);
    sendCollision(e.enter, c.a, _messageForA);
    fillCollision(_messageForB, c.a.get(), c.velocityA - c.velocityB, from, count, true);
    sendCollision(e.enter, c.b, _messageForB);
  }
  fillCollision(_messageForA, nullptr, Vector3(0), nullptr, 0, false);
  fillCollision(_messageForB, nullptr, Vector3(0), nullptr, 0, false);
  events.clear();
  _triggerEvents.swap(events);
  collisions.clear();
  _collisionEvents.swap(collisions);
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
  KeptList<Pending> keptExits;
  std::vector<Pending>& exits = *keptExits;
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
  KeptList<std::pair<Ref<Collider>, Ref<Collider>>> keptCollisionExits;  // receiver, other
  auto& collisionExits = *keptCollisionExits;
  for (auto it = _collisionContacts.begin(); it != _collisionContacts.end();) {
    if (it->serialA == serial || it->serialB == serial) {
      bool aGone = it->serialA == serial;
      collisionExits.emplace_back(aGone ? it->b : it->a, aGone ? it->a : it->b);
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
