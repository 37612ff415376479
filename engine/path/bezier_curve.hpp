// SPDX-License-Identifier: MIT
// The control data of a cubic Bezier path: anchors and their control points, open or
// closed, with control points placed automatically or by hand.
//
// Layout of points(): [a0, c0b, c1a, a1, c1b, c2a, a2, ...]. Anchor k is points()[3k];
// the control point after anchor k is 3k + 1, the one before anchor k + 1 is 3k + 2. A
// closed curve has two more control points at the end, [..., a(n-1), c(n-1)b, c0a], and
// its last segment runs from a(n-1) back to a0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

enum class ControlMode {
  // Control points follow the anchors: the tangent at an anchor is the direction from the
  // previous anchor to the next, and each control point sits at autoControlLength() times
  // the distance to the neighbouring anchor along it. setPoint on a control point is
  // refused (logged) in this mode.
  Automatic,
  // Every point is placed by hand; nothing moves by itself.
  Free,
};

class BezierCurve {
 public:
  // Empty (no segment) until anchors are given.
  BezierCurve() = default;

  // An open or closed curve through `anchors` (two or more) with automatic control points.
  // Fewer than two anchors give an empty curve and `error` says so.
  static BezierCurve fromPoints(const std::vector<Vector3>& anchors, bool closed,
                                std::string* error = nullptr);
  // A curve from a full points array in the layout above (Free mode). The count must be
  // 3n + 1 (open) or 3n + 3 (closed) with n ≥ 1 segments; otherwise the curve is empty and
  // `error` names the count.
  static BezierCurve fromControlPoints(const std::vector<Vector3>& points, bool closed,
                                       std::string* error = nullptr);

  const std::vector<Vector3>& points() const { return _points; }
  int numPoints() const { return static_cast<int>(_points.size()); }
  int numAnchors() const;
  int numSegments() const;
  bool isClosed() const { return _closed; }
  bool isEmpty() const { return numSegments() == 0; }

  // Point `index` (anchor k is 3k); an index out of range is an assertion.
  const Vector3& point(int index) const;
  const Vector3& anchor(int k) const { return point(3 * k); }
  // Moves one point. In Automatic mode, moving an anchor re-places the control points
  // around it; moving a control point is refused and returns false. Moving an anchor in
  // Free mode carries its two control points with it.
  bool setPoint(int index, const Vector3& position);
  // A new anchor at the end (open) or before the closing segment (closed).
  void addAnchor(const Vector3& position);
  // Removes anchor k; refused (false) when it would leave fewer than two anchors.
  bool removeAnchor(int k);
  void setClosed(bool closed);

  ControlMode controlMode() const { return _mode; }
  void setControlMode(ControlMode mode);
  // Fraction of the distance to the neighbouring anchor at which automatic control points
  // sit; 0.3 by default. A designer copies it from one path to another.
  float autoControlLength() const { return _autoControlLength; }
  void setAutoControlLength(float value);

  // The four points of segment `s` (0 ≤ s < numSegments()).
  std::array<Vector3, 4> segment(int s) const;
  // The curve at global parameter u in [0, numSegments()]: the integer part picks the
  // segment, the fraction is the segment's own parameter.
  Vector3 evaluate(double u) const;
  // d/du at u; zero only where the control points coincide with the anchor.
  Vector3 derivative(double u) const;

  // Counts changes; a sampled table compares it with the revision it was built from.
  uint64_t revision() const { return _revision; }

 private:
  void placeAutomaticControls();
  void placeAutomaticControlsAround(int anchor);
  int wrapAnchor(int k) const;
  void changed() { ++_revision; }

  std::vector<Vector3> _points;
  bool _closed = false;
  ControlMode _mode = ControlMode::Automatic;
  float _autoControlLength = 0.3f;
  uint64_t _revision = 1;
};

}  // namespace engine
