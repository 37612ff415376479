// SPDX-License-Identifier: MIT
// Control data of a cubic Bezier path: building, editing, automatic control points.
#include "engine/path/bezier_curve.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/assert.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// Stores a cubic Bezier path as one flat array in which every third point is an anchor, and edits
// and evaluates it. The editing calls keep that spacing intact, since anchor and segment lookups
// are plain index arithmetic. In Automatic mode they also recompute the handles from the anchors,
// while Free mode leaves handles where they were put. A successful edit raises the revision, which
// lets holders of derived data notice it. Evaluation splits a global parameter into a segment and
// a local parameter, then works on that segment's four points.
Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : fallback;
}

}  // namespace

BezierCurve BezierCurve::fromPoints(const std::vector<Vector3>& anchors, bool closed,
                                    std::string* error) {
  BezierCurve curve;
  if (anchors.size() < 2) {
    if (error) *error = fmt::format("a path needs at least 2 anchors, got {}", anchors.size());
    return curve;
  }
  curve._closed = closed;
  curve._points.reserve(anchors.size() * 3 + 3);
  for (size_t k = 0; k < anchors.size(); ++k) {
    // Placeholders keep anchor k at index 3k, which the automatic placement relies on when it
    // reads the anchors. Three open anchors give 7 points.
    if (k > 0) {
      curve._points.push_back(anchors[k]);  // control points, placed below
      curve._points.push_back(anchors[k]);
    }
    curve._points.push_back(anchors[k]);
  }
  // The closing segment needs the last anchor's outgoing handle and the first anchor's incoming
  // one: three closed anchors give 9 points.
  if (closed) {
    curve._points.push_back(anchors.back());
    curve._points.push_back(anchors.front());
  }
  curve.placeAutomaticControls();
  return curve;
}

BezierCurve BezierCurve::fromControlPoints(const std::vector<Vector3>& points, bool closed,
                                           std::string* error) {
  BezierCurve curve;
  size_t n = points.size();
  // Open curves have 4, 7, 10 and so on points, closed ones 6, 9, 12 and so on.
  bool ok = closed ? (n >= 6 && n % 3 == 0) : (n >= 4 && n % 3 == 1);
  if (!ok) {
    if (error) {
      *error = fmt::format("{} control points do not make {} Bezier path (need {})", n,
                           closed ? "a closed" : "an open",
                           closed ? "3n, n >= 2 anchors" : "3n + 1, n >= 1 segments");
    }
    return curve;
  }
  curve._points = points;
  curve._closed = closed;
  // Free mode keeps the given handles; Automatic would replace them at the next edit.
  curve._mode = ControlMode::Free;
  return curve;
}

int BezierCurve::numAnchors() const {
  if (_points.empty()) return 0;
  // The + 2 rounds up for the open layout: 7 points give 3 anchors, and a lone first point gives
  // 1.
  return _closed ? static_cast<int>(_points.size()) / 3 : static_cast<int>(_points.size() + 2) / 3;
}

int BezierCurve::numSegments() const {
  int anchors = numAnchors();
  if (anchors < 2) return 0;
  return _closed ? anchors : anchors - 1;
}

const Vector3& BezierCurve::point(int index) const {
  ENGINE_ASSERT(index >= 0 && index < numPoints(), "Bezier point index out of range");
  return _points[static_cast<size_t>(index)];
}

int BezierCurve::wrapAnchor(int k) const {
  int n = numAnchors();
  // The second modulo handles negative k, for which % gives a negative result: with n = 4, -1
  // becomes 3. There must be at least one anchor.
  return ((k % n) + n) % n;
}

bool BezierCurve::setPoint(int index, const Vector3& position) {
  if (index < 0 || index >= numPoints()) {
    Log::error("BezierCurve::setPoint: index {} is out of range (0..{})", index, numPoints() - 1);
    return false;
  }
  bool isAnchor = index % 3 == 0;
  if (!isAnchor && _mode == ControlMode::Automatic) {
    Log::warn(
        "BezierCurve::setPoint: control point {} is placed automatically; switch the "
        "path to free control points to move it",
        index);
    return false;
  }
  if (isAnchor) {
    Vector3 delta = position - _points[static_cast<size_t>(index)];
    _points[static_cast<size_t>(index)] = position;
    if (_mode == ControlMode::Automatic) {
      placeAutomaticControlsAround(index / 3);
    } else {
      // The handles travel with their anchor so that a drag keeps the shape around it.
      int n = numPoints();
      for (int offset : {-1, 1}) {
        int c = index + offset;
        // On a closed curve the handle before anchor 0 is the last point, so index -1 wraps to n -
        // 1. On an open curve an end anchor has one handle and the range test skips the other.
        if (_closed) c = (c + n) % n;
        if (c >= 0 && c < n) _points[static_cast<size_t>(c)] += delta;
      }
    }
  } else {
    _points[static_cast<size_t>(index)] = position;
  }
  changed();
  return true;
}

void BezierCurve::addAnchor(const Vector3& position) {
  if (_points.empty()) {
    // A single anchor makes no segment yet; evaluate returns that point until a second one is
    // added.
    _points.push_back(position);
    changed();
    return;
  }
  if (_closed) {
    // Insert before the two closing control points.
    size_t at = _points.size() - 2;
    Vector3 last = _points[at - 1];
    // Three points go in so that anchors stay at multiples of three. With two anchors, at is 4,
    // the new anchor lands at index 6 and two handles still follow it.
    _points.insert(_points.begin() + static_cast<std::ptrdiff_t>(at), {last, position, position});
  } else {
    Vector3 last = _points.back();
    // Both handles lie on the straight line between the anchors: from 0 to 10 with a length of 0.3
    // they sit at 3 and 7. Free mode keeps them; Automatic re-places them below.
    Vector3 handle = last + (position - last) * _autoControlLength;
    Vector3 back = position - (position - last) * _autoControlLength;
    _points.push_back(handle);
    _points.push_back(back);
    _points.push_back(position);
  }
  if (_mode == ControlMode::Automatic) placeAutomaticControls();
  changed();
}

bool BezierCurve::removeAnchor(int k) {
  int anchors = numAnchors();
  if (k < 0 || k >= anchors) {
    Log::error("BezierCurve::removeAnchor: anchor {} is out of range (0..{})", k, anchors - 1);
    return false;
  }
  if (anchors <= 2) {
    Log::warn("BezierCurve::removeAnchor: a path keeps at least 2 anchors");
    return false;
  }
  std::vector<Vector3> anchorList;
  for (int i = 0; i < anchors; ++i) {
    if (i != k) anchorList.push_back(anchor(i));
  }
  if (_mode == ControlMode::Automatic) {
    BezierCurve rebuilt = fromPoints(anchorList, _closed);
    _points = std::move(rebuilt._points);
  } else {
    // Drop the anchor with its two handles; at the open ends drop the handle pair that
    // belonged to the vanished segment.
    int i = 3 * k;
    if (!_closed && k == 0) {
      // Removes a0, c0b and c1a, so that a1 becomes the first point.
      _points.erase(_points.begin(), _points.begin() + 3);
    } else if (!_closed && k == anchors - 1) {
      _points.erase(_points.end() - 3, _points.end());
    } else if (k == 0) {
      // Closed: the handle before a0 is the last point.
      _points.erase(_points.begin(), _points.begin() + 2);
      _points.pop_back();
      // With three anchors, c1a, a1, c1b, c2a, a2, c2b remain at this point. Rotating by one puts
      // a1 at index 0 and leaves c1a at the end as the handle that closes onto it.
      std::rotate(_points.begin(), _points.begin() + 1, _points.end());
    } else {
      // The outer handles of the two neighbours survive and shape the single segment that now
      // joins them.
      _points.erase(_points.begin() + (i - 1), _points.begin() + (i + 2));
    }
  }
  changed();
  return true;
}

void BezierCurve::setClosed(bool closed) {
  if (closed == _closed) return;
  if (numAnchors() < 2) {
    _closed = closed;
    changed();
    return;
  }
  _closed = closed;
  if (closed) {
    Vector3 last = _points.back();
    Vector3 first = _points.front();
    _points.push_back(last + (first - last) * _autoControlLength);
    _points.push_back(first - (first - last) * _autoControlLength);
  } else {
    // The last two points belong to the closing segment alone, so dropping them leaves a valid
    // open layout.
    _points.pop_back();
    _points.pop_back();
  }
  if (_mode == ControlMode::Automatic) placeAutomaticControls();
  changed();
}

void BezierCurve::setControlMode(ControlMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  // Handles placed by hand are overwritten here. Going back to Free does not restore them; it
  // keeps the automatic positions.
  if (_mode == ControlMode::Automatic) placeAutomaticControls();
  changed();
}

void BezierCurve::setAutoControlLength(float value) {
  float clamped = std::max(0.0f, value);
  // An unchanged value leaves the revision alone, and BezierPath depends on that to decide whether
  // to announce a change.
  if (clamped == _autoControlLength) return;
  _autoControlLength = clamped;
  if (_mode == ControlMode::Automatic) placeAutomaticControls();
  changed();
}

void BezierCurve::placeAutomaticControls() {
  int anchors = numAnchors();
  for (int k = 0; k < anchors; ++k) placeAutomaticControlsAround(k);
}

void BezierCurve::placeAutomaticControlsAround(int centre) {
  int anchors = numAnchors();
  if (anchors < 2) return;
  int n = numPoints();
  auto at = [&](int i) -> Vector3& {
    if (_closed) i = ((i % n) + n) % n;
    return _points[static_cast<size_t>(i)];
  };
  // An anchor's handles depend on its neighbours, and the end handles of an open curve on
  // the next handle in, so re-place the anchor and two anchors either side.
  auto place = [&](int k) {
    bool hasPrev = _closed || k > 0;
    bool hasNext = _closed || k < anchors - 1;
    Vector3 a = anchor(k);
    if (hasPrev && hasNext) {
      Vector3 p = anchor(wrapAnchor(k - 1));
      Vector3 q = anchor(wrapAnchor(k + 1));
      Vector3 toNext = q - a;
      Vector3 toPrev = p - a;
      // Subtracting unit directions makes both neighbours count equally, however far away they
      // are. With the previous anchor 1 to the left and the next 10 ahead, the tangent points
      // halfway between right and ahead. The difference vanishes when both neighbours lie in the
      // same direction; then the line from p to q is used, or world forward if they coincide, as
      // on a closed curve of two anchors.
      Vector3 tangent = unitOr(unitOr(toNext, Vec3::zero) - unitOr(toPrev, Vec3::zero),
                               unitOr(q - p, Vec3::forward));
      // Both handles share one tangent, so the curve passes the anchor without a corner, but each
      // is scaled by its own side: at 0.3, neighbours 10 and 2 away give lengths 3 and 0.6.
      at(3 * k + 1) = a + tangent * glm::length(toNext) * _autoControlLength;
      at(3 * k - 1) = a - tangent * glm::length(toPrev) * _autoControlLength;
    }
  };
  auto placeEnds = [&]() {
    if (_closed) return;
    // An open end's handle points at the neighbouring handle, so the curve leaves the end
    // heading for where the next anchor's tangent takes it.
    Vector3 a0 = anchor(0);
    Vector3 a1 = anchor(1);
    // With only two anchors the neighbouring handle is itself an end handle, so the target is the
    // other anchor and the curve is straight.
    Vector3 target0 = anchors > 2 ? at(2) : a1;
    at(1) = a0 + unitOr(target0 - a0, Vec3::forward) * glm::length(a1 - a0) * _autoControlLength;
    int last = anchors - 1;
    Vector3 an = anchor(last);
    Vector3 ap = anchor(last - 1);
    Vector3 targetN = anchors > 2 ? at(3 * last - 2) : ap;
    at(3 * last - 1) =
        an + unitOr(targetN - an, Vec3::back) * glm::length(an - ap) * _autoControlLength;
  };
  for (int k = centre - 2; k <= centre + 2; ++k) {
    if (_closed) {
      place(wrapAnchor(k));
    } else if (k >= 0 && k < anchors) {
      place(k);
    }
  }
  // Must come last, because the end handles aim at inner handles that the loop has just moved.
  placeEnds();
}

std::array<Vector3, 4> BezierCurve::segment(int s) const {
  ENGINE_ASSERT(s >= 0 && s < numSegments(), "Bezier segment index out of range");
  size_t i = static_cast<size_t>(3 * s);
  size_t n = _points.size();
  // The modulo matters for the closing segment: with 9 points, segment 2 uses points 6, 7, 8 and
  // 0.
  return {_points[i], _points[i + 1], _points[i + 2], _points[(i + 3) % n]};
}

namespace {

// The segment and its own parameter for a global parameter.
void splitParameter(double u, int segments, int& s, double& t) {
  u = std::clamp(u, 0.0, static_cast<double>(segments));
  // The very end belongs to the last segment: u = 3 with three segments gives s = 2 and t = 1
  // instead of a segment that does not exist.
  s = std::min(static_cast<int>(u), segments - 1);
  t = u - s;
}

}  // namespace

Vector3 BezierCurve::evaluate(double u) const {
  int segments = numSegments();
  if (segments == 0) return _points.empty() ? Vec3::zero : _points.front();
  int s;
  double t;
  splitParameter(u, segments, s, t);
  auto p = segment(s);
  double mt = 1.0 - t;
  double b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
  glm::dvec3 r =
      glm::dvec3(p[0]) * b0 + glm::dvec3(p[1]) * b1 + glm::dvec3(p[2]) * b2 + glm::dvec3(p[3]) * b3;
  return Vector3(r);
}

// Each segment spans one unit of u, so its own derivative needs no scaling. At a whole u inside
// the range the later segment answers, which matters in Free mode, where the two sides of an
// anchor may differ.
Vector3 BezierCurve::derivative(double u) const {
  int segments = numSegments();
  if (segments == 0) return Vec3::zero;
  int s;
  double t;
  splitParameter(u, segments, s, t);
  auto p = segment(s);
  double mt = 1.0 - t;
  glm::dvec3 d = (glm::dvec3(p[1]) - glm::dvec3(p[0])) * (3 * mt * mt) +
                 (glm::dvec3(p[2]) - glm::dvec3(p[1])) * (6 * mt * t) +
                 (glm::dvec3(p[3]) - glm::dvec3(p[2])) * (3 * t * t);
  return Vector3(d);
}

}  // namespace engine
