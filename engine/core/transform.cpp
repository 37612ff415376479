// SPDX-License-Identifier: MIT
#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine {

// Derives world poses from local ones on demand. Setters write the local pose and mark the
// transform and its descendants dirty; world getters go through updateCache, which rebuilds
// matrix, rotation and scale from the parent's. World setters convert into the parent's space and
// end in the local setters. The hierarchy itself is kept in the game objects' child lists and the
// scene's roots, which setParent and setSiblingIndex rearrange.
void Transform::markDirty() {
  // Invariant: a dirty transform has only dirty descendants, so the walk can stop early.
  if (_dirty) return;
  _dirty = true;
  for (auto& c : gameObject()._children) c->_transform->markDirty();
}

void Transform::updateCache() const {
  if (!_dirty) return;
  const Transform* p = parent();
  Matrix4 local = trs(_localPosition, _localRotation, _localScale);
  if (p) {
    // localToWorldMatrix() brings the parent up to date first, and through it the ancestors, so
    // the next two lines can read its cached rotation and scale directly. Keep this order.
    _localToWorld = p->localToWorldMatrix() * local;
    _worldRotation = glm::normalize(p->_worldRotation * _localRotation);
    _worldScale = p->_worldScale * _localScale;
  } else {
    _localToWorld = local;
    _worldRotation = _localRotation;
    _worldScale = _localScale;
  }
  _dirty = false;
}

void Transform::setLocalPosition(const Vector3& p) {
  _localPosition = p;
  _dirty = false;  // force the walk: children must be marked even if we were dirty
  markDirty();
}

void Transform::setLocalRotation(const Quaternion& q) {
  _localRotation = glm::normalize(q);
  _dirty = false;
  markDirty();
}

void Transform::setLocalScale(const Vector3& s) {
  _localScale = s;
  _dirty = false;
  markDirty();
}

void Transform::setLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  _dirty = false;
  markDirty();
}

void Transform::restoreLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  _localPosition = p;
  _localRotation = q;
  _dirty = false;
  markDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  // A parent's cache may be stale even when ours is not: markDirty keeps the invariant
  // that a dirty parent has dirty children, so checking ourselves is enough.
  updateCache();
  return _localToWorld;
}

// Inverted anew at each call, not cached: keep the result when converting many points.
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// glm matrices are indexed by column; column 3 holds the translation.
Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::setPosition(const Vector3& p) {
  const Transform* par = parent();
  // The parent's inverse matrix undoes its position, rotation and scale: under an unrotated parent
  // at (10, 0, 0) with scale 2, world (14, 0, 0) becomes local (2, 0, 0).
  setLocalPosition(par ? Vector3(par->worldToLocalMatrix() * Vector4(p, 1.0f)) : p);
}

Quaternion Transform::rotation() const {
  updateCache();
  return _worldRotation;
}

void Transform::setRotation(const Quaternion& q) {
  const Transform* par = parent();
  // World rotation is parent × local, so local is the parent's inverse × q, in that order.
  setLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
  setPosition(p);
  setRotation(q);
}

Vector3 Transform::lossyScale() const {
  updateCache();
  return _worldScale;
}

Vector3 Transform::transformPoint(const Vector3& p) const {
  // A w of 1 lets the translation apply; transformVector passes 0 to leave it out.
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::transformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

Vector3 Transform::inverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * Vector4(v, 0.0f));
}

void Transform::translate(const Vector3& delta, Space space) {
  // Self turns delta by the rotation but does not scale it, so a step of 1 is one world unit at
  // any scale.
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(const Vector3& e, Space space) {
  Quaternion q = euler(e);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes, on the left (below) about the
    // world's.
    setLocalRotation(_localRotation * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    setLocalRotation(_localRotation * angleAxis(degrees, axis));
  } else {
    setRotation(angleAxis(degrees, axis) * rotation());
  }
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = angleAxis(degrees, axis);
  // Swings the arm from the point to the position, then turns the object by the same angle: from
  // (1, 0, 0), 180 degrees about the y axis through the origin ends at (-1, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (sqrMagnitude(d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

Transform* Transform::parent() const {
  GameObject* p = gameObject()._parent;
  return p ? p->_transform : nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent()) t = t->parent();
  return t;
}

// A transform counts as a child of itself; setParent relies on this to refuse parenting an object
// to itself.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == &other) return true;
  }
  return false;
}

size_t Transform::childCount() const { return gameObject()._children.size(); }

Transform* Transform::getChild(size_t index) const {
  auto& list = gameObject()._children;
  return index < list.size() ? list[index]->_transform : nullptr;
}

int Transform::siblingIndex() const {
  GameObject& o = gameObject();
  const ObjectList* list =
      o._parent ? &o._parent->_children : (o._scene ? &o._scene->_roots : nullptr);
  // 0 also stands for an object with neither parent nor scene, so it does not prove a first place.
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].get() == &o) return static_cast<int>(i);
  }
  return 0;
}

void Transform::setSiblingIndex(int index) {
  GameObject& o = gameObject();
  ObjectList* list = o._parent ? &o._parent->_children : (o._scene ? &o._scene->_roots : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &o; });
  if (it == list->end()) return;
  // Moved out before the erase, which would otherwise delete the object.
  std::unique_ptr<GameObject> self = std::move(*it);
  list->erase(it);
  // Clamped against the list without the object: of four siblings three remain, so index 9 becomes
  // 3, the end, and -1 becomes 0.
  size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, list->size());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

// An empty path gives this transform. Each level takes the first child of that name and does not
// come back for a later namesake, so a/b gives null if the first a has no b.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& c : t->gameObject()._children) {
      if (c->name() == part) {
        next = c->_transform;
        break;
      }
    }
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  GameObject& o = gameObject();
  GameObject* np = newParent ? &newParent->gameObject() : nullptr;
  if (np == o._parent) return;
  if (newParent && newParent->isChildOf(*this)) {
    Log::error("Cannot make \"{}\" a child of its own descendant \"{}\".", o.name(), np->name());
    return;
  }
  if (o.isDetached() && !o._parent) {
    Log::error("\"{}\" is a detached root; attach it through its scene or instantiate.", o.name());
    return;
  }
  if (o._teardown == detail::Teardown::Destroying) {
    Log::error("Cannot move \"{}\": it is being destroyed.", o.name());
    return;
  }
  if (np && np->_teardown != detail::Teardown::None) {
    Log::error("Cannot move \"{}\" under \"{}\": \"{}\" is being destroyed.", o.name(), np->name(),
               np->name());
    return;
  }
  if (np && np->isDetached() != o.isDetached()) {
    Log::error("Cannot move \"{}\" between a scene and a detached tree.", o.name());
    return;
  }
  // Read before the links change, since afterwards parent() leads to the new parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  // Take ownership out of the old owner.
  ObjectList& from = o._parent ? o._parent->_children : o._scene->_roots;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &o; });
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);

  Scene* scene = np ? np->_scene : o._scene;
  o._parent = np;
  if (np) {
    np->_children.push_back(std::move(self));
  } else {
    scene->_roots.push_back(std::move(self));
  }
  if (scene != o._scene) detail::Lifecycle::setSceneRecursive(o, scene);

  // The world pose now hangs on another parent, so the whole subtree must be recomputed; clearing
  // the flag first makes markDirty walk it.
  _dirty = false;
  markDirty();
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vector3 ps = np ? np->_transform->lossyScale() : Vec3::one;
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    // Local scale is world over parent scale: 2 under a parent of 4 gives 0.5. Where the parent's
    // is near 0, the world value is taken undivided.
    setLocalScale(
        {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  }
  if (!o.isDetached()) {
    // Done last, so that the active state and the modules are updated with the final parent, scene
    // and pose in place.
    detail::Lifecycle::refreshActive(o);
    if (Engine* e = Engine::tryCurrent()) {
      for (auto& m : e->modules()) m->objectReparented(o);
    }
  }
}

}  // namespace engine
