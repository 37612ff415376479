// SPDX-License-Identifier: MIT
// The world itself: set-up, the Bullet-wide callbacks, bringing Bullet up to date, the step.
#include "engine/physics/world_impl.hpp"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

// [SECTION] Bullet-wide callbacks

namespace {

const PhysicsMaterial* materialOf(const btCollisionObjectWrapper* w, int index) {
  ColliderSlot* s = WorldImpl::resolve(w->getCollisionObject(), index);
  return s ? &s->collider->material() : nullptr;
}

// Averages the two colliders' materials (a compound's child has its own), and takes the
// bumps off the road's internal edges.
bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                  const btCollisionObjectWrapper* w1, int partId1, int index1) {
  // The edge fix expects the mesh as the contact's second body, which is how Bullet orders
  // convex-against-mesh pairs.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  }
  const PhysicsMaterial* m0 = materialOf(w0, index0);
  const PhysicsMaterial* m1 = materialOf(w1, index1);
  PhysicsMaterial d;
  if (!m0) m0 = &d;
  if (!m1) m1 = &d;
  cp.m_combinedFriction = 0.5f * (m0->friction + m1->friction);
  cp.m_combinedRestitution = 0.5f * (m0->bounciness + m1->bounciness);
  return true;
}

class LayerFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
      return false;
    }
    const ObjectTag* a = tagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = tagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;  // query objects (overlap tests)
    // Static geometry never meets static geometry, and a body never meets its own triggers.
    if (a->isStatic && b->isStatic) return false;
    if (a->body && a->body == b->body) return false;
    return true;
  }
};

}  // namespace

ColliderSlot* WorldImpl::resolve(const btCollisionObject* o, int index) {
  const ObjectTag* t = tagOf(o);
  if (!t) return nullptr;
  if (t->collider) return t->collider;
  if (!t->body || t->body->solids.empty()) return nullptr;
  const auto& solids = t->body->solids;
  if (index >= 0 && static_cast<size_t>(index) < solids.size()) return solids[index];
  return solids.front();
}

// [SECTION] world set-up

WorldImpl::WorldImpl()
    : _dispatcher(&_config),
      _world(&_dispatcher, &_broadphase, &_solver, &_config),
      _filter(std::make_unique<LayerFilter>()) {
  _world.setGravity(bt(_gravity));
  _world.getPairCache()->setOverlapFilterCallback(_filter.get());
  // Static objects sleep and are moved by hand (updateSingleAabb); do not recompute the
  // boxes of hundreds of them every step.
  _world.setForceUpdateAllAabbs(false);
  gContactAddedCallback = contactAdded;
  _layerRevision = PhysicsLayers::revision();
  reserveContactLists();
}

void WorldImpl::reserveContactLists() {
  // The lists reach their size in a level's busiest moment (a stack of hoops thrown off,
  // dancers struck by a shower of them): room for more than that from the start, so that
  // the moment itself allocates nothing. About 0.3 MB a world.
  constexpr size_t kPairs = 512;
  constexpr size_t kPoints = 4 * kPairs;
  for (auto* v : {&_overlaps, &_spareOverlaps}) v->reserve(kPairs);
  for (auto* v : {&_triggerContacts, &_spareTriggers}) v->reserve(kPairs);
  for (auto* v : {&_collisionContacts, &_spareCollisions}) v->reserve(kPairs);
  for (auto* v : {&_contactPoints, &_sparePoints}) v->reserve(kPoints);
  _rawPoints.reserve(kPoints);
  _triggerEvents.reserve(kPairs);
  _collisionEvents.reserve(kPairs);
}

WorldImpl::~WorldImpl() {
  for (auto& j : _joints) {
    removeConstraint(*j);
    if (j->joint) j->joint->_slot = nullptr;
  }
  for (auto& [serial, b] : _bodies) {
    removeBodyFromWorld(*b);
    b->rb->_slot = nullptr;
  }
  for (auto& [serial, s] : _colliders) {
    removeOwnObject(*s);
    s->collider->_slot = nullptr;
  }
  if (gContactAddedCallback == contactAdded) gContactAddedCallback = nullptr;
}

void WorldImpl::setGravity(const Vector3& g) {
  _gravity = g;
  _world.setGravity(bt(g));
  for (auto& [serial, b] : _bodies) applyBodySettings(*b);
}

void WorldImpl::refreshObject(GameObject& o) {
  // Walked without making lists: objects move between parents all through a level.
  o.anyComponentInChildren<Collider>(
      [](Collider& c) {
        if (ColliderSlot* s = c._slot) {
          s->objectDirty = true;
          if (s->body) s->body->shapeDirty = true;
        }
        return false;
      },
      true);
  o.anyComponentInChildren<Rigidbody>(
      [](Rigidbody& rb) {
        if (rb._slot) rb._slot->shapeDirty = true;
        return false;
      },
      true);
  _membershipDirty = true;
  _anyDirty = true;
  sync();
}

void WorldImpl::refreshAll() {
  for (auto& [serial, s] : _colliders) s->objectDirty = true;
  for (auto& [serial, b] : _bodies) b->shapeDirty = true;
  _membershipDirty = true;
  _anyDirty = true;
  sync();
}

// [SECTION] bringing Bullet up to date

void WorldImpl::sync() {
  if (PhysicsLayers::revision() != _layerRevision) {
    _layerRevision = PhysicsLayers::revision();
    for (auto& [serial, s] : _colliders) s->objectDirty = true;
    for (auto& [serial, b] : _bodies) b->shapeDirty = true;
    _anyDirty = true;
  }
  if (!_anyDirty && !_membershipDirty) {
    // Joints whose connected body went away still need a look.
    for (auto& j : _joints) {
      if (j->b && (!j->joint->_connectedBody || j->joint->_connectedBody->_slot != j->b)) {
        j->dirty = true;
        _anyDirty = true;
      }
    }
    if (!_anyDirty) return;
  }
  _anyDirty = false;
  if (_membershipDirty) resolveMembership();

  for (auto& [serial, s] : _colliders) {
    if (s->shapeDirty) {
      // The compound holds the old shape: take the body out before it is freed.
      if (s->body && s->body->inWorld) removeBodyFromWorld(*s->body);
      removeOwnObject(*s);
      buildShape(*s);
      s->objectDirty = true;
      if (s->body) s->body->shapeDirty = true;
    }
  }
  for (auto& [serial, b] : _bodies) {
    if (b->shapeDirty) rebuildBody(*b);
  }
  for (auto& [serial, s] : _colliders) {
    if (s->objectDirty) {
      if (s->body && !s->collider->isTrigger() && !s->isMesh) {
        s->objectDirty = false;  // lives in the body's compound
        continue;
      }
      placeOwnObject(*s);
    }
  }
  for (auto& j : _joints) {
    if (j->b && (!j->joint->_connectedBody || j->joint->_connectedBody->_slot != j->b)) {
      j->dirty = true;
    }
    if (j->dirty) buildJoint(*j);
  }
}

// [SECTION] the step

void WorldImpl::wakeAround(const btVector3& min, const btVector3& max) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      const ObjectTag* t = tagOf(o);
      if (t && t->body && !t->collider) o->activate(true);
      return true;
    }
  } waker;
  _broadphase.aabbTest(min, max, waker);
}

void WorldImpl::detectTransformChanges(float dt) {
  // Static colliders moved by scripts or tweens: the world follows them.
  for (auto& [serial, sp] : _colliders) {
    ColliderSlot& s = *sp;
    if (!s.inWorld || s.body) continue;
    const Matrix4& m = s.collider->transform().localToWorldMatrix();
    if (m == s.syncedMatrix) continue;
    if (s.collider->transform().lossyScale() != s.builtScale) {
      s.shapeDirty = true;
      _anyDirty = true;
      continue;
    }
    btVector3 lo0, hi0, lo1, hi1;
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo0, hi0);
    s.object->setWorldTransform(colliderWorldPose(s));
    s.syncedMatrix = m;
    _world.updateSingleAabb(s.object.get());
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo1, hi1);
    lo0.setMin(lo1);
    hi0.setMax(hi1);
    wakeAround(lo0, hi0);
  }
  for (auto& [serial, bp] : _bodies) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    Transform& t = rb.transform();
    // Colliders on children that moved relative to the body, or a rescaled body.
    for (ColliderSlot* s : b.solids) {
      const Transform& ct = s->collider->transform();
      if (ct.lossyScale() != s->builtScale) {
        s->shapeDirty = true;
        _anyDirty = true;
      } else if (&ct != &t && ct.localToWorldMatrix() != s->syncedMatrix) {
        btTransform rel = localToBody(*s, b);
        if (!(rel == s->localToBody)) {
          s->localToBody = rel;
          b.compound->updateChildTransform(s->childIndex, rel, true);
        }
        s->syncedMatrix = ct.localToWorldMatrix();
      }
    }
    for (ColliderSlot* s : b.triggers) {
      const Transform& ct = s->collider->transform();
      if (ct.lossyScale() != s->builtScale) {
        s->shapeDirty = true;
        _anyDirty = true;
      } else if (&ct != &t && ct.localToWorldMatrix() != s->syncedMatrix) {
        s->localToBody = localToBody(*s, b);
        s->syncedMatrix = ct.localToWorldMatrix();
      }
    }
    b.writeBack = false;
    if (rb.isKinematic()) {
      // Kinematic: the transform (or movePosition) leads; Bullet derives the velocity that
      // pushes dynamic bodies from the pose change.
      btTransform pose = body.getWorldTransform();
      if (rb._movePosition || rb._moveRotation) {
        if (rb._movePosition) pose.setOrigin(bt(*rb._movePosition));
        if (rb._moveRotation) pose.setRotation(bt(*rb._moveRotation));
        b.writeBack = true;
      } else {
        pose = bodyPose(b);
      }
      body.setWorldTransform(pose);
    } else {
      bool moved =
          b.written && (t.position() != b.writtenPosition || t.rotation() != b.writtenRotation);
      if (moved || !b.written || rb._movePosition || rb._moveRotation) {
        btTransform pose = bodyPose(b);
        if (rb._movePosition) pose.setOrigin(bt(*rb._movePosition));
        if (rb._moveRotation) pose.setRotation(bt(*rb._moveRotation));
        if (moved || rb._movePosition || rb._moveRotation) {
          body.setWorldTransform(pose);
          body.setInterpolationWorldTransform(pose);
          body.activate(true);
          b.writeBack = rb._movePosition || rb._moveRotation;
        }
      }
      if (rb.drag() > 0) {
        body.setLinearVelocity(body.getLinearVelocity() *
                               std::clamp(1.0f - rb.drag() * dt, 0.0f, 1.0f));
      }
      if (rb.angularDrag() > 0) {
        body.setAngularVelocity(body.getAngularVelocity() *
                                std::clamp(1.0f - rb.angularDrag() * dt, 0.0f, 1.0f));
      }
    }
    rb._movePosition.reset();
    rb._moveRotation.reset();
    b.preStepVelocity = toVec(body.getLinearVelocity());
    for (ColliderSlot* s : b.triggers) {
      if (s->inWorld) s->object->setWorldTransform(body.getWorldTransform() * s->localToBody);
    }
  }
}

void WorldImpl::afterStep() {
  for (auto& [serial, bp] : _bodies) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool write = rb.isKinematic() ? b.writeBack : (body.isActive() || !b.written || b.writeBack);
    if (!rb.isKinematic()) {
      btVector3 w = body.getAngularVelocity();
      float max = rb.maxAngularVelocity();
      if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
    }
    if (write) {
      const btTransform& pose = body.getWorldTransform();
      Transform& t = rb.transform();
      // Where the transform stood as the step began: the last written pose, or where the
      // game moved the body before the step.
      b.stepFromPosition = b.written ? t.position() : toVec(pose.getOrigin());
      b.stepFromRotation = b.written ? t.rotation() : toQuat(pose.getRotation());
      t.setPositionAndRotation(toVec(pose.getOrigin()), toQuat(pose.getRotation()));
      // Read back: a parent's matrix may round, and only a script's move should count.
      b.writtenPosition = t.position();
      b.writtenRotation = t.rotation();
      b.written = true;
    } else {
      // Asleep or held: it stands where it was written.
      b.stepFromPosition = b.writtenPosition;
      b.stepFromRotation = b.writtenRotation;
    }
    for (ColliderSlot* s : b.triggers) {
      if (s->inWorld) s->object->setWorldTransform(body.getWorldTransform() * s->localToBody);
    }
  }
}

void WorldImpl::step(float dt) {
  sync();
  detectTransformChanges(dt);
  if (_anyDirty) sync();  // rescaled shapes
  driveJoints(dt);
  // One internal tick of exactly dt: maxSubSteps 0 means "step by the given time". Timed
  // on its own: Bullet's step is the yardstick the game's frame is measured against.
  const auto t0 = std::chrono::steady_clock::now();
  _world.stepSimulation(dt, 0, dt);
  _bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ++_steps;
  afterStep();
  gatherContacts();
}

// [SECTION] drawing between steps

void WorldImpl::applyDrawnPoses(float fraction) {
  restorePhysicsPoses();
  for (auto& [serial, bp] : _bodies) {
    BodySlot& b = *bp;
    if (!b.inWorld || !b.written) continue;
    Rigidbody& rb = *b.rb;
    const RigidbodyInterpolation mode = rb.interpolation();
    if (rb.isKinematic() || mode == RigidbodyInterpolation::None) continue;
    Transform& t = rb.transform();
    // Moved by the game since its step (a teleport, a hoop taken up): drawn where it is.
    if (t.position() != b.writtenPosition || t.rotation() != b.writtenRotation) continue;
    if (b.stepFromPosition == b.writtenPosition && b.stepFromRotation == b.writtenRotation)
      continue;
    const float k = mode == RigidbodyInterpolation::Extrapolate ? 1.0f + fraction : fraction;
    _drawnPoses.push_back({Ref<Transform>(&t), t.localPosition(), t.localRotation()});
    t.setPositionAndRotation(glm::mix(b.stepFromPosition, b.writtenPosition, k),
                             glm::normalize(glm::slerp(b.stepFromRotation, b.writtenRotation, k)));
  }
}

void WorldImpl::restorePhysicsPoses() {
  // Latest first: a body moved under another moved body gets its own local pose back last.
  for (auto it = _drawnPoses.rbegin(); it != _drawnPoses.rend(); ++it) {
    if (Transform* t = it->transform.get())
      t->restoreLocalPositionAndRotation(it->localPosition, it->localRotation);
  }
  _drawnPoses.clear();
}

// [SECTION] statistics

PhysicsWorldStats WorldImpl::stats() const {
  PhysicsWorldStats st;
  st.bodies = _bodies.size();
  for (auto& [serial, s] : _colliders) {
    if (s->collider->isTrigger())
      ++st.triggers;
    else if (!s->body)
      ++st.staticColliders;
  }
  st.joints = 0;
  for (auto& j : _joints) st.joints += j->constraint ? 1 : 0;
  st.triggerOverlaps = _triggerContacts.size();
  st.collisionContacts = _collisionContacts.size();
  st.steps = _steps;
  st.bulletSeconds = _bulletSeconds;
  st.bulletAllocations = bulletHeapAllocations();
  return st;
}

}  // namespace engine::detail
