// SPDX-License-Identifier: MIT
// Bodies and shapes: colliders and rigidbodies coming and going, which body a collider moves
// with, and the Bullet shapes, compounds and objects built for them.
#include "engine/physics/world_impl.hpp"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

namespace {

// Keeps a slot for each registered collider and rigidbody and builds the Bullet shapes and objects
// behind them. Changes mostly set dirty flags, and the costly work is done later from those flags.
// resolveMembership ties a collider to the nearest active body above it, rebuildBody joins that
// body's solid colliders into one compound, and placeOwnObject gives triggers and bodiless
// colliders an object of their own. Membership must be settled before rebuildBody, which gathers
// colliders by their body link, and shapes must be built before placeOwnObject, which merely uses
// them.
float frozenBit(int bits, int bit) { return (bits & bit) ? 0.0f : 1.0f; }

}  // namespace

// [SECTION] colliders and bodies coming and going

ColliderSlot* WorldImpl::slotOf(Collider& c) const { return c._slot; }

void WorldImpl::addCollider(Collider& c) {
  // A second add would replace the slot pointer while the first slot stayed in the map.
  if (c._slot) return;
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &c;
  slot->serial = c.serial();
  slot->isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  // The slot lives on the heap, so this raw pointer stays good while the map that owns it grows or
  // rehashes.
  c._slot = slot.get();
  _colliders.emplace(slot->serial, std::move(slot));
  // The new slot has no body yet; resolveMembership looks for one.
  _membershipDirty = true;
  _anyDirty = true;
}

void WorldImpl::removeCollider(Collider& c) {
  ColliderSlot* s = c._slot;
  if (!s) return;
  // The object leaves the world first, because Bullet's copy points at the shape and tag inside
  // this slot.
  removeOwnObject(*s);
  if (BodySlot* b = s->body) {
    auto drop = [&](PooledVector<ColliderSlot*>& v) {
      v.erase(std::remove(v.begin(), v.end(), s), v.end());
    };
    // Asked before the lists are emptied of it. A trigger is not part of the compound, so losing
    // one needs no rebuild.
    bool wasSolid = std::find(b->solids.begin(), b->solids.end(), s) != b->solids.end();
    drop(b->solids);
    drop(b->triggers);
    // Cleared before the rebuild, since rebuildBody gathers colliders by this link and would put
    // the leaving one back.
    s->body = nullptr;
    // The compound points at this collider's shape: rebuild it before the shape goes.
    if (wasSolid) rebuildBody(*b);
  }
  c._slot = nullptr;
  // Taken out of the map before the erase so that the slot survives until forgetCollider has used
  // it; it is freed on return.
  auto owned = std::move(_colliders[s->serial]);
  _colliders.erase(s->serial);
  forgetCollider(*owned);
}

void WorldImpl::colliderShapeChanged(Collider& c) {
  if (ColliderSlot* s = c._slot) {
    // Just a mark: the old shape stays in use until buildShape replaces it.
    s->shapeDirty = true;
    _anyDirty = true;
  }
}

void WorldImpl::colliderTriggerChanged(Collider& c) {
  if (ColliderSlot* s = c._slot) {
    s->objectDirty = true;
    // The collider moves between the body's solids and triggers, so the compound, its mass
    // distribution and its layers must be worked out again.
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
  // The empty shape fills in until rebuildBody sets the real one. With no motion state, Bullet has
  // nowhere to read a start pose from, so it is set by hand below.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &_emptyShape);
  slot->body = std::make_unique<btRigidBody>(info);
  slot->body->setUserPointer(&slot->tag);
  btTransform pose;
  pose.setOrigin(bt(rb.transform().position()));
  pose.setRotation(bt(rb.transform().rotation()));
  slot->body->setWorldTransform(pose);
  // Both transforms get the same pose, so the body does not seem to have just moved from the
  // origin.
  slot->body->setInterpolationWorldTransform(pose);
  slot->body->setLinearVelocity(bt(rb._pendingVelocity));
  slot->body->setAngularVelocity(bt(rb._pendingAngularVelocity));
  rb._slot = slot.get();
  _bodies.emplace(slot->serial, std::move(slot));
  // Colliders on this object and below may now belong to this body instead of one higher up.
  _membershipDirty = true;
  _anyDirty = true;
  for (auto& j : _joints) j->dirty = true;
}

void WorldImpl::removeBody(Rigidbody& rb) {
  BodySlot* b = rb._slot;
  if (!b) return;
  // Joints and the world must let go of the btRigidBody before the slot that owns it is erased.
  removeBodyFromWorld(*b);
  // Keep what a script may read after the body comes back.
  rb._pendingVelocity = toVec(b->body->getLinearVelocity());
  rb._pendingAngularVelocity = toVec(b->body->getAngularVelocity());
  // Solid colliders own their shapes, so these outlive the compound. Marking them lets them become
  // static objects if no other body takes them.
  for (ColliderSlot* s : b->solids) s->body = nullptr, s->objectDirty = true;
  for (ColliderSlot* s : b->triggers) {
    // A trigger's object carries a tag that points at this body, so it is taken out before the
    // body slot is freed.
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
    // Outside the world there is nothing to do, as rebuildBody applies the settings when it adds
    // the body.
    if (b->inWorld) applyBodySettings(*b);
  }
}

// [SECTION] which body a collider moves with

BodySlot* WorldImpl::ownerOf(Collider& c) const {
  // The walk starts at the collider's own object and stops at the first Rigidbody that has a slot.
  // A disabled one has none, so its colliders pass to the next active body above, or to null,
  // which makes them static.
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
    // The own object's flags and tag were set for the old owner, so it cannot stay in the world as
    // it is.
    removeOwnObject(*s);
    if (BodySlot* old = s->body) {
      // clang cannot capture a structured binding: name the slot first.
      ColliderSlot* slot = s.get();
      auto drop = [slot](PooledVector<ColliderSlot*>& v) {
        v.erase(std::remove(v.begin(), v.end(), slot), v.end());
      };
      drop(old->solids);
      drop(old->triggers);
      // The old compound still holds this shape until it is rebuilt.
      old->shapeDirty = true;
    }
    s->body = owner;
    s->objectDirty = true;
    // The new owner needs a rebuild as well, to take the collider into its compound or trigger
    // list.
    if (owner) owner->shapeDirty = true;
  }
}

// [SECTION] shapes, own objects and compounds

void WorldImpl::buildShape(ColliderSlot& s) {
  s.shapeDirty = false;
  // Frees the old shape, so whatever uses it must be out of the world by now; rebuildBody sees to
  // that before it calls. If no shape can be made, both pointers stay null and the collider is
  // left out.
  s.shape.reset();
  s.mesh.reset();
  ShapeDesc d = s.collider->shapeDesc();
  Vector3 signedScale = s.collider->transform().lossyScale();
  Vector3 scale = glm::abs(signedScale);
  s.builtScale = signedScale;
  // The centre takes the signed scale so that mirroring moves it to the other side: x = 1 under
  // scale -2 gives -2. Box, sphere and capsule sizes use the absolute scale.
  s.center = d.center * signedScale;
  // The least half extent or radius, so that a zero size or scale does not give Bullet a
  // degenerate shape.
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      // Bullet takes half extents: size 2 under scale 3 gives 3.
      Vector3 half = glm::max(glm::abs(d.size) * scale * 0.5f, Vector3(kMin));
      auto box = std::make_unique<btBoxShape>(bt(half));
      // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
      float smallest = std::min({half.x, half.y, half.z});
      // A smallest half extent of 0.1 gives a margin of 0.025; from 0.16 upwards it is 0.04.
      box->setMargin(std::min(0.04f, smallest * 0.25f));
      s.shape = std::move(box);
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest scale wins: radius 0.5 under (1, 2, 3)
      // becomes 1.5.
      float r = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), kMin);
      s.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float along = scale[axis];
      // The two axes across the capsule, wrapping round: for axis 1 these are 2 and 0. The larger
      // one scales the radius, as the cross-section must stay round.
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, kMin);
      // The height counts the round ends, while Bullet wants just the cylinder between them:
      // height 2 with radius 0.5 gives 1. A height below the diameter gives 0, which is a sphere.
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
      // Bullet reads vertices by these indices without a range check, so one bad index rejects the
      // mesh before anything is built.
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
        // The signed scale is baked into the vertices, since the object's pose carries just
        // position and rotation.
        Vector3 sv = v * signedScale;
        data->vertices.insert(data->vertices.end(), {sv.x, sv.y, sv.z});
      }
      data->indices.assign(m.indices.begin(), m.indices.end());
      // Bullet keeps pointers into these arrays and copies nothing, so MeshData holds them next to
      // the shape and they must not be resized afterwards.
      data->array = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(data->indices.size() / 3), data->indices.data(), 3 * sizeof(int),
          static_cast<int>(m.vertices.size()), data->vertices.data(), 3 * sizeof(float));
      // The flag asks for quantized bounds in the tree, which take less memory.
      data->shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
      data->info = std::make_unique<btTriangleInfoMap>();
      // Records how neighbouring triangles meet, so that contacts on their shared edges can be
      // corrected. The shape keeps a pointer to the map, which is why both live in MeshData.
      btGenerateInternalEdgeInfo(data->shape.get(), data->info.get());
      s.mesh = std::move(data);
      break;
    }
  }
}

btTransform WorldImpl::bodyPose(const BodySlot& b) const {
  btTransform t;
  // Position and rotation only; scale is already in the shapes.
  t.setOrigin(bt(b.rb->transform().position()));
  t.setRotation(bt(b.rb->transform().rotation()));
  return t;
}

btTransform WorldImpl::colliderWorldPose(const ColliderSlot& s) const {
  const Transform& t = s.collider->transform();
  Quaternion r = t.rotation();
  btTransform out;
  // The centre is already scaled, so it just needs turning: (1, 0, 0) on an object at (5, 0, 0)
  // turned 90 degrees about y ends at (5, 0, -1).
  out.setOrigin(bt(t.position() + r * s.center));
  out.setRotation(bt(r));
  return out;
}

btTransform WorldImpl::localToBody(const ColliderSlot& s, const BodySlot& b) const {
  // Both poses come from the transforms, not from Bullet, so the offset holds wherever the
  // simulation has the body. Unrotated, a body at x = 10 and a collider at x = 12 give 2.
  return bodyPose(b).inverse() * colliderWorldPose(s);
}

void WorldImpl::removeOwnObject(ColliderSlot& s) {
  if (s.object && s.inWorld) _world.removeCollisionObject(s.object.get());
  // The object itself is kept, so placeOwnObject can use it again.
  s.inWorld = false;
}

void WorldImpl::placeOwnObject(ColliderSlot& s) {
  // Cleared even if nothing gets placed below, so a collider without a shape is not tried again
  // until something marks it.
  s.objectDirty = false;
  removeOwnObject(s);
  btCollisionShape* shape = s.isMesh && s.mesh ? s.mesh->shape.get() : s.shape.get();
  if (!shape) return;
  bool trigger = s.collider->isTrigger();
  if (s.body && s.isMesh) {
    // Warns once per slot, as this can run many times for the same collider.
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
  // An object that rides on a body is kinematic because it is moved from outside; one without a
  // body is static.
  int flags = s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // A trigger reports overlaps but pushes nothing. A solid collider asks for Bullet's contact
  // callback instead.
  flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                   : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  o.setCollisionFlags(flags);
  o.setFriction(s.collider->material().friction);
  o.setRestitution(s.collider->material().bounciness);
  if (s.body) {
    s.localToBody = localToBody(s, *s.body);
    // Starts from the pose Bullet has for the body, so the trigger lines up with the simulated
    // body rather than its transform.
    o.setWorldTransform(s.body->body->getWorldTransform() * s.localToBody);
  } else {
    o.setWorldTransform(colliderWorldPose(s));
  }
  s.syncedMatrix = s.collider->transform().localToWorldMatrix();
  s.layer = std::clamp(s.collider->gameObject().layer(), 0, PhysicsLayers::kCount - 1);
  // One bit per layer, so layer 3 gives 8. The shift is unsigned because layer 31 reaches the sign
  // bit of an int.
  int group = static_cast<int>(1u << s.layer);
  int mask = static_cast<int>(PhysicsLayers::collisionMask(s.layer));
  // Added last: Bullet takes the group and mask here, so changing them later means removing and
  // placing the object again.
  _world.addCollisionObject(&o, group, mask);
  // A trigger riding on a body must keep testing while the body sleeps.
  o.forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.inWorld = true;
}

void WorldImpl::removeBodyFromWorld(BodySlot& b) {
  // A Bullet constraint refers to its bodies directly, so joints go before the body leaves.
  releaseJointsOf(b);
  if (b.inWorld) _world.removeRigidBody(b.body.get());
  b.inWorld = false;
  // Leaves the body marked for a rebuild, which is what brings it back into the world; rebuildBody
  // clears the mark itself.
  b.shapeDirty = true;
  _anyDirty = true;
}

void WorldImpl::rebuildBody(BodySlot& b) {
  // The body is out of the world while its shape, mass and layers change, since Bullet takes the
  // group and mask when a body is added.
  removeBodyFromWorld(b);
  b.shapeDirty = false;
  b.solids.clear();
  b.triggers.clear();
  for (auto& [serial, s] : _colliders) {
    if (s->body != &b) continue;
    if (s->shapeDirty) {
      // The own object may still point at the shape that buildShape is about to free.
      removeOwnObject(*s);
      buildShape(*s);
    }
    if (s->collider->isTrigger()) {
      b.triggers.push_back(s.get());
      // Triggers stay out of the compound, where they would be solid; they get an object that
      // follows the body.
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
    // With no solid collider the body still moves and falls but meets nothing.
    mask = 0;
    b.minExtent = 0.5f;
  } else {
    // The flag turns on a tree over the children, worth its upkeep above 8 of them; fewer are
    // tested one by one.
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    b.minExtent = 1e9f;
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderSlot& s = *b.solids[i];
      // Follows the order of addChildShape, so a child number from Bullet also indexes solids.
      s.childIndex = static_cast<int>(i);
      s.localToBody = localToBody(s, b);
      s.syncedMatrix = s.collider->transform().localToWorldMatrix();
      b.compound->addChildShape(s.localToBody, s.shape.get());
      s.layer = std::clamp(s.collider->gameObject().layer(), 0, PhysicsLayers::kCount - 1);
      // The compound has one group and one mask, so they join those of its colliders: layers 0 and
      // 3 give 1 | 8 = 9. A match therefore says that some collider of the body may meet the other
      // object, not which one.
      group |= 1u << s.layer;
      mask |= PhysicsLayers::collisionMask(s.layer);
      btVector3 lo, hi;
      s.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = (hi - lo) * 0.5f;
      // The thinnest half extent over the solid colliders, from which applyBodySettings sizes the
      // continuous sweep.
      b.minExtent = std::min({b.minExtent, ext.x(), ext.y(), ext.z()});
    }
    body.setCollisionShape(b.compound.get());
  }
  b.group = static_cast<int>(group);
  b.mask = static_cast<int>(mask);
  // Applied before adding as well, because addRigidBody treats static, kinematic and dynamic
  // bodies differently.
  applyBodySettings(b);
  _world.addRigidBody(&body, b.group, b.mask);
  applyBodySettings(b);  // addRigidBody resets gravity for some bodies
  b.inWorld = true;
  // Removing the body released its joints, so they have to be made again.
  for (auto& j : _joints) j->dirty = true;
  _anyDirty = true;
}

void WorldImpl::applyBodySettings(BodySlot& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  bool kinematic = rb.isKinematic();
  // The mode bits are cleared first, so a body that was kinematic or had no colliders does not
  // keep the old flag.
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;

  if (kinematic) {
    // Bullet reads mass 0 as infinite, so dynamic bodies cannot push a kinematic one.
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    float mass = std::max(rb.mass(), 1e-7f);
    btVector3 inertia(0, 0, 0);
    // A lone, centred, unturned shape gives its own inertia, while a compound uses the box around
    // its children. A 5 kg ball of radius 1 gets 2 this way, against about 3.3 from the box.
    if (b.solids.size() == 1 && b.solids[0]->localToBody.getOrigin().length2() < 1e-10f &&
        b.solids[0]->localToBody.getRotation().getAngle() < 1e-5f) {
      b.solids[0]->shape->calculateLocalInertia(mass, inertia);
    } else if (b.compound) {
      b.compound->calculateLocalInertia(mass, inertia);
    } else {
      // A solid ball has 2/5 of mass times radius squared, and 0.4 x 0.25 is 0.1.
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m ball
    }
    body.setMassProps(mass, inertia);
  }
  // setMassProps marks a zero mass static; ours are kinematic instead.
  body.setCollisionFlags(flags);
  // The world-space tensor is derived from the inertia and the rotation, so it is stale after
  // setMassProps.
  body.updateInertiaTensor();

  int c = rb.constraints();
  using RC = RigidbodyConstraints;
  // Bullet multiplies by these factors axis by axis, so 0 freezes a world axis and 1 leaves it
  // free.
  body.setLinearFactor(btVector3(frozenBit(c, RC::FreezePositionX),
                                 frozenBit(c, RC::FreezePositionY),
                                 frozenBit(c, RC::FreezePositionZ)));
  body.setAngularFactor(btVector3(frozenBit(c, RC::FreezeRotationX),
                                  frozenBit(c, RC::FreezeRotationY),
                                  frozenBit(c, RC::FreezeRotationZ)));
  body.setDamping(0, 0);  // drag is applied by hand, the way scripts expect it
  body.setSleepingThresholds(0.05f, 0.05f);
  // Keeps Bullet from writing the world's gravity over the value set on the next line, which is
  // zero for bodies that do not use gravity.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity() && !kinematic ? bt(_gravity) : btVector3(0, 0, 0));

  if (rb.collisionDetectionMode() == CollisionDetectionMode::Discrete || kinematic) {
    // A threshold of 0 turns the sweep off.
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  } else {
    // Sweep when a step moves the body more than half its thinnest extent.
    body.setCcdMotionThreshold(b.minExtent * 0.5f);
    // The swept sphere is smaller than the body: a thinnest half extent of 0.2 gives radius 0.16
    // and a sweep for steps longer than 0.1.
    body.setCcdSweptSphereRadius(b.minExtent * 0.8f);
  }
  if (kinematic) {
    // A kinematic body follows its transform, so it must stay awake to be moved.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
    // A body that was kinematic still has DISABLE_DEACTIVATION, which the plain setActivationState
    // will not replace, so it is forced back to a state from which it can fall asleep.
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
}

}  // namespace engine::detail
