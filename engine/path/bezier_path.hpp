// SPDX-License-Identifier: MIT
// A Bezier path on an object: the control curve in the object's local space, its
// even-distance table (rebuilt on the first query after a change), and world-space
// queries through the object's transform.
//
// Distances and lengths are measured along the path in its local units, which are world
// metres on an unscaled object (tracks are not scaled). Points, directions, normals and
// rotations are returned in world space; directions and normals stay unit length under a
// uniform scale. See sampled_path.hpp for the accuracy and the side the normal points to.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"
#include "engine/path/bezier_curve.hpp"
#include "engine/path/sampled_path.hpp"

namespace engine {

// Scene fields: "_points" (the whole points array in the layout of bezier_curve.hpp; in
// Automatic mode the handles are re-placed from the anchors), "_anchors" (the anchors
// alone, for a designer who lays a track through the places it passes: when given, it
// takes the place of "_points" and the curve is Automatic), "_isClosed", "_controlMode",
// "_autoControlLength", "_spacing", "_accuracy".
class BezierPath final : public Component {
  HR_COMPONENT(BezierPath)

 public:
  BezierPath();

  // Raised after every change made through this component (points, anchors, closing,
  // control mode or length, spacing, a new curve). Road meshes rebuild on it.
  Event<BezierPath&> PathChangedEvent;

  const BezierCurve& curve() const;
  void setCurve(BezierCurve curve);
  // A new open or closed curve through `anchors` (local space), keeping this path's
  // automatic control length. False (and nothing changes) with fewer than two anchors.
  bool fromPoints(const std::vector<Vector3>& anchors, bool closed);

  int numAnchors() const { return curve().numAnchors(); }
  int numPoints() const { return curve().numPoints(); }
  // Local space; anchor k is index 3k.
  Vector3 point(int index) const { return curve().point(index); }
  bool setPoint(int index, const Vector3& localPosition);
  void addAnchor(const Vector3& localPosition);
  bool removeAnchor(int k);
  bool isClosed() const { return curve().isClosed(); }
  void setClosed(bool closed);
  ControlMode controlMode() const { return curve().controlMode(); }
  void setControlMode(ControlMode mode);
  float autoControlLength() const { return curve().autoControlLength(); }
  void setAutoControlLength(float value);

  // Sampling of the table (see SampledPath).
  float spacing() const { return _spacing; }
  void setSpacing(float metres);
  float accuracy() const { return _accuracy; }
  void setAccuracy(float metres);

  // The table, built now if the curve changed since.
  const SampledPath& sampled() const;
  // Builds the table at once (so that the first query of a frame does not pay for it).
  void refresh() const { (void)sampled(); }

  float length() const { return sampled().length(); }

  Vector3 pointAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 directionAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 normalAtDistance(float d, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Quaternion rotationAtDistance(float d,
                                EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 pointAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 directionAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Vector3 normalAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  Quaternion rotationAtTime(float t, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;

  // Of a world position: the nearest place on the path as a time in [0, 1], a distance
  // along it, and the point itself (world).
  float closestTime(const Vector3& worldPosition) const;
  float closestDistance(const Vector3& worldPosition) const;
  Vector3 closestPoint(const Vector3& worldPosition) const;

 protected:
  void awake() override;

 private:
  void changed();
  // The scene fields below mirror the curve. A loader or cloner writes them before the
  // component wakes; the first use after that takes them up.
  void adoptSerialisedFields() const;
  void adoptSerialisedAnchors() const;
  void mirrorCurve();

  mutable BezierCurve _curve = BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, false);
  std::vector<Vector3> _points;
  // Read once, when the fields are taken up, and then emptied: from then on the curve (and
  // "_points", which mirrors it) is the truth, so a saved path does not carry both.
  std::vector<Vector3> _anchors;
  bool _isClosed = false;
  ControlMode _controlMode = ControlMode::Automatic;
  float _autoControlLength = 0.3f;
  mutable bool _serialisedAdopted = false;
  float _spacing = SampledPath::kDefaultSpacing;
  float _accuracy = SampledPath::kDefaultAccuracy;
  mutable SampledPath _table;
  mutable bool _dirty = true;
};

}  // namespace engine
