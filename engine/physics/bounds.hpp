// SPDX-License-Identifier: MIT
// An axis-aligned box in world space, as colliders report their extent.
#pragma once

#include "engine/math/math.hpp"

namespace engine {

// Keeps a box as its middle and half size and works out the corners on each call; the containment
// and overlap tests compare those corners axis by axis and count touching faces as inside.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size

  // Needs min <= max on each axis, or the extents turn negative and contains() rejects every
  // point. Corners 2 and 6 on an axis give center 4, extent 2.
  static Bounds fromMinMax(const Vector3& min, const Vector3& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool contains(const Vector3& p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
  }
  bool intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
  }
  Vector3 closestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
};

}  // namespace engine
