// SPDX-License-Identifier: MIT
#include "game/utility/utils.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace game {

// Stateless arithmetic, random and scene helpers that the rest of the game calls directly. The
// numeric ones work on their arguments alone, the random ones advance the shared engine::Random
// sequence, and setLayerRecursively changes the objects it is given.
float Utils::map(float value, float fromMin, float fromMax, float toMin, float toMax) {
  // The equality test avoids a division by zero. Mapping 5 from 0..10 to 100..0 gives t = 0.5 and
  // so 50.
  float t =
      fromMin == fromMax ? 0.0f : std::clamp((value - fromMin) / (fromMax - fromMin), 0.0f, 1.0f);
  return toMin + (toMax - toMin) * t;
}

float Utils::InverseLerp(const engine::Vector3& a, const engine::Vector3& b,
                         const engine::Vector3& value) {
  engine::Vector3 ab = b - a;
  // Dividing by the squared length gives a fraction of the segment: a = (0, 0, 0), b = (10, 0, 0)
  // and value = (3, 4, 0) give 30 / 100 = 0.3.
  return std::clamp(glm::dot(value - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
}

float Utils::wrapAngle(float angle) {
  // fmod keeps the sign of its argument: 270 becomes -90, while -270 stays -270.
  float r = std::fmod(angle, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

float Utils::unwrapAngle(float angle) {
  if (angle >= 0) return angle;
  // -90 gives 270, and -360 gives 360 rather than 0.
  return 360.0f - std::fmod(-angle, 360.0f);
}

// The upper bound is exclusive, so the draw is 0 or 1 and maps to -1 or 1.
int Utils::randomSign() { return engine::Random::range(0, 2) * 2 - 1; }

engine::Vector4 Utils::randomColor() {
  float r = engine::Random::range(0.0f, 1.0f);
  float g = engine::Random::range(0.0f, 1.0f);
  float b = engine::Random::range(0.0f, 1.0f);
  return {r, g, b, 1.0f};
}

engine::Quaternion Utils::randomRotation(const engine::Vector3& axis) {
  float u = engine::Random::range(-360.0f, 360.0f);
  float v = engine::Random::range(-360.0f, 360.0f);
  float w = engine::Random::range(-360.0f, 360.0f);
  return engine::euler(axis.x * u, axis.y * v, axis.z * w);
}

std::optional<float> Utils::animationClipLength(const engine::Animator& animator,
                                                const std::string& clipName) {
  for (const auto& clip : animator.clips()) {
    if (clip.name == clipName) return clip.length;
  }
  return std::nullopt;
}

void Utils::setLayerRecursively(engine::GameObject* target, int layer) {
  if (!target) {
    engine::Log::error("Obj == null");
    return;
  }
  target->setLayer(layer);
  for (size_t i = 0; i < target->childCount(); ++i) setLayerRecursively(target->child(i), layer);
}

}  // namespace game
