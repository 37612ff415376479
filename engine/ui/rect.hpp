// SPDX-License-Identifier: MIT
// An axis-aligned rectangle: position of its lower-left corner and its size, y up.
#pragma once

#include <algorithm>

#include "engine/math/math.hpp"

namespace engine {

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect minMax(Vector2 min, Vector2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // A point on the edge is inside, so that two touching rectangles share their edge.
  bool contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  // The point at normalised coordinates (0, 0 lower-left; 1, 1 upper-right).
  Vector2 pointAt(Vector2 n) const { return {x + width * n.x, y + height * n.y}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
