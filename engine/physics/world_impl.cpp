// SPDX-License-Identifier: MIT
#include "engine/physics/world_impl.hpp"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/game_object.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

// [SECTION] conversions and Bullet-wide callbacks

namespace {

// Solid contacts closer than this count as touching (a body resting on the ground hovers
// within it), so a resting body does not flicker between enter and exit.
constexpr float kContactOffset = 0.01f;
// Rays longer than this are cut to it: Bullet needs an end point.
constexpr float kMaxRayLength = 100000.0f;

btVector3 bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion toQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

const ObjectTag* tagOf(const btCollisionObject* o) {
  return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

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

float frozenBit(int bits, int bit) { return (bits & bit) ? 0.0f : 1.0f; }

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

// [SECTION] registration

ColliderSlot* WorldImpl::slotOf(Collider& c) const { return c._slot; }

void WorldImpl::addCollider(Collider& c) {
  if (c._slot) return;
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &c;
  slot->serial = c.serial();
  slot->isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  c._slot = slot.get();
  _colliders.emplace(slot->serial, std::move(slot));
  _membershipDirty = true;
  _anyDirty = true;
}

void WorldImpl::removeCollider(Collider& c) {
  ColliderSlot* s = c._slot;
  if (!s) return;
  removeOwnObject(*s);
  if (BodySlot* b = s->body) {
    auto drop = [&](std::vector<ColliderSlot*>& v) {
      v.erase(std::remove(v.begin(), v.end(), s), v.end());
    };
    bool wasSolid = std::find(b->solids.begin(), b->solids.end(), s) != b->solids.end();
    drop(b->solids);
    drop(b->triggers);
    s->body = nullptr;
    // The compound points at this collider's shape: rebuild it before the shape goes.
    if (wasSolid) rebuildBody(*b);
  }
  c._slot = nullptr;
  auto owned = std::move(_colliders[s->serial]);
  _colliders.erase(s->serial);
  forgetCollider(*owned);
}

void WorldImpl::colliderShapeChanged(Collider& c) {
  if (ColliderSlot* s = c._slot) {
    s->shapeDirty = true;
    _anyDirty = true;
  }
}

void WorldImpl::colliderTriggerChanged(Collider& c) {
  if (ColliderSlot* s = c._slot) {
    s->objectDirty = true;
    if (s->body) s->body->shapeDirty = true;
    _anyDirty = true;
  }
}

void WorldImpl::addBody(Rigidbody& rb) {
  if (rb._slot) return;
  auto slot = std::make_unique<BodySlot>();
  slot->rb = &rb;
  slot->serial = rb._serial;
  slot->tag.body = slot.get();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &_emptyShape);
  slot->body = std::make_unique<btRigidBody>(info);
  slot->body->setUserPointer(&slot->tag);
  btTransform pose;
  pose.setOrigin(bt(rb.transform().position()));
  pose.setRotation(bt(rb.transform().rotation()));
  slot->body->setWorldTransform(pose);
  slot->body->setInterpolationWorldTransform(pose);
  slot->body->setLinearVelocity(bt(rb._pendingVelocity));
  slot->body->setAngularVelocity(bt(rb._pendingAngularVelocity));
  rb._slot = slot.get();
  _bodies.emplace(slot->serial, std::move(slot));
  _membershipDirty = true;
  _anyDirty = true;
  for (auto& j : _joints) j->dirty = true;
}

void WorldImpl::removeBody(Rigidbody& rb) {
  BodySlot* b = rb._slot;
  if (!b) return;
  removeBodyFromWorld(*b);
  // Keep what a script may read after the body comes back.
  rb._pendingVelocity = toVec(b->body->getLinearVelocity());
  rb._pendingAngularVelocity = toVec(b->body->getAngularVelocity());
  for (ColliderSlot* s : b->solids) s->body = nullptr, s->objectDirty = true;
  for (ColliderSlot* s : b->triggers) {
    removeOwnObject(*s);
    s->body = nullptr;
    s->objectDirty = true;
  }
  rb._slot = nullptr;
  _bodies.erase(b->serial);
  _membershipDirty = true;
  _anyDirty = true;
}

void WorldImpl::bodySettingsChanged(Rigidbody& rb) {
  if (BodySlot* b = rb._slot) {
    if (b->inWorld) applyBodySettings(*b);
  }
}

void WorldImpl::addJoint(HingeJoint& j) {
  if (j._slot) return;
  auto slot = std::make_unique<JointSlot>();
  slot->joint = &j;
  j._slot = slot.get();
  _joints.push_back(std::move(slot));
  _anyDirty = true;
}

void WorldImpl::removeJoint(HingeJoint& j) {
  JointSlot* s = j._slot;
  if (!s) return;
  removeConstraint(*s);
  j._slot = nullptr;
  _joints.erase(
      std::remove_if(_joints.begin(), _joints.end(), [&](const auto& p) { return p.get() == s; }),
      _joints.end());
}

void WorldImpl::jointChanged(HingeJoint& j) {
  if (JointSlot* s = j._slot) {
    s->dirty = true;
    _anyDirty = true;
  }
}

void WorldImpl::refreshObject(GameObject& o) {
  for (Collider* c : o.getComponentsInChildren<Collider>(true)) {
    if (ColliderSlot* s = c->_slot) {
      s->objectDirty = true;
      if (s->body) s->body->shapeDirty = true;
    }
  }
  for (Rigidbody* rb : o.getComponentsInChildren<Rigidbody>(true)) {
    if (rb->_slot) rb->_slot->shapeDirty = true;
  }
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

BodySlot* WorldImpl::ownerOf(Collider& c) const {
  for (GameObject* o = &c.gameObject(); o; o = o->parent()) {
    for (const auto& comp : o->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->_slot) return rb->_slot;
    }
  }
  return nullptr;
}

void WorldImpl::resolveMembership() {
  _membershipDirty = false;
  for (auto& [serial, s] : _colliders) {
    BodySlot* owner = ownerOf(*s->collider);
    if (owner == s->body) continue;
    removeOwnObject(*s);
    if (BodySlot* old = s->body) {
      auto drop = [&](std::vector<ColliderSlot*>& v) {
        v.erase(std::remove(v.begin(), v.end(), s.get()), v.end());
      };
      drop(old->solids);
      drop(old->triggers);
      old->shapeDirty = true;
    }
    s->body = owner;
    s->objectDirty = true;
    if (owner) owner->shapeDirty = true;
  }
}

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

void WorldImpl::buildShape(ColliderSlot& s) {
  s.shapeDirty = false;
  s.shape.reset();
  s.mesh.reset();
  ShapeDesc d = s.collider->shapeDesc();
  Vector3 signedScale = s.collider->transform().lossyScale();
  Vector3 scale = glm::abs(signedScale);
  s.builtScale = signedScale;
  s.center = d.center * signedScale;
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      Vector3 half = glm::max(glm::abs(d.size) * scale * 0.5f, Vector3(kMin));
      auto box = std::make_unique<btBoxShape>(bt(half));
      // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
      float smallest = std::min({half.x, half.y, half.z});
      box->setMargin(std::min(0.04f, smallest * 0.25f));
      s.shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      float r = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), kMin);
      s.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float along = scale[axis];
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, kMin);
      float cylinder = std::max(std::fabs(d.height) * along - 2.0f * r, 0.0f);
      if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      if (axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case ShapeDesc::Kind::Mesh: {
      const GameObject& o = s.collider->gameObject();
      if (!d.mesh || d.mesh->indices.size() < 3 || d.mesh->vertices.empty()) {
        Log::warn("MeshCollider on \"{}\": no mesh set, so it collides with nothing", o.name());
        break;
      }
      const TriangleMesh& m = *d.mesh;
      if (m.indices.size() % 3 != 0) {
        Log::error("MeshCollider on \"{}\": {} indices is not a whole number of triangles",
                   o.name(), m.indices.size());
        break;
      }
      auto bad = std::find_if(m.indices.begin(), m.indices.end(),
                              [&](uint32_t i) { return i >= m.vertices.size(); });
      if (bad != m.indices.end()) {
        Log::error("MeshCollider on \"{}\": index {} at {} is past the {} vertices", o.name(), *bad,
                   bad - m.indices.begin(), m.vertices.size());
        break;
      }
      auto data = std::make_unique<MeshData>();
      data->vertices.reserve(m.vertices.size() * 3);
      for (const Vector3& v : m.vertices) {
        Vector3 sv = v * signedScale;
        data->vertices.insert(data->vertices.end(), {sv.x, sv.y, sv.z});
      }
      data->indices.assign(m.indices.begin(), m.indices.end());
      data->array = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(data->indices.size() / 3), data->indices.data(), 3 * sizeof(int),
          static_cast<int>(m.vertices.size()), data->vertices.data(), 3 * sizeof(float));
      data->shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
      data->info = std::make_unique<btTriangleInfoMap>();
      btGenerateInternalEdgeInfo(data->shape.get(), data->info.get());
      s.mesh = std::move(data);
      break;
    }
  }
}

btTransform WorldImpl::bodyPose(const BodySlot& b) const {
  btTransform t;
  t.setOrigin(bt(b.rb->transform().position()));
  t.setRotation(bt(b.rb->transform().rotation()));
  return t;
}

btTransform WorldImpl::colliderWorldPose(const ColliderSlot& s) const {
  const Transform& t = s.collider->transform();
  Quaternion r = t.rotation();
  btTransform out;
  out.setOrigin(bt(t.position() + r * s.center));
  out.setRotation(bt(r));
  return out;
}

btTransform WorldImpl::localToBody(const ColliderSlot& s, const BodySlot& b) const {
  return bodyPose(b).inverse() * colliderWorldPose(s);
}

void WorldImpl::removeOwnObject(ColliderSlot& s) {
  if (s.object && s.inWorld) _world.removeCollisionObject(s.object.get());
  s.inWorld = false;
}

void WorldImpl::placeOwnObject(ColliderSlot& s) {
  s.objectDirty = false;
  removeOwnObject(s);
  btCollisionShape* shape = s.isMesh && s.mesh ? s.mesh->shape.get() : s.shape.get();
  if (!shape) return;
  bool trigger = s.collider->isTrigger();
  if (s.body && s.isMesh) {
    if (!s.warnedMeshOnBody) {
      Log::warn(
          "MeshCollider on \"{}\" is under a Rigidbody; mesh colliders are static only "
          "and it is left out",
          s.collider->gameObject().name());
      s.warnedMeshOnBody = true;
    }
    return;
  }
  if (!s.object) s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *s.object;
  o.setCollisionShape(shape);
  s.tag = ObjectTag{&s, s.body, s.body == nullptr, trigger};
  o.setUserPointer(&s.tag);
  int flags = s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                   : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  o.setCollisionFlags(flags);
  o.setFriction(s.collider->material().friction);
  o.setRestitution(s.collider->material().bounciness);
  if (s.body) {
    s.localToBody = localToBody(s, *s.body);
    o.setWorldTransform(s.body->body->getWorldTransform() * s.localToBody);
  } else {
    o.setWorldTransform(colliderWorldPose(s));
  }
  s.syncedMatrix = s.collider->transform().localToWorldMatrix();
  s.layer = std::clamp(s.collider->gameObject().layer(), 0, PhysicsLayers::kCount - 1);
  int group = static_cast<int>(1u << s.layer);
  int mask = static_cast<int>(PhysicsLayers::collisionMask(s.layer));
  _world.addCollisionObject(&o, group, mask);
  // A trigger riding on a body must keep testing while the body sleeps.
  o.forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.inWorld = true;
}

void WorldImpl::releaseJointsOf(BodySlot& b) {
  for (auto& j : _joints) {
    if (j->a == &b || j->b == &b) {
      removeConstraint(*j);
      j->dirty = true;
      _anyDirty = true;
    }
  }
}

void WorldImpl::removeBodyFromWorld(BodySlot& b) {
  releaseJointsOf(b);
  if (b.inWorld) _world.removeRigidBody(b.body.get());
  b.inWorld = false;
  b.shapeDirty = true;
  _anyDirty = true;
}

void WorldImpl::rebuildBody(BodySlot& b) {
  removeBodyFromWorld(b);
  b.shapeDirty = false;
  b.solids.clear();
  b.triggers.clear();
  for (auto& [serial, s] : _colliders) {
    if (s->body != &b) continue;
    if (s->shapeDirty) {
      removeOwnObject(*s);
      buildShape(*s);
    }
    if (s->collider->isTrigger()) {
      b.triggers.push_back(s.get());
      s->objectDirty = true;
    } else if (s->shape && !s->isMesh) {
      b.solids.push_back(s.get());
    } else if (s->isMesh) {
      s->objectDirty = true;  // placeOwnObject explains why it is left out
    }
  }
  btRigidBody& body = *b.body;
  // Keep the body where its transform says (it may have moved while out of the world).
  btTransform pose = bodyPose(b);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  b.written = false;

  uint32_t group = 0, mask = 0;
  b.compound.reset();
  if (b.solids.empty()) {
    body.setCollisionShape(&_emptyShape);
    group = 1u << std::clamp(b.rb->gameObject().layer(), 0, 31);
    mask = 0;
    b.minExtent = 0.5f;
  } else {
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    b.minExtent = 1e9f;
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderSlot& s = *b.solids[i];
      s.childIndex = static_cast<int>(i);
      s.localToBody = localToBody(s, b);
      s.syncedMatrix = s.collider->transform().localToWorldMatrix();
      b.compound->addChildShape(s.localToBody, s.shape.get());
      s.layer = std::clamp(s.collider->gameObject().layer(), 0, PhysicsLayers::kCount - 1);
      group |= 1u << s.layer;
      mask |= PhysicsLayers::collisionMask(s.layer);
      btVector3 lo, hi;
      s.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = (hi - lo) * 0.5f;
      b.minExtent = std::min({b.minExtent, ext.x(), ext.y(), ext.z()});
    }
    body.setCollisionShape(b.compound.get());
  }
  b.group = static_cast<int>(group);
  b.mask = static_cast<int>(mask);
  applyBodySettings(b);
  _world.addRigidBody(&body, b.group, b.mask);
  applyBodySettings(b);  // addRigidBody resets gravity for some bodies
  b.inWorld = true;
  for (auto& j : _joints) j->dirty = true;
  _anyDirty = true;
}

void WorldImpl::applyBodySettings(BodySlot& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  bool kinematic = rb.isKinematic();
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;

  if (kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    float mass = std::max(rb.mass(), 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (b.solids.size() == 1 && b.solids[0]->localToBody.getOrigin().length2() < 1e-10f &&
        b.solids[0]->localToBody.getRotation().getAngle() < 1e-5f) {
      b.solids[0]->shape->calculateLocalInertia(mass, inertia);
    } else if (b.compound) {
      b.compound->calculateLocalInertia(mass, inertia);
    } else {
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m ball
    }
    body.setMassProps(mass, inertia);
  }
  // setMassProps marks a zero mass static; ours are kinematic instead.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();

  int c = rb.constraints();
  using RC = RigidbodyConstraints;
  body.setLinearFactor(btVector3(frozenBit(c, RC::FreezePositionX),
                                 frozenBit(c, RC::FreezePositionY),
                                 frozenBit(c, RC::FreezePositionZ)));
  body.setAngularFactor(btVector3(frozenBit(c, RC::FreezeRotationX),
                                  frozenBit(c, RC::FreezeRotationY),
                                  frozenBit(c, RC::FreezeRotationZ)));
  body.setDamping(0, 0);  // drag is applied by hand, the way scripts expect it
  body.setSleepingThresholds(0.05f, 0.05f);
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity() && !kinematic ? bt(_gravity) : btVector3(0, 0, 0));

  if (rb.collisionDetectionMode() == CollisionDetectionMode::Discrete || kinematic) {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  } else {
    // Sweep when a step moves the body more than half its thinnest extent.
    body.setCcdMotionThreshold(b.minExtent * 0.5f);
    body.setCcdSweptSphereRadius(b.minExtent * 0.8f);
  }
  if (kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
}

// [SECTION] joints

void WorldImpl::removeConstraint(JointSlot& j) {
  if (j.constraint) _world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void WorldImpl::buildJoint(JointSlot& j) {
  j.dirty = false;
  removeConstraint(j);
  HingeJoint& h = *j.joint;
  Rigidbody* own = h.getComponent<Rigidbody>();
  if (!own || !own->_slot || !own->_slot->inWorld) {
    if (!j.warned && !own) {
      Log::warn("HingeJoint on \"{}\" needs a Rigidbody on the same object", h.gameObject().name());
      j.warned = true;
    }
    return;
  }
  Rigidbody* other = h._connectedBody.get();
  if (h._hasConnectedBody && (!other || !other->_slot || !other->_slot->inWorld)) return;
  if (other == own) {
    if (!j.warned)
      Log::warn("HingeJoint on \"{}\" is connected to its own body", h.gameObject().name());
    j.warned = true;
    return;
  }
  BodySlot* a = own->_slot;
  BodySlot* b = other ? other->_slot : nullptr;
  const Transform& ta = own->transform();
  Vector3 pivotA = h.anchor() * ta.lossyScale();
  Vector3 axisA = normalizeSafe(h.axis(), Vec3::right);
  Quaternion rotA = ta.rotation();
  Vector3 worldAnchor = ta.position() + rotA * pivotA;
  if (h._autoConfigure && !h._connectedAnchorComputed) {
    h._connectedAnchor =
        other ? other->transform().inverseTransformPoint(worldAnchor) : worldAnchor;
    h._connectedAnchorComputed = true;
  }
  // Frames with the hinge axis as Z; B's frame matches A's current orientation so that the
  // joint starts at angle 0.
  Quaternion frameRotA = fromToRotation(Vec3::forward, axisA);
  btTransform frameA(bt(frameRotA), bt(pivotA));
  Quaternion rotB = other ? other->transform().rotation() : identityRotation();
  Vector3 pivotB =
      other ? h._connectedAnchor * other->transform().lossyScale() : h._connectedAnchor;
  Quaternion frameRotB = glm::inverse(rotB) * rotA * frameRotA;
  btTransform frameB(bt(frameRotB), bt(pivotB));
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btHingeConstraint>(*a->body, bodyB, frameA, frameB, false);
  if (h.useLimits()) {
    j.constraint->setLimit(h.limits().min * kDeg2Rad, h.limits().max * kDeg2Rad);
  }
  _world.addConstraint(j.constraint.get(), !h.enableCollision());
  a->body->activate(true);
  if (b) b->body->activate(true);
  j.a = a;
  j.b = b;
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
      t.setPositionAndRotation(toVec(pose.getOrigin()), toQuat(pose.getRotation()));
      // Read back: a parent's matrix may round, and only a script's move should count.
      b.writtenPosition = t.position();
      b.writtenRotation = t.rotation();
      b.written = true;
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
  // One internal tick of exactly dt: maxSubSteps 0 means "step by the given time".
  _world.stepSimulation(dt, 0, dt);
  afterStep();
  gatherContacts();
}

// [SECTION] contacts and messages

namespace {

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

// [SECTION] queries

namespace {

bool layerAllowed(const ColliderSlot& s, uint32_t mask) { return (mask >> s.layer) & 1u; }

bool proxyAllowed(const btBroadphaseProxy* proxy, uint32_t mask, bool queryTriggers) {
  const ObjectTag* t = tagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!t) return false;
  if (t->isTrigger && !queryTriggers) return false;
  return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

int childIndexOf(const btCollisionWorld::LocalRayResult& r) {
  return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

RaycastHit makeHit(ColliderSlot& s, const btVector3& point, const btVector3& normal,
                   float distance) {
  RaycastHit h;
  h.point = toVec(point);
  h.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
  h.distance = distance;
  h.collider = s.collider;
  h.rigidbody = s.collider->attachedRigidbody();
  return h;
}

}  // namespace

bool WorldImpl::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        uint32_t mask, RaycastHit& hit, bool queryTriggers) {
  std::vector<RaycastHit> all = raycastAll(origin, direction, maxDistance, mask, queryTriggers);
  if (all.empty()) return false;
  hit = all.front();
  return true;
}

std::vector<RaycastHit> WorldImpl::raycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance, uint32_t mask,
                                              bool queryTriggers) {
  sync();
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return out;
  float reach = std::min(maxDistance, kMaxRayLength);
  Vector3 dir = direction / len;
  btVector3 from = bt(origin), to = bt(origin + dir * reach);

  struct Collect : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool triggers = false;
    float reach = 0;
    btVector3 from, to;
    std::map<uint64_t, RaycastHit> hits;  // nearest per collider
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyAllowed(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      ColliderSlot* s = WorldImpl::resolve(r.m_collisionObject, childIndexOf(r));
      // A ray that starts inside a shape does not hit it.
      if (!s || r.m_hitFraction <= 0 || !layerAllowed(*s, mask)) return 1;
      btVector3 normal =
          normalInWorld ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      float distance = r.m_hitFraction * reach;
      auto it = hits.find(s->serial);
      if (it == hits.end() || distance < it->second.distance) {
        hits[s->serial] = makeHit(*s, from.lerp(to, r.m_hitFraction), normal, distance);
      }
      m_collisionObject = r.m_collisionObject;
      return 1;  // keep going: every hit is wanted
    }
  } cb;
  cb.mask = mask;
  cb.triggers = queryTriggers;
  cb.reach = reach;
  cb.from = from;
  cb.to = to;
  _world.rayTest(from, to, cb);
  out.reserve(cb.hits.size());
  for (auto& [serial, h] : cb.hits) out.push_back(h);
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return out;
}

std::vector<Collider*> WorldImpl::overlapSphere(const Vector3& center, float radius, uint32_t mask,
                                                bool queryTriggers) {
  sync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  btTransform pose = btTransform::getIdentity();
  pose.setOrigin(bt(center));
  probe.setWorldTransform(pose);

  struct Collect : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    std::map<uint64_t, Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyAllowed(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      bool zeroIsProbe = w0->getCollisionObject() == probe;
      ColliderSlot* s = zeroIsProbe ? WorldImpl::resolve(w1->getCollisionObject(), i1)
                                    : WorldImpl::resolve(w0->getCollisionObject(), i0);
      if (s && layerAllowed(*s, mask)) found[s->serial] = s->collider;
      return 0;
    }
  } cb;
  cb.probe = &probe;
  cb.mask = mask;
  cb.triggers = queryTriggers;
  _world.contactTest(&probe, cb);
  std::vector<Collider*> out;
  for (auto& [serial, c] : cb.found) out.push_back(c);
  return out;
}

Bounds WorldImpl::colliderBounds(Collider& c) {
  sync();
  ColliderSlot* s = c._slot;
  btVector3 lo, hi;
  if (s && s->inWorld && s->object) {
    s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), lo, hi);
  } else if (s && s->body && s->body->inWorld && s->shape && s->childIndex >= 0 &&
             std::find(s->body->solids.begin(), s->body->solids.end(), s) !=
                 s->body->solids.end()) {
    s->shape->getAabb(s->body->body->getWorldTransform() * s->localToBody, lo, hi);
  } else {
    return Bounds{c.transform().position(), Vector3(0)};
  }
  return Bounds::fromMinMax(toVec(lo), toVec(hi));
}

Vector3 WorldImpl::closestPoint(Collider& c, const Vector3& point) {
  sync();
  ColliderSlot* s = c._slot;
  if (!s || !s->shape || s->isMesh) return colliderBounds(c).closestPoint(point);
  btTransform pose;
  if (s->inWorld && s->object) {
    pose = s->object->getWorldTransform();
  } else if (s->body && s->body->inWorld) {
    pose = s->body->body->getWorldTransform() * s->localToBody;
  } else {
    return point;
  }
  btVector3 local = pose.invXform(bt(point));
  btVector3 nearest = local;
  switch (s->shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<btBoxShape*>(s->shape.get())->getHalfExtentsWithMargin();
      nearest.setValue(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                       std::clamp(local.z(), -h.z(), h.z()));
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<btSphereShape*>(s->shape.get())->getRadius();
      if (local.length2() > r * r) nearest = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<btCapsuleShape*>(s->shape.get());
      int axis = cap->getUpAxis();
      float half = cap->getHalfHeight(), r = cap->getRadius();
      btVector3 onAxis(0, 0, 0);
      onAxis[axis] = std::clamp(local[axis], -half, half);
      btVector3 d = local - onAxis;
      if (d.length2() > r * r) nearest = onAxis + d.normalized() * r;
      break;
    }
    default:
      break;
  }
  return toVec(pose(nearest));
}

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
  return st;
}

}  // namespace engine::detail
