// SPDX-License-Identifier: MIT
// An axis-aligned box by centre and half size: mesh bounds, view culling, collider extents.
#pragma once

#include "engine/math/math.hpp"

namespace engine {

struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size

  static Bounds fromMinMax(const Vector3& min, const Vector3& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool contains(const Vector3& p) const {
    Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
  }
  Vector3 closestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
  void encapsulate(const Vector3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  // The box around this one after an affine transform (exact for the box, loose for what it
  // holds).
  Bounds transformed(const Matrix4& m) const {
    Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(Vector3(m[axis])) * extents[axis];
    return {c, e};
  }
};

}  // namespace engine
