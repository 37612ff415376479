// SPDX-License-Identifier: MIT
// Queries: ray casts, sphere overlaps, collider bounds and closest points.
#include "engine/physics/world_impl.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/physics/collider.hpp"

namespace engine::detail {

namespace {

// Rays longer than this are cut to it: Bullet needs an end point.
constexpr float kMaxRayLength = 100000.0f;

// The second of two layer tests. A body's compound has a single broadphase proxy for all its
// children, so proxyAllowed can only take or drop the body whole; this one checks the very
// collider a hit resolved to. With mask 4, layer 2 passes (4 >> 2 is 1) and layer 1 does not. The
// layer must lie in 0 to 31 for the shift to be defined.
bool layerAllowed(const ColliderSlot& s, uint32_t mask) { return (mask >> s.layer) & 1u; }

// Runs before any shape is tested, so it spares the narrow phase. An object without a tag stands
// for no collider and is skipped.
bool proxyAllowed(const btBroadphaseProxy* proxy, uint32_t mask, bool queryTriggers) {
  const ObjectTag* t = tagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!t) return false;
  if (t->isTrigger && !queryTriggers) return false;
  return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

// Bullet puts a compound's child index in m_triangleIndex too, the field that holds the triangle
// for a mesh. A plain convex shape comes with no shape info, hence -1.
int childIndexOf(const btCollisionWorld::LocalRayResult& r) {
  return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

RaycastHit makeHit(ColliderSlot& s, const btVector3& point, const btVector3& normal,
                   float distance) {
  RaycastHit h;
  h.point = toVec(point);
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  h.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
  h.distance = distance;
  h.collider = s.collider;
  h.rigidbody = s.collider->attachedRigidbody();
  return h;
}

}  // namespace

// Gathers every hit and takes the first of the sorted list. On a miss `hit` is left untouched.
bool WorldImpl::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        uint32_t mask, RaycastHit& hit, bool queryTriggers) {
  raycastAll(origin, direction, maxDistance, mask, queryTriggers, _rayHits);
  if (_rayHits.empty()) return false;
  hit = _rayHits.front();
  return true;
}

std::vector<RaycastHit> WorldImpl::raycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance, uint32_t mask,
                                              bool queryTriggers) {
  std::vector<RaycastHit> out;
  raycastAll(origin, direction, maxDistance, mask, queryTriggers, out);
  return out;
}

void WorldImpl::raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                           uint32_t mask, bool queryTriggers, std::vector<RaycastHit>& out) {
  sync();
  out.clear();
  float len = glm::length(direction);
  // Written as negations so that NaN is turned away as well as zero and negative values. `out` is
  // already empty by now.
  if (!(len > 0) || !(maxDistance > 0)) return;
  // An infinite maxDistance is fine here: it becomes kMaxRayLength.
  float reach = std::min(maxDistance, kMaxRayLength);
  Vector3 dir = direction / len;
  btVector3 from = bt(origin), to = bt(origin + dir * reach);

  struct Collect : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool triggers = false;
    float reach = 0;
    btVector3 from, to;
    // Nearest per collider; a ray meets a handful, so a linear look-up beats a map's nodes.
    std::vector<std::pair<uint64_t, RaycastHit>>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyAllowed(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      ColliderSlot* s = WorldImpl::resolve(r.m_collisionObject, childIndexOf(r));
      // A ray that starts inside a shape does not hit it.
      if (!s || r.m_hitFraction <= 0 || !layerAllowed(*s, mask)) return 1;
      // A local normal is only rotated into world space, as a direction takes no translation.
      btVector3 normal =
          normalInWorld ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // The direction was normalized, so the fraction scales straight to a distance: 0.2 of a
      // reach of 50 is 10.
      float distance = r.m_hitFraction * reach;
      // One collider can report several hits, such as the triangles of a mesh, and just the
      // nearest is kept.
      auto it = std::find_if(hits->begin(), hits->end(),
                             [&](const auto& h) { return h.first == s->serial; });
      if (it == hits->end()) {
        hits->emplace_back(s->serial,
                           makeHit(*s, from.lerp(to, r.m_hitFraction), normal, distance));
      } else if (distance < it->second.distance) {
        it->second = makeHit(*s, from.lerp(to, r.m_hitFraction), normal, distance);
      }
      m_collisionObject = r.m_collisionObject;
      return 1;  // keep going: every hit is wanted
    }
  } cb;
  _rayHitsBySerial.clear();
  cb.hits = &_rayHitsBySerial;
  cb.mask = mask;
  cb.triggers = queryTriggers;
  cb.reach = reach;
  cb.from = from;
  cb.to = to;
  _world.rayTest(from, to, cb);
  // Nearest first; equal distances in collider order, as they always came.
  std::sort(_rayHitsBySerial.begin(), _rayHitsBySerial.end(), [](const auto& a, const auto& b) {
    return a.second.distance < b.second.distance ||
           (a.second.distance == b.second.distance && a.first < b.first);
  });
  for (const auto& [serial, h] : _rayHitsBySerial) out.push_back(h);
}

std::vector<Collider*> WorldImpl::overlapSphere(const Vector3& center, float radius, uint32_t mask,
                                                bool queryTriggers) {
  sync();
  // A zero or negative radius becomes a tiny sphere, so the query then works as a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world, so it can live on the stack and other queries do not
  // see it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  btTransform pose = btTransform::getIdentity();
  pose.setOrigin(bt(center));
  probe.setWorldTransform(pose);

  struct Collect : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    uint32_t mask = 0;
    bool triggers = false;
    // Keyed by serial: a collider touched at several points is listed once, and the result comes
    // in serial order.
    std::map<uint64_t, Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxyAllowed(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      // Bullet also reports pairs that are close but apart. A distance of 0.01 is a gap and is
      // dropped; 0 or -0.02 counts as overlap.
      if (cp.getDistance() > 0) return 0;
      // The probe may come as either object, and the index has to be taken from the same side as
      // the object it belongs to.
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
  // Static colliders and triggers have an object of their own, whose transform is already the
  // collider's pose.
  if (s && s->inWorld && s->object) {
    s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), lo, hi);
  } else if (s && s->body && s->body->inWorld && s->shape && s->childIndex >= 0 &&
             std::find(s->body->solids.begin(), s->body->solids.end(), s) !=
                 s->body->solids.end()) {
    // A solid collider has no object, so its pose is the body's times its place in the body: a
    // body at (10, 0, 0) and an offset of (0, 1, 0), unrotated, give (10, 1, 0).
    s->shape->getAabb(s->body->body->getWorldTransform() * s->localToBody, lo, hi);
  } else {
    // Not in the world in either way: an empty box at the transform's position.
    return Bounds{c.transform().position(), Vector3(0)};
  }
  return Bounds::fromMinMax(toVec(lo), toVec(hi));
}

Vector3 WorldImpl::closestPoint(Collider& c, const Vector3& point) {
  sync();
  ColliderSlot* s = c._slot;
  // Meshes are answered from their bounding box, not their surface.
  if (!s || !s->shape || s->isMesh) return colliderBounds(c).closestPoint(point);
  btTransform pose;
  if (s->inWorld && s->object) {
    pose = s->object->getWorldTransform();
  } else if (s->body && s->body->inWorld) {
    pose = s->body->body->getWorldTransform() * s->localToBody;
  } else {
    return point;
  }
  // In the shape's own space it is centred on the origin and lined up with the axes. The pose has
  // no scale, so distances there are world distances.
  btVector3 local = pose.invXform(bt(point));
  // Stays as it is for a point inside the shape, and for shape types the switch does not handle,
  // so those return the point itself.
  btVector3 nearest = local;
  switch (s->shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet stores a box shrunk by its collision margin; this call adds the margin back to give
      // the full size.
      btVector3 h = static_cast<btBoxShape*>(s->shape.get())->getHalfExtentsWithMargin();
      nearest.setValue(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                       std::clamp(local.z(), -h.z(), h.z()));
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<btSphereShape*>(s->shape.get())->getRadius();
      // The test also keeps the centre itself, a zero vector, away from normalized().
      if (local.length2() > r * r) nearest = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<btCapsuleShape*>(s->shape.get());
      int axis = cap->getUpAxis();
      // The half height reaches to the centre of a cap, not to its tip. With half 1, radius 0.5
      // and Y up, the point (2, 3, 0) clamps to (0, 1, 0) on the axis, then moves 0.5 towards the
      // point, to about (0.35, 1.35, 0).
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

}  // namespace engine::detail
