// SPDX-License-Identifier: MIT
// The twin helper set: Utils' functions under their older names, plus the few extras that
// tools and props need (deep child search, random enum values, points inside a box).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/assert.hpp"
#include "engine/core/random.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/math/math.hpp"
#include "game/utility/utils.hpp"

namespace engine {
class Animator;
class BoxCollider;
class Component;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class UtilityMethods {
 public:
  static int RandomSign() { return Utils::randomSign(); }
  // True when a unit draw falls below one half.
  static bool RandomFlag();
  static engine::Vector4 TransparentColor() { return Utils::transparentColor(); }
  static engine::Vector4 RandomColor() { return Utils::randomColor(); }
  // All three Euler angles drawn from [-360, 360], x, y, z.
  static engine::Quaternion RandomRotation();

  static float wrapAngle(float angle) { return Utils::wrapAngle(angle); }
  static float unwrapAngle(float angle) { return Utils::unwrapAngle(angle); }
  static bool checkoutLayer(int layerMask, int layer) {
    return Utils::checkoutLayer(layerMask, layer);
  }
  static std::optional<float> animationClipLength(const engine::Animator& animator,
                                                  const std::string& clipName) {
    return Utils::animationClipLength(animator, clipName);
  }
  static void setLayerRecursively(engine::GameObject* target, int layer) {
    Utils::setLayerRecursively(target, layer);
  }
  static float inverseLerpVector(const engine::Vector3& a, const engine::Vector3& b,
                                 const engine::Vector3& value) {
    return Utils::InverseLerp(a, b, value);
  }

  static bool hasAnimatorParameter(const engine::Animator& animator, const std::string& name);
  // A uniform point inside the box: its centre in world space plus offsets along the
  // object's unit axes. The offsets span the box's own size, unscaled by the object.
  static engine::Vector3 randomBoxColliderPoint(const engine::BoxCollider& box);
  // Breadth first from root itself, children in order; null when no transform has the name.
  static engine::Transform* findDeepChild(engine::Transform* root, const std::string& name);
  // At the end of the frame while the engine runs; at once without one (tools).
  static void destroy(engine::GameObject* object);
  static void destroyComponent(engine::Component* component);

  // A value of the registered enumeration E, none of `excluded`, picked uniformly from the
  // remaining distinct values in numeric order. At least one value must remain.
  template <class E>
  static E randomEnumValue(const std::vector<E>& excluded = {}) {
    const engine::EnumInfo* info = engine::TypeRegistry::findEnum(std::type_index(typeid(E)));
    ENGINE_ASSERT(info, "randomEnumValue needs an enumeration registered with the data layer");
    std::vector<int64_t> values;
    for (const auto& [name, value] : info->values) values.push_back(value);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::erase_if(values, [&](int64_t v) {
      return std::find(excluded.begin(), excluded.end(), static_cast<E>(v)) != excluded.end();
    });
    ENGINE_ASSERT(!values.empty(), "randomEnumValue: every value is excluded");
    int pick = engine::Random::range(0, static_cast<int>(values.size()));
    return static_cast<E>(values[static_cast<size_t>(pick)]);
  }
};

}  // namespace game
