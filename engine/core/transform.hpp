// SPDX-License-Identifier: MIT
// Position, rotation and scale relative to the parent, and the world pose derived from it
// (cached, recomputed when a transform above changes).
#pragma once

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  const Vector3& localPosition() const { return _localPosition; }
  void setLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return _localRotation; }
  void setLocalRotation(const Quaternion& q);
  const Vector3& localScale() const { return _localScale; }
  void setLocalScale(const Vector3& s);
  void setLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
  // Puts back a local pose read from localPosition() and localRotation() bit for bit: the
  // rotation is taken as it is, not normalised again (which can move its last bit).
  void restoreLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  void setPositionAndRotation(const Vector3& p, const Quaternion& q);
  // Degrees, each in [0, 360).
  Vector3 eulerAngles() const { return engine::eulerAngles(rotation()); }
  void setEulerAngles(const Vector3& e) { setRotation(euler(e)); }
  Vector3 localEulerAngles() const { return engine::eulerAngles(_localRotation); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(euler(e)); }
  // The product of the scales up the hierarchy (exact without rotated non-uniform scales).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vec3::forward; }
  Vector3 right() const { return rotation() * Vec3::right; }
  Vector3 up() const { return rotation() * Vec3::up; }
  void setForward(const Vector3& f) { setRotation(lookRotation(f, Vec3::up)); }

  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 transformPoint(const Vector3& p) const;
  Vector3 inverseTransformPoint(const Vector3& p) const;
  // Rotation only.
  Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  // Rotation and scale.
  Vector3 transformVector(const Vector3& v) const;
  Vector3 inverseTransformVector(const Vector3& v) const;

  void translate(const Vector3& delta, Space space = Space::Self);
  void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void lookAt(const Vector3& target, const Vector3& worldUp = Vec3::up);

  Transform* parent() const;
  // Reparents within the same tree (or to the scene root with null). With
  // worldPositionStays the world pose is kept, otherwise the local one.
  void setParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  bool isChildOf(const Transform& other) const;
  size_t childCount() const;
  Transform* getChild(size_t index) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  // A direct child by name, or a path of names separated by '/'.
  Transform* find(std::string_view path) const;

 protected:
  bool canDisable() const override { return false; }

 private:
  friend class GameObject;
  friend class detail::Lifecycle;
  void markDirty();
  void updateCache() const;

  Vector3 _localPosition{0, 0, 0};
  Quaternion _localRotation{1, 0, 0, 0};
  Vector3 _localScale{1, 1, 1};
  mutable bool _dirty = true;
  mutable Matrix4 _localToWorld{1.0f};
  mutable Quaternion _worldRotation{1, 0, 0, 0};
  mutable Vector3 _worldScale{1, 1, 1};
};

}  // namespace engine
