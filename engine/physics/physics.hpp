// SPDX-License-Identifier: MIT
// Queries and settings of the physics world, for scripts: ray casts, overlaps, gravity,
// layer masks. They act on the engine's PhysicsWorld module.
#pragma once

#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/physics/layer_mask.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  // Every layer but "Ignore Raycast".
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << PhysicsLayers::kIgnoreRaycast);

  static Vector3 gravity();
  static void setGravity(const Vector3& g);

  // The nearest collider on one of the layers of `layerMask` that the ray meets within
  // `maxDistance`. Triggers count only with `queryTriggers`. Colliders the ray starts
  // inside are not hit.
  static bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      LayerMask layerMask, RaycastHit& hit, bool queryTriggers = false);
  static bool raycast(const Vector3& origin, const Vector3& direction,
                      float maxDistance = kInfinity, LayerMask layerMask = kDefaultRaycastLayers);
  // Every collider the ray meets, nearest first, one hit per collider.
  static std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity,
                                            LayerMask layerMask = kDefaultRaycastLayers,
                                            bool queryTriggers = false);
  // The same into `out` (cleared first), which keeps its storage: for callers that cast
  // every frame and should not allocate.
  static void raycastAll(std::vector<RaycastHit>& out, const Vector3& origin,
                         const Vector3& direction, float maxDistance = kInfinity,
                         LayerMask layerMask = kDefaultRaycastLayers, bool queryTriggers = false);
  // The colliders touching or inside the sphere, in a stable order.
  static std::vector<Collider*> overlapSphere(const Vector3& center, float radius,
                                              LayerMask layerMask = kAllLayers,
                                              bool queryTriggers = false);

  static LayerMask layerMask(std::initializer_list<std::string_view> names) {
    return LayerMask::getMask(names);
  }
};

}  // namespace engine
