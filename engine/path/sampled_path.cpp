// SPDX-License-Identifier: MIT
// Even-distance sampling of a Bezier curve and the queries made of it.
#include "engine/path/sampled_path.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Converts between distance along a curve and its parameter, and finds the place on it nearest to
// a point. The constructor measures the arc length, places samples at equal distances and derives
// normals and two levels of bounding boxes from them. Distance queries resolve the end-of-path
// rule, look up the sample interval and correct the parameter with Newton steps on arcLength.
// Nearest-point queries search the chords between samples through the boxes, then refine on the
// curve itself. A parameter's whole part is the segment and its fraction the place within it.
constexpr int kChunkIntervals = 16;
constexpr int kGroupChunks = 16;
constexpr int kMaxPiecesPerSegment = 1 << 14;

// Five-point Gauss-Legendre on [-1, 1]: exact for polynomials up to degree 9, and the speed
// of a cubic is the square root of a quartic, smooth away from cusps.
constexpr std::array<double, 5> kNodes{0.0, -0.5384693101056831, 0.5384693101056831,
                                       -0.9061798459386640, 0.9061798459386640};
// Matched to kNodes by index. They sum to 2, the width of [-1, 1], so multiplying by half an
// interval's width gives the integral over it.
constexpr std::array<double, 5> kWeights{0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                         0.2369268850561891, 0.2369268850561891};

Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
  float len = glm::length(v);
  return len > 1e-9f ? v / len : fallback;
}

// Per axis the gap to the box, or 0 between its faces: with x = 5 and a box from 0 to 3, max(-5,
// 2) gives 2. A point inside gets 0.
float sqrDistanceToBox(const Vector3& p, const Vector3& lo, const Vector3& hi) {
  Vector3 d = glm::max(glm::max(lo - p, p - hi), Vector3(0.0f));
  return glm::dot(d, d);
}

}  // namespace

double SampledPath::arcLength(double u0, double u1) const {
  // A reversed range gives a negative length, so the result keeps its sign whichever way round the
  // bounds come.
  if (u1 < u0) return -arcLength(u1, u0);
  double total = 0.0;
  double a = u0;
  while (a < u1) {
    // Integrate within one segment at a time: the speed has a kink at anchors.
    double b = std::min(u1, std::floor(a) + 1.0);
    // Makes sure that the loop advances. Normally the cut is at the next whole number: 0.5 to 2.25
    // is integrated as 0.5 to 1, 1 to 2 and 2 to 2.25.
    if (b <= a) b = u1;
    double half = 0.5 * (b - a), mid = 0.5 * (a + b);
    double sum = 0.0;
    for (size_t i = 0; i < kNodes.size(); ++i) {
      // Evaluate inside [a, b) so a piece ending on an anchor uses the right segment.
      double u = mid + half * kNodes[i];
      sum += kWeights[i] * glm::length(glm::dvec3(_curve.derivative(u)));
    }
    total += sum * half;
    a = b;
  }
  return total;
}

SampledPath::SampledPath(const BezierCurve& curve, float spacing, float accuracy)
    : _curve(curve), _revision(curve.revision()) {
  int segments = _curve.numSegments();
  if (segments == 0) return;
  // Lower limits keep the division by spacing finite and the refinement below from chasing a
  // tolerance of zero.
  spacing = std::max(spacing, 1e-3f);
  accuracy = std::max(accuracy, 1e-7f);

  // Per segment, pieces of equal parameter with their cumulative arc length, refined until
  // the segment's length settles within its share of `accuracy`.
  struct Piece {
    // A parameter range and the path length at its two ends, counted from the start of the whole
    // path. Neighbouring pieces share their end values, so the lengths have no gaps.
    double u0, u1;
    double s0, s1;
  };
  std::vector<Piece> pieces;
  double total = 0.0;
  for (int s = 0; s < segments; ++s) {
    int n = 8;
    auto lengthWith = [&](int count) {
      double sum = 0.0;
      for (int i = 0; i < count; ++i) {
        sum +=
            arcLength(s + static_cast<double>(i) / count, s + static_cast<double>(i + 1) / count);
      }
      return sum;
    };
    double previous = lengthWith(n);
    while (n < kMaxPiecesPerSegment) {
      double next = lengthWith(n * 2);
      n *= 2;
      // Each segment gets an equal share: an accuracy of 0.001 over 4 segments asks for a change
      // below 0.00025. A segment that never settles stops at kMaxPiecesPerSegment.
      bool settled = std::fabs(next - previous) < accuracy / segments;
      previous = next;
      if (settled) break;
    }
    for (int i = 0; i < n; ++i) {
      double u0 = s + static_cast<double>(i) / n, u1 = s + static_cast<double>(i + 1) / n;
      double len = arcLength(u0, u1);
      pieces.push_back({u0, u1, total, total + len});
      total += len;
    }
  }

  _length = static_cast<float>(total);
  // Rounding to a whole number puts the last sample exactly on the end, so the real step differs a
  // little from the spacing: 10.3 at 0.5 gives 21 intervals of about 0.490. A path shorter than
  // half the spacing still gets one interval.
  int intervals = std::max(1, static_cast<int>(std::lround(total / spacing)));
  double step = total / intervals;
  _step = static_cast<float>(step);
  _params.resize(static_cast<size_t>(intervals) + 1);
  // Both ends are set outright, not solved for, because distanceAtParameter compares against them
  // to return exactly 0 or the full length.
  _params.front() = 0.0;
  _params.back() = static_cast<double>(segments);
  size_t piece = 0;
  for (int k = 1; k < intervals; ++k) {
    // Targets only grow, so the piece index never has to go back and the whole table takes one
    // pass over the pieces.
    double target = k * step;
    while (piece + 1 < pieces.size() && pieces[piece].s1 < target) ++piece;
    const Piece& p = pieces[piece];
    double span = p.s1 - p.s0;
    // First guess by proportion: for a piece from length 2.0 to 2.5 and parameter 0.25 to 0.375,
    // target 2.1 gives 0.275.
    double u = span > 0 ? p.u0 + (target - p.s0) / span * (p.u1 - p.u0) : p.u0;
    for (int iteration = 0; iteration < 4; ++iteration) {
      double speed = glm::length(glm::dvec3(_curve.derivative(u)));
      if (speed < 1e-12) break;
      double error = p.s0 + arcLength(p.u0, u) - target;
      // Newton step: arc length grows with the parameter at the rate of the speed, so error /
      // speed is the correction. The clamp keeps a slow spot from throwing u out of its piece, and
      // at almost zero speed the guess stands.
      u = std::clamp(u - error / speed, p.u0, p.u1);
      if (std::fabs(error) < 1e-9) break;
    }
    _params[static_cast<size_t>(k)] = u;
  }
  _points.resize(_params.size());
  for (size_t k = 0; k < _params.size(); ++k) _points[k] = _curve.evaluate(_params[k]);

  // How far the curve strays from the chords; the boxes grow by it so that the polyline
  // search cannot miss the true nearest interval.
  float slack = 0.0f;
  for (size_t k = 0; k + 1 < _params.size(); ++k) {
    Vector3 mid = _curve.evaluate(0.5 * (_params[k] + _params[k + 1]));
    // Measured only at the middle parameter of each interval; the factor and the constant passed
    // to buildBoxes below add a margin.
    slack = std::max(slack, glm::length(mid - 0.5f * (_points[k] + _points[k + 1])));
  }
  buildNormals();
  buildBoxes(slack * 1.5f + 1e-5f);
}

void SampledPath::buildNormals() {
  size_t n = _points.size();
  _normals.assign(n, Vec3::zero);
  std::vector<bool> valid(n, false);
  std::vector<Vector3> tangents(n);
  for (size_t k = 0; k < n; ++k) {
    // The last sample has no interval after it and uses the one before. There are at least two
    // samples here, so n - 2 cannot wrap round.
    int interval = static_cast<int>(std::min(k, n - 2));
    tangents[k] = directionAtParameter(_params[k], interval);
    Vector3 c = glm::cross(Vec3::up, tangents[k]);
    // For a unit tangent this length is the sine of its angle to the vertical. Near zero the cross
    // product has no dependable direction, so the sample is left to be filled in below.
    if (glm::length(c) > 1e-4f) {
      _normals[k] = glm::normalize(c);
      valid[k] = true;
    }
  }
  bool any = std::find(valid.begin(), valid.end(), true) != valid.end();
  if (!any) {
    // A path that runs straight up or down throughout: take +X as the across direction.
    for (size_t k = 0; k < n; ++k) {
      _normals[k] =
          unitOr(Vec3::right - tangents[k] * glm::dot(Vec3::right, tangents[k]), Vec3::forward);
    }
    return;
  }
  // Fill vertical stretches from the nearest sample that has a normal, kept square to the
  // local tangent.
  std::vector<int> nearest(n, -1);
  std::vector<size_t> gap(n, std::numeric_limits<size_t>::max());
  int last = -1;
  for (size_t k = 0; k < n; ++k) {
    if (valid[k]) last = static_cast<int>(k);
    // The forward pass notes the last usable sample behind each one and how far back it is.
    // Samples before the first usable one keep the largest gap, so the backward pass is sure to
    // fill them.
    if (last >= 0) {
      nearest[k] = last;
      gap[k] = k - static_cast<size_t>(last);
    }
  }
  last = -1;
  for (size_t k = n; k-- > 0;) {
    if (valid[k]) last = static_cast<int>(k);
    // Replaces only when strictly closer, so a tie keeps the earlier sample: with usable normals
    // at 2 and 6, sample 4 takes 2 and sample 5 takes 6.
    if (last >= 0 && static_cast<size_t>(last) - k < gap[k]) nearest[k] = last;
  }
  for (size_t k = 0; k < n; ++k) {
    if (valid[k]) continue;
    Vector3 from = _normals[static_cast<size_t>(nearest[k])];
    // Removing the part along the tangent leaves a vector square to it. Sources are usable
    // samples, which this loop does not alter, so the order of filling does not matter.
    _normals[k] = unitOr(from - tangents[k] * glm::dot(from, tangents[k]), from);
  }
}

void SampledPath::buildBoxes(float slack) {
  int intervals = static_cast<int>(_points.size()) - 1;
  _chunks.clear();
  for (int first = 0; first < intervals; first += kChunkIntervals) {
    int count = std::min(kChunkIntervals, intervals - first);
    Vector3 lo = _points[static_cast<size_t>(first)], hi = lo;
    // Includes the far end of the last interval, so neighbouring boxes share a sample and no chord
    // sticks out. With 40 intervals the chunks hold 16, 16 and 8.
    for (int k = first; k <= first + count; ++k) {
      lo = glm::min(lo, _points[static_cast<size_t>(k)]);
      hi = glm::max(hi, _points[static_cast<size_t>(k)]);
    }
    _chunks.push_back({lo - Vector3(slack), hi + Vector3(slack), first, count});
  }
  _groups.clear();
  int chunks = static_cast<int>(_chunks.size());
  for (int first = 0; first < chunks; first += kGroupChunks) {
    int count = std::min(kGroupChunks, chunks - first);
    Vector3 lo = _chunks[static_cast<size_t>(first)].lo,
            hi = _chunks[static_cast<size_t>(first)].hi;
    // Chunk boxes already include the slack, so it is not added a second time.
    for (int c = first; c < first + count; ++c) {
      lo = glm::min(lo, _chunks[static_cast<size_t>(c)].lo);
      hi = glm::max(hi, _chunks[static_cast<size_t>(c)].hi);
    }
    _groups.push_back({lo, hi, first, count});
  }
}

float SampledPath::resolveDistance(float distance, EndOfPathInstruction end) const {
  // An infinite or NaN distance maps to the start, which keeps it out of the index arithmetic that
  // follows.
  if (_length <= 0.0f || !std::isfinite(distance)) return 0.0f;
  switch (end) {
    case EndOfPathInstruction::Loop:
      // The end itself stays the end (time 1 is the last point, not the first); only what
      // lies beyond wraps round.
      if (distance >= 0.0f && distance <= _length) return distance;
      return std::clamp(repeat(distance, _length), 0.0f, _length);
    case EndOfPathInstruction::Reverse:
      // Runs back from the end: on a length of 10, distance 12 becomes 8.
      return std::clamp(pingPong(distance, _length), 0.0f, _length);
    case EndOfPathInstruction::Stop:
    default:
      return std::clamp(distance, 0.0f, _length);
  }
}

int SampledPath::intervalOf(float distance, float& fraction) const {
  int intervals = static_cast<int>(_params.size()) - 1;
  if (_step <= 0.0f) {
    fraction = 0.0f;
    return 0;
  }
  double x = distance / static_cast<double>(_step);
  // With a step of 0.5, distance 1.3 gives x = 2.6, so interval 2 and fraction 0.6. The full
  // length would give one interval too many; the clamp turns it into the last interval with
  // fraction 1.
  int i = std::clamp(static_cast<int>(x), 0, intervals - 1);
  fraction = static_cast<float>(std::clamp(x - i, 0.0, 1.0));
  return i;
}

double SampledPath::parameterAtDistance(float distance) const {
  if (isEmpty()) return 0.0;
  distance = std::clamp(distance, 0.0f, _length);
  float fraction;
  int i = intervalOf(distance, fraction);
  double u0 = _params[static_cast<size_t>(i)], u1 = _params[static_cast<size_t>(i) + 1];
  double u = u0 + (u1 - u0) * fraction;
  // One Newton step on the exact arc length from the sample: the linear guess is off by
  // the change of speed across the interval, which this removes to second order.
  double target = static_cast<double>(distance) - static_cast<double>(i) * _step;
  // At most two rounds. The error is measured before each correction, so the final step is taken
  // but not measured again, and the clamp keeps u between the two samples.
  for (int iteration = 0; iteration < 2; ++iteration) {
    double speed = glm::length(glm::dvec3(_curve.derivative(u)));
    if (speed < 1e-12) break;
    double error = arcLength(u0, u) - target;
    u = std::clamp(u - error / speed, u0, u1);
    if (std::fabs(error) < 1e-7) break;
  }
  return u;
}

float SampledPath::distanceAtParameter(double u) const {
  if (isEmpty()) return 0.0f;
  // The ends exactly: callers compare the closest time with 1 to tell the end.
  if (u >= _params.back()) return _length;
  if (u <= _params.front()) return 0.0f;
  // Finds the first sample beyond u; the one before it starts the interval. Its distance is its
  // index times the step, so only the remainder has to be integrated.
  auto it = std::upper_bound(_params.begin(), _params.end(), u);
  size_t i = it == _params.begin() ? 0 : static_cast<size_t>(it - _params.begin()) - 1;
  i = std::min(i, _params.size() - 2);
  double d = static_cast<double>(i) * _step + arcLength(_params[i], u);
  return std::clamp(static_cast<float>(d), 0.0f, _length);
}

Vector3 SampledPath::directionAtParameter(double u, int interval) const {
  Vector3 d = _curve.derivative(u);
  float len = glm::length(d);
  if (len > 1e-6f) return d / len;
  // A cusp where a handle sits on its anchor: the chord of the interval points the way.
  size_t i = static_cast<size_t>(std::clamp(interval, 0, static_cast<int>(_points.size()) - 2));
  return unitOr(_points[i + 1] - _points[i], Vec3::forward);
}

Vector3 SampledPath::normalFor(const Vector3& direction, int interval, float fraction) const {
  Vector3 c = glm::cross(Vec3::up, direction);
  float len = glm::length(c);
  // The same threshold as in buildNormals, so the table steps in just where the direction is too
  // close to vertical. There the two neighbouring normals are blended and made square to the
  // direction.
  if (len > 1e-4f) return c / len;
  size_t i = static_cast<size_t>(interval);
  Vector3 from = glm::mix(_normals[i], _normals[i + 1], fraction);
  return unitOr(from - direction * glm::dot(from, direction), _normals[i]);
}

SampledPath::Frame SampledPath::frameAt(float distance) const {
  // Nothing is sampled, so a fixed frame is returned before the table is indexed.
  if (isEmpty()) return {Vec3::zero, Vec3::forward, Vec3::right};
  float fraction;
  int i = intervalOf(distance, fraction);
  double u = parameterAtDistance(distance);
  Frame f;
  f.point = _curve.evaluate(u);
  f.direction = directionAtParameter(u, i);
  f.normal = normalFor(f.direction, i, fraction);
  return f;
}

Vector3 SampledPath::pointAtDistance(float distance, EndOfPathInstruction end) const {
  // A curve too short to have a length can still hold a point, which is then the answer for any
  // distance.
  if (isEmpty()) return _curve.numPoints() > 0 ? _curve.point(0) : Vec3::zero;
  return _curve.evaluate(parameterAtDistance(resolveDistance(distance, end)));
}

Vector3 SampledPath::directionAtDistance(float distance, EndOfPathInstruction end) const {
  return frameAt(resolveDistance(distance, end)).direction;
}

Vector3 SampledPath::normalAtDistance(float distance, EndOfPathInstruction end) const {
  return frameAt(resolveDistance(distance, end)).normal;
}

Quaternion SampledPath::rotationAtDistance(float distance, EndOfPathInstruction end) const {
  Frame f = frameAt(resolveDistance(distance, end));
  // The cross product of direction and normal gives the up vector: forward along Z with the normal
  // along X gives Y.
  return lookRotation(f.direction, glm::cross(f.direction, f.normal));
}

Vector3 SampledPath::pointAtTime(float t, EndOfPathInstruction end) const {
  // Time is a share of the length, so equal times cover equal distances. The end rule applies
  // after scaling: under Loop, 1.25 lands at a quarter of the path.
  return pointAtDistance(t * _length, end);
}
Vector3 SampledPath::directionAtTime(float t, EndOfPathInstruction end) const {
  return directionAtDistance(t * _length, end);
}
Vector3 SampledPath::normalAtTime(float t, EndOfPathInstruction end) const {
  return normalAtDistance(t * _length, end);
}
Quaternion SampledPath::rotationAtTime(float t, EndOfPathInstruction end) const {
  return rotationAtDistance(t * _length, end);
}

void SampledPath::closestOnPolyline(const Vector3& point, int& interval, float& fraction) const {
  float best = std::numeric_limits<float>::infinity();
  interval = 0;
  fraction = 0.0f;
  auto scanInterval = [&](int k) {
    const Vector3& a = _points[static_cast<size_t>(k)];
    Vector3 ab = _points[static_cast<size_t>(k) + 1] - a;
    float len2 = glm::dot(ab, ab);
    // Projects the point onto the chord and keeps the foot between its ends. A chord of zero
    // length counts as its first point.
    float f = len2 > 0 ? std::clamp(glm::dot(point - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vector3 d = a + ab * f - point;
    float d2 = glm::dot(d, d);
    if (d2 < best) {
      best = d2;
      interval = k;
      fraction = f;
    }
  };
  // Visit groups and chunks nearest first, so that most of them are cut off by the bound.
  struct Candidate {
    float d2;
    int index;
  };
  // Reused per thread: a query must not allocate.
  thread_local std::vector<Candidate> groups;
  groups.clear();
  for (size_t g = 0; g < _groups.size(); ++g) {
    groups.push_back({sqrDistanceToBox(point, _groups[g].lo, _groups[g].hi), static_cast<int>(g)});
  }
  std::sort(groups.begin(), groups.end(),
            [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
  std::array<Candidate, kGroupChunks> chunks{};
  for (const Candidate& g : groups) {
    // The list is sorted by distance to the box, so once one lies beyond the best hit all later
    // ones do too. The same holds for the chunks below.
    if (g.d2 > best) break;
    const Box& group = _groups[static_cast<size_t>(g.index)];
    for (int c = 0; c < group.count; ++c) {
      const Box& chunk = _chunks[static_cast<size_t>(group.first + c)];
      chunks[static_cast<size_t>(c)] = {sqrDistanceToBox(point, chunk.lo, chunk.hi),
                                        group.first + c};
    }
    std::sort(chunks.begin(), chunks.begin() + group.count,
              [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
    for (int c = 0; c < group.count; ++c) {
      if (chunks[static_cast<size_t>(c)].d2 > best) break;
      const Box& chunk = _chunks[static_cast<size_t>(chunks[static_cast<size_t>(c)].index)];
      for (int k = chunk.first; k < chunk.first + chunk.count; ++k) scanInterval(k);
    }
  }
}

double SampledPath::refineClosest(const Vector3& point, int interval, float fraction) const {
  size_t i = static_cast<size_t>(interval);
  // The bracket reaches one interval to either side, since the nearest place on the curve may lie
  // just across a sample from the nearest place on the chords.
  double lo = _params[i > 0 ? i - 1 : 0];
  double hi = _params[std::min(i + 2, _params.size() - 1)];
  double u = _params[i] + (_params[i + 1] - _params[i]) * fraction;
  glm::dvec3 p(point);
  auto sqr = [&](double at) {
    glm::dvec3 d = glm::dvec3(_curve.evaluate(at)) - p;
    return glm::dot(d, d);
  };
  double bestU = u, best = sqr(u);
  // Gauss-Newton on the squared distance; the polyline start is within a sagitta of it.
  for (int iteration = 0; iteration < 4; ++iteration) {
    glm::dvec3 c(_curve.evaluate(u));
    glm::dvec3 d(_curve.derivative(u));
    double dd = glm::dot(d, d);
    if (dd < 1e-18) break;
    // Moves u by the offset projected on the derivative. On a straight run of 10 units per
    // parameter, a point 1 unit ahead of u = 0.2 leads to 0.3.
    double next = std::clamp(u - glm::dot(c - p, d) / dd, lo, hi);
    double e = sqr(next);
    // A step that lands farther away ends the search with the best parameter so far, so the result
    // is never worse than the starting guess.
    if (e > best) break;
    best = e;
    bestU = next;
    if (std::fabs(next - u) < 1e-12) break;
    u = next;
  }
  return bestU;
}

float SampledPath::closestDistance(const Vector3& point) const {
  if (isEmpty()) return 0.0f;
  int interval;
  float fraction;
  closestOnPolyline(point, interval, fraction);
  double u = refineClosest(point, interval, fraction);
  return distanceAtParameter(u);
}

float SampledPath::closestTime(const Vector3& point) const {
  // At the end of the path distanceAtParameter returns the length itself, so the quotient is
  // exactly 1.
  return _length > 0.0f ? closestDistance(point) / _length : 0.0f;
}

Vector3 SampledPath::closestPoint(const Vector3& point) const {
  if (isEmpty()) return pointAtDistance(0.0f);
  int interval;
  float fraction;
  closestOnPolyline(point, interval, fraction);
  // Evaluates the refined parameter directly; going through a distance and back would add rounding
  // and further Newton steps.
  return _curve.evaluate(refineClosest(point, interval, fraction));
}

}  // namespace engine
