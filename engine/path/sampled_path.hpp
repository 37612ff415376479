// SPDX-License-Identifier: MIT
// A Bezier curve sampled at even distances, for fast queries by distance, by time and by
// nearness. Everything here is in the curve's own (local) space; BezierPath adds the
// transform.
//
// Accuracy. The table stores, every spacing() along the curve, the curve parameter at that
// distance. A query by distance interpolates the parameter between the two neighbouring
// samples and then corrects it with one Newton step on the exact arc length, so that:
//   * the point returned lies on the curve itself (not on a chord), to float rounding;
//   * its arc length from the start differs from the distance asked by at most
//     kDistanceTolerance (measured on curved 3D test paths at the default spacing; the
//     error grows with spacing² / radius of curvature for coarser tables);
//   * length() is the arc length to within the build's `accuracy` (metres), default 1e-4.
// closestDistance() searches the sampled polyline with bounding boxes and refines the
// answer on the exact curve; closestDistance(pointAtDistance(d)) returns d to the same
// tolerance wherever the path does not come back near itself.
//
// The normal is horizontal across the path: normalize(cross(up, direction)) with up = +Y
// of the curve's space. It points to the right of the direction of travel: +X on a path
// heading +Z. Where the path runs straight up or down it takes the normal of the nearest
// sample that has one, so it never flips or vanishes.
#pragma once

#include <vector>

#include "engine/math/math.hpp"
#include "engine/path/bezier_curve.hpp"

namespace engine {

// What a query does with a distance (or time) beyond the ends. The numbers are stored in
// scene files.
enum class EndOfPathInstruction {
  Loop = 0,     // wraps around: past the end starts again at the start (the end is the end)
  Reverse = 1,  // ping-pongs: past the end comes back towards the start
  Stop = 2,     // clamps to the ends
};

class SampledPath {
 public:
  static constexpr float kDefaultSpacing = 0.1f;
  static constexpr float kDefaultAccuracy = 1e-4f;
  static constexpr float kDistanceTolerance = 1e-4f;

  // Empty: length 0, every point (0, 0, 0).
  SampledPath() = default;
  // `spacing` is the distance between samples in curve units (clamped to at least 1e-3);
  // the table adjusts it slightly so that the last sample lands on the end. `accuracy` is
  // the largest tolerated error of the length, in curve units.
  explicit SampledPath(const BezierCurve& curve, float spacing = kDefaultSpacing,
                       float accuracy = kDefaultAccuracy);

  const BezierCurve& curve() const { return _curve; }
  bool isEmpty() const { return _params.empty(); }
  bool isClosed() const { return _curve.isClosed(); }
  float length() const { return _length; }
  float spacing() const { return _step; }
  int sampleCount() const { return static_cast<int>(_points.size()); }
  const std::vector<Vector3>& samplePoints() const { return _points; }
  // The curve's revision this table was built from.
  uint64_t builtRevision() const { return _revision; }

  // A distance or time after the end-of-path rule: in [0, length()] / [0, 1].
  float resolveDistance(float distance, EndOfPathInstruction end) const;

  Vector3 pointAtDistance(float distance,
                          EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Unit tangent, in the direction of increasing distance.
  Vector3 directionAtDistance(float distance,
                              EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Unit, horizontal, to the right of the direction (see above).
  Vector3 normalAtDistance(float distance,
                           EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // lookRotation(direction, up) with up = cross(direction, normal): forward along the path,
  // right along the normal.
  Quaternion rotationAtDistance(float distance,
                                EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

  // Time is the fraction of the length: time t is distance t × length().
  Vector3 pointAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 directionAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 normalAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Quaternion rotationAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

  // Distance along the path of the curve point nearest to `point` (curve space).
  float closestDistance(const Vector3& point) const;
  // The same as a time in [0, 1].
  float closestTime(const Vector3& point) const;
  Vector3 closestPoint(const Vector3& point) const;

  // The curve parameter (see BezierCurve::evaluate) at a distance in [0, length()], and back.
  double parameterAtDistance(float distance) const;
  float distanceAtParameter(double u) const;

 private:
  struct Frame {
    Vector3 point;
    Vector3 direction;
    Vector3 normal;
  };
  struct Box {
    Vector3 lo;
    Vector3 hi;
    int first;  // first child (chunk or interval)
    int count;
  };

  Frame frameAt(float resolvedDistance) const;
  Vector3 directionAtParameter(double u, int interval) const;
  Vector3 normalFor(const Vector3& direction, int interval, float fraction) const;
  double arcLength(double u0, double u1) const;
  int intervalOf(float distance, float& fraction) const;
  void buildNormals();
  void buildBoxes(float slack);
  // Nearest point of the sampled polyline: the interval and the fraction along it.
  void closestOnPolyline(const Vector3& point, int& interval, float& fraction) const;
  double refineClosest(const Vector3& point, int interval, float fraction) const;

  BezierCurve _curve;
  uint64_t _revision = 0;
  float _length = 0.0f;
  float _step = 0.0f;
  std::vector<double> _params;   // curve parameter at sample k (distance k × _step)
  std::vector<Vector3> _points;  // curve point at sample k
  std::vector<Vector3> _normals;
  std::vector<Box> _chunks;  // runs of intervals
  std::vector<Box> _groups;  // runs of chunks
};

}  // namespace engine
