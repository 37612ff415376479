// SPDX-License-Identifier: MIT
// The physics world's inside: the Bullet objects behind colliders, bodies and joints, and
// the contact bookkeeping that turns Bullet's manifolds into enter/stay/exit messages.
// One class in five files: world_impl.cpp (set-up, sync, the step), world_bodies.cpp,
// world_joints.cpp, world_contacts.cpp and world_queries.cpp.
// Private to engine/physics: the only header that includes Bullet.
#pragma once

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/pooled.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/bullet_memory.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {
class Collider;
class Rigidbody;
class HingeJoint;
class GameObject;
}  // namespace engine

namespace engine::detail {

// Our maths types and Bullet's, for every file of the world.
inline btVector3 bt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion toQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

struct BodySlot;
struct ColliderSlot;

// Every Bullet object we add carries one of these as its user pointer.
struct ObjectTag {
  ColliderSlot* collider = nullptr;  // set on a collider's own object (static or trigger)
  BodySlot* body = nullptr;          // the body (its compound), or the body a trigger rides on
  bool isStatic = false;             // no body: static geometry
  bool isTrigger = false;
};

inline const ObjectTag* tagOf(const btCollisionObject* o) {
  return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

// Which message a trigger's overlap sends this step.
enum class ContactPhase { Enter, Stay, Exit };

struct MeshData {
  std::vector<float> vertices;  // scaled, x y z per vertex
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  std::unique_ptr<btTriangleInfoMap> info;
};

struct ColliderSlot : Pooled {
  Collider* collider = nullptr;
  uint64_t serial = 0;
  ObjectTag tag;
  BodySlot* body = nullptr;  // the body it moves with, or null
  int childIndex = -1;       // in the body's compound
  bool shapeDirty = true;
  bool objectDirty = true;
  std::unique_ptr<btCollisionShape> shape;  // null: nothing to collide with (empty mesh)
  std::unique_ptr<MeshData> mesh;
  bool isMesh = false;
  Vector3 center{0, 0, 0};  // scaled offset of the shape in the object's frame
  Vector3 builtScale{1, 1, 1};
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  bool inWorld = false;
  Matrix4 syncedMatrix{1.0f};
  btTransform localToBody = btTransform::getIdentity();
  int layer = 0;
  bool warnedMeshOnBody = false;
};

struct BodySlot : Pooled {
  Rigidbody* rb = nullptr;
  uint64_t serial = 0;
  ObjectTag tag;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  PooledVector<ColliderSlot*> solids;  // compound child order
  PooledVector<ColliderSlot*> triggers;
  bool shapeDirty = true;
  bool inWorld = false;
  bool written = false;  // pose written to the transform, to tell script moves apart
  Vector3 writtenPosition{0, 0, 0};
  Quaternion writtenRotation{1, 0, 0, 0};
  bool writeBack = false;  // kinematic moved by movePosition: write the pose after the step
  // A dynamic body's pose before its latest step (where the transform stood as the step
  // began), to draw it between that and the written pose. Equal to the written pose when
  // the latest step did not move it.
  Vector3 stepFromPosition{0, 0, 0};
  Quaternion stepFromRotation{1, 0, 0, 0};
  Vector3 preStepVelocity{0, 0, 0};
  int group = 0;
  int mask = 0;
  float minExtent = 0.5f;
};

struct JointSlot {
  HingeJoint* joint = nullptr;
  std::unique_ptr<btHingeConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  bool dirty = true;
  bool warned = false;
};

class WorldImpl {
 public:
  WorldImpl();
  ~WorldImpl();

  // Component registration (onEnable/onDisable) and change notices.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderShapeChanged(Collider& c);
  void colliderTriggerChanged(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodySettingsChanged(Rigidbody& rb);
  void addJoint(HingeJoint& j);
  void removeJoint(HingeJoint& j);
  void jointChanged(HingeJoint& j);

  // Brings Bullet up to date with the components: which body owns which collider, shapes,
  // layers, joints. Cheap when nothing changed.
  void sync();
  void step(float dt);
  // Moves every dynamic body's transform to where it is drawn this frame (between its last
  // two steps, by `fraction` of the next), and back to its physics pose, bit for bit.
  void applyDrawnPoses(float fraction);
  void restorePhysicsPoses();
  // The hinge's turn rate about its axis, radians per second (this body against the other).
  static float hingeVelocity(const JointSlot& j);
  void refreshObject(GameObject& o);
  void refreshAll();

  Vector3 gravity() const { return _gravity; }
  void setGravity(const Vector3& g);
  bool sendTriggerStay = true;

  bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
               RaycastHit& hit, bool queryTriggers);
  std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction,
                                     float maxDistance, uint32_t mask, bool queryTriggers);
  // The same into `out` (cleared first), which keeps its storage: no allocation once warm.
  void raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                  bool queryTriggers, std::vector<RaycastHit>& out);
  std::vector<Collider*> overlapSphere(const Vector3& center, float radius, uint32_t mask,
                                       bool queryTriggers);
  Bounds colliderBounds(Collider& c);
  Vector3 closestPoint(Collider& c, const Vector3& p);
  PhysicsWorldStats stats() const;

  // The collider a Bullet object and a child or part index stand for.
  static ColliderSlot* resolve(const btCollisionObject* o, int index);

 private:
  // A ray's nearest hit per collider (by serial), and raycast's hits; kept between queries.
  std::vector<std::pair<uint64_t, RaycastHit>> _rayHitsBySerial;
  std::vector<RaycastHit> _rayHits;
  // The transforms applyDrawnPoses moved and their local pose to put back.
  struct DrawnPose {
    Ref<Transform> transform;
    Vector3 localPosition;
    Quaternion localRotation;
  };
  std::vector<DrawnPose> _drawnPoses;
  struct TriggerContact {
    Ref<Collider> trigger;
    Ref<Collider> other;
    uint64_t triggerSerial = 0;
    uint64_t otherSerial = 0;
  };
  using TriggerKey = std::pair<uint64_t, const GameObject*>;
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct CollisionContact {
    Ref<Collider> a, b;  // a has the lower serial
    uint64_t serialA = 0, serialB = 0;
    // Its points (seen from a, the deepest first) in the step's point list.
    uint32_t firstPoint = 0, pointCount = 0;
    Vector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
    PairKey key() const { return {serialA, serialB}; }
  };
  // A contact point as the manifolds give it, before the points are grouped by pair.
  struct RawPoint {
    PairKey key;
    uint32_t order;  // in the manifolds: ties in depth keep it
    ColliderSlot* a;
    ColliderSlot* b;
    ContactPoint point;
  };
  struct TriggerEvent {
    ContactPhase phase;
    TriggerContact contact;
  };
  struct CollisionEvent {
    bool enter;
    CollisionContact contact;
  };

  void resolveMembership();
  void buildShape(ColliderSlot& s);
  void placeOwnObject(ColliderSlot& s);
  void removeOwnObject(ColliderSlot& s);
  void rebuildBody(BodySlot& b);
  void removeBodyFromWorld(BodySlot& b);
  void applyBodySettings(BodySlot& b);
  void releaseJointsOf(BodySlot& b);
  // Springs and motors of the connected hinges, before a step of dt.
  void driveJoints(float dt);
  void buildJoint(JointSlot& j);
  void removeConstraint(JointSlot& j);
  btTransform bodyPose(const BodySlot& b) const;
  btTransform colliderWorldPose(const ColliderSlot& s) const;
  btTransform localToBody(const ColliderSlot& s, const BodySlot& b) const;
  void detectTransformChanges(float dt);
  void afterStep();
  void wakeAround(const btVector3& min, const btVector3& max);
  void gatherContacts();
  void forgetCollider(ColliderSlot& s);
  BodySlot* ownerOf(Collider& c) const;
  ColliderSlot* slotOf(Collider& c) const;

  // First, so that every block Bullet takes for this world comes from its kept memory.
  struct MemoryInstalled {
    MemoryInstalled() { installBulletMemory(); }
  } _memoryInstalled;
  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world;
  std::unique_ptr<btOverlapFilterCallback> _filter;
  btEmptyShape _emptyShape;

  // Colliders and bodies come and go all through a level (flying hoops): their map nodes,
  // like the slots, take storage that the last ones gave back.
  template <class Slot>
  using SlotMap = std::map<uint64_t, std::unique_ptr<Slot>, std::less<uint64_t>,
                           PoolAllocator<std::pair<const uint64_t, std::unique_ptr<Slot>>>>;
  SlotMap<ColliderSlot> _colliders;
  SlotMap<BodySlot> _bodies;
  std::vector<std::unique_ptr<JointSlot>> _joints;
  bool _membershipDirty = false;
  bool _anyDirty = false;
  uint64_t _layerRevision = 0;
  Vector3 _gravity{0, -9.81f, 0};
  uint64_t _steps = 0;
  double _bulletSeconds = 0;

  // The contacts of the last step, each list sorted by its key. Kept as sorted lists, and
  // built each step into the spare lists beside them, so that a steady step allocates
  // nothing once the lists have grown.
  std::vector<PairKey> _overlaps;  // (trigger, other) collider serials
  std::vector<std::pair<TriggerKey, TriggerContact>> _triggerContacts;
  std::vector<CollisionContact> _collisionContacts;  // by (serialA, serialB)
  std::vector<ContactPoint> _contactPoints;          // what _collisionContacts index
  TriggerContact* findTrigger(const TriggerKey& key);
  void reserveContactLists();
  bool touching(const PairKey& key) const;

  std::vector<PairKey> _spareOverlaps;
  std::vector<std::pair<TriggerKey, TriggerContact>> _spareTriggers;
  std::vector<CollisionContact> _spareCollisions;
  std::vector<ContactPoint> _sparePoints;
  std::vector<RawPoint> _rawPoints;
  std::vector<TriggerEvent> _triggerEvents;
  std::vector<CollisionEvent> _collisionEvents;
  Collision _messageForA, _messageForB;
};

}  // namespace engine::detail
