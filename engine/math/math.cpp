// SPDX-License-Identifier: MIT
#include "engine/math/math.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

// Rotation, vector and scalar helpers that store nothing themselves; smoothDamp keeps its state in
// the caller's velocity. Angles are passed in degrees and turned into radians only around the glm
// and trigonometric calls. A near-zero axis or direction gets a fallback result before anything
// divides by its length. Larger helpers build on smaller ones: euler chains angleAxis turns,
// rotateTowards feeds angle into slerp, and the angle functions wrap through repeat.
Quaternion angleAxis(float degrees, const Vector3& axis) {
  float len = glm::length(axis);
  if (len < kEpsilon) return identityRotation();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion euler(const Vector3& d) {
  // In a quaternion product the rightmost factor acts first. eulerAngles takes the matrix apart on
  // the assumption of this exact order, so the two must change together.
  return angleAxis(d.y, Vec3::up) * angleAxis(d.x, Vec3::right) * angleAxis(d.z, Vec3::forward);
}

static float wrap360(float deg) {
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next line.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vector3 eulerAngles(const Quaternion& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major, so m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float r12 = m[2][1];
  // This element equals -sin(x). Rounding can push it just past 1, where asin would return NaN,
  // hence the clamp.
  float x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
  float y, z;
  // The limit is reached when x is within about 0.8 degrees of 90 or -90, where both atan2 calls
  // would get arguments close to zero.
  if (std::fabs(r12) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: z and y turn about the same axis, so put it all in y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quaternion lookRotation(const Vector3& forward, const Vector3& up) {
  float len = glm::length(forward);
  if (len < kEpsilon) return identityRotation();
  Vector3 f = forward / len;
  // The operand order fixes the handedness: up (0,1,0) crossed with forward (0,0,1) gives right
  // (1,0,0).
  Vector3 r = glm::cross(up, f);
  if (glm::length(r) < kEpsilon) {
    // forward is parallel to up: any right vector perpendicular to it will do
    r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3::up : Vec3::right, f);
  }
  r = glm::normalize(r);
  // Up is rebuilt from the other two axes because the caller's up may lean towards forward, and
  // quat_cast needs perpendicular unit columns.
  Vector3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quaternion fromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = normalizeSafe(from), b = normalizeSafe(to);
  if (sqrMagnitude(a) == 0 || sqrMagnitude(b) == 0) return identityRotation();
  float d = glm::dot(a, b);
  if (d > 0.999999f) return identityRotation();
  // Opposite vectors have no single shortest turn, so a half turn about a perpendicular axis is
  // chosen. Crossing with right fails when a lies along X, and up then takes its place.
  if (d < -0.999999f) {
    Vector3 axis = glm::cross(Vec3::right, a);
    if (sqrMagnitude(axis) < 1e-6f) axis = glm::cross(Vec3::up, a);
    return angleAxis(180.0f, axis);
  }
  return glm::normalize(glm::rotation(a, b));
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

float angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. It is the cosine of
  // half the angle: for 90 degrees it is 0.707, acos gives 45, and doubling restores 90.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float total = angle(from, to);
  // angle reports 0 below roughly 0.16 degrees, so this snaps to the goal at the end and also
  // keeps the division below from dividing by zero.
  if (total == 0.0f) return to;
  return slerp(from, to, std::min(1.0f, maxDegrees / total));
}

float angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float a = angle(from, to);
  // The cross product points along axis for a positive turn: from +Z to +X about +Y gives +90.
  // Parallel or opposite vectors give s = 0 and keep the unsigned angle.
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  Vector3 d = target - current;
  float dist = glm::length(d);
  // The zero test matters for a negative maxDistance, which gets past the first test even when
  // current is already at target.
  if (dist <= maxDistance || dist == 0.0f) return target;
  return current + d / dist * maxDistance;
}

Vector3 normalizeSafe(const Vector3& v, const Vector3& fallback) {
  float len = glm::length(v);
  return len > kEpsilon ? v / len : fallback;
}

Vector3 projectOnPlane(const Vector3& v, const Vector3& n) {
  float nn = glm::dot(n, n);
  if (nn < 1e-12f) return v;
  // Dividing by n·n lets n have any length: v (1,1,0) with n (0,2,0) subtracts n * 2/4 and leaves
  // (1,0,0).
  return v - n * (glm::dot(v, n) / nn);
}

Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * clamp01(t); }

float inverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return clamp01((value - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float repeat(float t, float length) {
  // floor rounds downwards, so negative input wraps too: -30 over 360 gives -30 + 360 = 330.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  // A triangle wave: for length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
  return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20, the short way round.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Aims at current + d, not target, to take the short way across the wrap. The result is not
  // wrapped: 350 towards 10 by 15 gives 365.
  return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // A polynomial approximation of exp(-x), the decay of the spring over this step.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  // Moves the working target to match the limited gap, which is how maxSpeed takes effect;
  // original keeps the real one for the overshoot test.
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // never overshoot the original target
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    // out equals original here, so velocity becomes 0 and the next call starts from rest.
    velocity = dt > 0 ? (out - original) / dt : 0.0f;
  }
  return out;
}

Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float dt, float maxSpeed) {
  Vector3 out;
  for (int i = 0; i < 3; ++i) {
    // The axes are damped independently, so maxSpeed limits each component and not the length of
    // the vector.
    out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
  }
  return out;
}

Matrix4 trs(const Vector3& p, const Quaternion& r, const Vector3& s) {
  Matrix4 m = glm::mat4_cast(r);
  // Scaling the rotation's columns equals rotation times scale, so a point is scaled along its
  // local axes first, then rotated, then moved.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vector4(p, 1.0f);
  return m;
}

}  // namespace engine
