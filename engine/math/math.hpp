// SPDX-License-Identifier: MIT
// Vector and rotation types with the conventions the game is written in: +X right, +Y up,
// +Z forward, angles in degrees, Euler rotations applied Z, then X, then Y.
#pragma once

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;
inline constexpr float kEpsilon = 1e-5f;

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
}  // namespace Vec3

inline Quaternion identityRotation() { return Quaternion(1, 0, 0, 0); }

// Rotation of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
Quaternion angleAxis(float degrees, const Vector3& axis);
// Euler angles in degrees, applied Z, then X, then Y.
Quaternion euler(const Vector3& degrees);
inline Quaternion euler(float x, float y, float z) { return euler(Vector3(x, y, z)); }
// The inverse of euler(): each angle in [0, 360).
Vector3 eulerAngles(const Quaternion& q);

// The rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be.
// A zero forward gives identity.
Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
Quaternion fromToRotation(const Vector3& from, const Vector3& to);
Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
// Angle in degrees between two rotations, in [0, 180].
float angle(const Quaternion& a, const Quaternion& b);

// Unsigned angle in degrees between two vectors, in [0, 180].
float angle(const Vector3& from, const Vector3& to);
// The angle from `from` to `to`, signed by the side of `axis` the turn goes round.
float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistance);
Vector3 normalizeSafe(const Vector3& v, const Vector3& fallback = Vec3::zero);
Vector3 projectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 lerp(const Vector3& a, const Vector3& b, float t);
inline float sqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float magnitude(const Vector3& v) { return glm::length(v); }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float value);
float moveTowards(float current, float target, float maxDelta);
// `t` wrapped into [0, length).
float repeat(float t, float length);
float pingPong(float t, float length);
// Shortest difference between two angles in degrees, in (-180, 180].
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
inline bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Critically damped spring toward `target`; `velocity` carries state between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
Vector3 smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float deltaTime, float maxSpeed = INFINITY);

// Translation-rotation-scale matrix.
Matrix4 trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace engine
