// SPDX-License-Identifier: MIT
// Colliders: the shapes the physics world knows an object by. A collider on an object (or a
// child of an object) with a Rigidbody moves with that body; without one it is static
// geometry that follows its transform when a script moves it. A trigger reports overlaps
// (onTriggerEnter/Exit) instead of pushing things apart.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/component.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_material.hpp"

namespace engine {

class Rigidbody;
struct TriangleMesh;

namespace detail {
struct ColliderSlot;
class WorldImpl;

// What the world needs to build a collider's shape, in the collider's local space
// (before the transform's scale).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  std::shared_ptr<const TriangleMesh> mesh{};
};
}  // namespace detail

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return _isTrigger; }
  void setIsTrigger(bool value);
  // The surface in use: the shared material when one is set, else the collider's own.
  const PhysicsMaterial& material() const { return _sharedMaterial ? *_sharedMaterial : _material; }
  // The collider's own values, which apply while no shared material is set.
  void setMaterial(const PhysicsMaterial& material);
  // A material file many colliders use (physics_materials/…); none returns to the own values.
  const AssetRef<PhysicsMaterial>& sharedMaterial() const { return _sharedMaterial; }
  void setSharedMaterial(AssetRef<PhysicsMaterial> material);

  // The world-space box around the collider as the world sees it; empty (zero extents at
  // the object's position) while the collider is off.
  Bounds bounds() const;
  // The body this collider moves with: the nearest enabled Rigidbody on its object or
  // above it, or null for static geometry.
  Rigidbody* attachedRigidbody() const;
  // The point of the collider nearest to `point` (its bounds for a mesh).
  Vector3 closestPoint(const Vector3& point) const;

  virtual detail::ShapeDesc shapeDesc() const = 0;
  uint64_t serial() const { return _serial; }

 protected:
  void onEnable() override;
  void onDisable() override;
  // Setters of the shape's parameters call this (through setShapeValue) so the world
  // rebuilds the shape.
  void shapeChanged();
  template <class T>
  void setShapeValue(T& field, T value) {
    field = std::move(value);
    shapeChanged();
  }

 private:
  friend class detail::WorldImpl;
  detail::ColliderSlot* _slot = nullptr;
  uint64_t _serial;
  bool _isTrigger = false;
  PhysicsMaterial _material;
  AssetRef<PhysicsMaterial> _sharedMaterial;
};

class BoxCollider final : public Collider {
 public:
  const Vector3& center() const { return _center; }
  void setCenter(const Vector3& c) { setShapeValue(_center, c); }
  const Vector3& size() const { return _size; }
  void setSize(const Vector3& s) { setShapeValue(_size, s); }
  detail::ShapeDesc shapeDesc() const override;

 private:
  Vector3 _center{0, 0, 0};
  Vector3 _size{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  const Vector3& center() const { return _center; }
  void setCenter(const Vector3& c) { setShapeValue(_center, c); }
  float radius() const { return _radius; }
  void setRadius(float r) { setShapeValue(_radius, r); }
  detail::ShapeDesc shapeDesc() const override;

 private:
  Vector3 _center{0, 0, 0};
  float _radius = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  const Vector3& center() const { return _center; }
  void setCenter(const Vector3& c) { setShapeValue(_center, c); }
  float radius() const { return _radius; }
  void setRadius(float r) { setShapeValue(_radius, r); }
  // End to end, caps included.
  float height() const { return _height; }
  void setHeight(float h) { setShapeValue(_height, h); }
  // The axis the capsule lies along: 0 = X, 1 = Y, 2 = Z.
  int direction() const { return _direction; }
  void setDirection(int axis);
  detail::ShapeDesc shapeDesc() const override;

 private:
  Vector3 _center{0, 0, 0};
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace engine
