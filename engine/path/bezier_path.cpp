// SPDX-License-Identifier: MIT
// Bezier path component: editing, lazy table, world-space queries.
#include "engine/path/bezier_path.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

// Wraps a curve in a component whose serialised fields mirror it, and answers queries in world
// space. Loaded fields are turned into the curve once, on awake or at the first access that needs
// them. Edits go to the curve and then through changed(), which refreshes the mirror, marks the
// sampled table stale and raises the event. Queries go through sampled(), which rebuilds the table
// when needed, and convert between local and world space around it.
BezierPath::BezierPath() { mirrorCurve(); }

void BezierPath::mirrorCurve() {
  _points = _curve.points();
  // adoptSerialisedFields prefers anchors whenever there are some, so leaving old ones here would
  // put them ahead of the current points.
  _anchors.clear();
  _isClosed = _curve.isClosed();
  _controlMode = _curve.controlMode();
  _autoControlLength = _curve.autoControlLength();
}

void BezierPath::awake() { adoptSerialisedFields(); }

const BezierCurve& BezierPath::curve() const {
  adoptSerialisedFields();
  return _curve;
}

void BezierPath::adoptSerialisedFields() const {
  if (_serialisedAdopted) return;
  // Set before the work, so that bad fields are reported once and not at each query.
  _serialisedAdopted = true;
  if (!_anchors.empty()) {
    adoptSerialisedAnchors();
    return;
  }
  // The constructor mirrored the curve into the fields, so equality means that nothing different
  // was loaded and no rebuild is needed.
  bool same = _points == _curve.points() && _isClosed == _curve.isClosed() &&
              _controlMode == _curve.controlMode() &&
              _autoControlLength == _curve.autoControlLength();
  if (same) return;
  std::string error;
  BezierCurve curve = BezierCurve::fromControlPoints(_points, _isClosed, &error);
  if (curve.isEmpty()) {
    Log::error("BezierPath on '{}': field \"_points\": {}; the path keeps its default shape",
               gameObject().name(), error);
    // Puts the rejected fields back in line with the curve that stays in use.
    const_cast<BezierPath*>(this)->mirrorCurve();
    return;
  }
  // The length goes in while the curve is still in Free mode and moves nothing. If the mode is
  // Automatic, the next call then places the handles with that length, replacing the loaded ones.
  curve.setAutoControlLength(_autoControlLength);
  curve.setControlMode(_controlMode);
  _curve = std::move(curve);
  _dirty = true;
  const_cast<BezierPath*>(this)->mirrorCurve();
}

// Builds from anchors alone, so the handles are automatic and the mirror afterwards holds the
// complete points array.
void BezierPath::adoptSerialisedAnchors() const {
  std::string error;
  BezierCurve curve = BezierCurve::fromPoints(_anchors, _isClosed, &error);
  if (curve.isEmpty()) {
    Log::error("BezierPath on '{}': field \"_anchors\": {}; the path keeps its default shape",
               gameObject().name(), error);
    _curve = BezierCurve::fromPoints({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, false);
  } else {
    curve.setAutoControlLength(_autoControlLength);
    _curve = std::move(curve);
  }
  _dirty = true;
  const_cast<BezierPath*>(this)->mirrorCurve();
}

void BezierPath::changed() {
  // From here on the curve is the authority; adopting the fields later must not undo an edit.
  _serialisedAdopted = true;
  mirrorCurve();
  _dirty = true;
  // Raised last, so that a listener that samples the path already gets the new shape.
  PathChangedEvent.raise(*this);
}

void BezierPath::setCurve(BezierCurve curve) {
  adoptSerialisedFields();
  _curve = std::move(curve);
  changed();
}

bool BezierPath::fromPoints(const std::vector<Vector3>& anchors, bool closed) {
  adoptSerialisedFields();
  std::string error;
  BezierCurve curve = BezierCurve::fromPoints(anchors, closed, &error);
  if (curve.isEmpty()) {
    Log::error("BezierPath on '{}': {}", gameObject().name(), error);
    return false;
  }
  // A new curve starts with the default handle length; this carries over the one set on this path.
  curve.setAutoControlLength(_curve.autoControlLength());
  setCurve(std::move(curve));
  return true;
}

bool BezierPath::setPoint(int index, const Vector3& localPosition) {
  // The loaded shape has to be in place before the edit, or the index would refer to the default
  // curve.
  adoptSerialisedFields();
  if (!_curve.setPoint(index, localPosition)) return false;
  changed();
  return true;
}

void BezierPath::addAnchor(const Vector3& localPosition) {
  adoptSerialisedFields();
  _curve.addAnchor(localPosition);
  changed();
}

bool BezierPath::removeAnchor(int k) {
  adoptSerialisedFields();
  if (!_curve.removeAnchor(k)) return false;
  changed();
  return true;
}

void BezierPath::setClosed(bool closed) {
  adoptSerialisedFields();
  if (closed == _curve.isClosed()) return;
  _curve.setClosed(closed);
  changed();
}

void BezierPath::setControlMode(ControlMode mode) {
  adoptSerialisedFields();
  if (mode == _curve.controlMode()) return;
  _curve.setControlMode(mode);
  changed();
}

void BezierPath::setAutoControlLength(float value) {
  adoptSerialisedFields();
  // The curve clamps the value, so comparing revisions shows whether anything really changed: -1
  // on a length of 0 raises no event.
  uint64_t before = _curve.revision();
  _curve.setAutoControlLength(value);
  if (_curve.revision() != before) changed();
}

void BezierPath::setSpacing(float metres) {
  // The negated test also refuses NaN.
  if (!(metres > 0.0f)) {
    Log::error("BezierPath on '{}': spacing must be above 0, got {}", gameObject().name(), metres);
    return;
  }
  _spacing = metres;
  changed();
}

void BezierPath::setAccuracy(float metres) {
  if (!(metres > 0.0f)) {
    Log::error("BezierPath on '{}': accuracy must be above 0, got {}", gameObject().name(), metres);
    return;
  }
  _accuracy = metres;
  changed();
}

const SampledPath& BezierPath::sampled() const {
  adoptSerialisedFields();
  // The revision alone is not enough: a replacement curve has its own count, which may equal the
  // one the table was built from, and spacing or accuracy do not touch it. Several edits in a row
  // cost one rebuild, at the next query.
  if (_dirty || _table.builtRevision() != _curve.revision()) {
    _table = SampledPath(_curve, _spacing, _accuracy);
    _dirty = false;
  }
  return _table;
}

Vector3 BezierPath::pointAtDistance(float d, EndOfPathInstruction end) const {
  // The distance is measured along the curve in local space; only the resulting point is converted
  // to world space.
  return transform().transformPoint(sampled().pointAtDistance(d, end));
}
Vector3 BezierPath::directionAtDistance(float d, EndOfPathInstruction end) const {
  return transform().transformDirection(sampled().directionAtDistance(d, end));
}
Vector3 BezierPath::normalAtDistance(float d, EndOfPathInstruction end) const {
  return transform().transformDirection(sampled().normalAtDistance(d, end));
}
Quaternion BezierPath::rotationAtDistance(float d, EndOfPathInstruction end) const {
  // The local rotation is applied first and the object's rotation on top, so turning the object
  // turns the whole path.
  return transform().rotation() * sampled().rotationAtDistance(d, end);
}
Vector3 BezierPath::pointAtTime(float t, EndOfPathInstruction end) const {
  return transform().transformPoint(sampled().pointAtTime(t, end));
}
Vector3 BezierPath::directionAtTime(float t, EndOfPathInstruction end) const {
  return transform().transformDirection(sampled().directionAtTime(t, end));
}
Vector3 BezierPath::normalAtTime(float t, EndOfPathInstruction end) const {
  return transform().transformDirection(sampled().normalAtTime(t, end));
}
Quaternion BezierPath::rotationAtTime(float t, EndOfPathInstruction end) const {
  return transform().rotation() * sampled().rotationAtTime(t, end);
}

float BezierPath::closestTime(const Vector3& worldPosition) const {
  return sampled().closestTime(transform().inverseTransformPoint(worldPosition));
}
float BezierPath::closestDistance(const Vector3& worldPosition) const {
  return sampled().closestDistance(transform().inverseTransformPoint(worldPosition));
}
Vector3 BezierPath::closestPoint(const Vector3& worldPosition) const {
  // The search runs in local space, so the position is converted on the way in and the result on
  // the way out.
  return transform().transformPoint(
      sampled().closestPoint(transform().inverseTransformPoint(worldPosition)));
}

}  // namespace engine
