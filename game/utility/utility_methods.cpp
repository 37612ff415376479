// SPDX-License-Identifier: MIT
#include "game/utility/utility_methods.hpp"

#include <deque>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

namespace game {

// Stateless helpers for random draws, animator and hierarchy lookups, and object removal. The
// random ones advance the shared engine::Random sequence, so the number and order of their draws
// affect whatever draws next. The removal helpers choose between deferred and immediate
// destruction by whether an engine is current.
bool UtilityMethods::RandomFlag() { return engine::Random::value() < 0.5f; }

engine::Quaternion UtilityMethods::RandomRotation() {
  // Separate statements fix the order of the draws; as arguments of one call they could be
  // evaluated in any order.
  float x = engine::Random::range(-360.0f, 360.0f);
  float y = engine::Random::range(-360.0f, 360.0f);
  float z = engine::Random::range(-360.0f, 360.0f);
  return engine::euler(x, y, z);
}

bool UtilityMethods::hasAnimatorParameter(const engine::Animator& animator,
                                          const std::string& name) {
  const auto& parameters = animator.parameters();
  // Matches by exact name whatever the parameter's type; an animator without parameters gives
  // false.
  return std::any_of(parameters.begin(), parameters.end(),
                     [&](const engine::AnimatorParameter& p) { return p.name == name; });
}

engine::Vector3 UtilityMethods::randomBoxColliderPoint(const engine::BoxCollider& box) {
  const engine::Transform& t = box.transform();
  engine::Vector3 centre = t.transformPoint(box.center());
  engine::Vector3 half = box.size() * 0.5f;
  float x = engine::Random::range(-half.x, half.x);
  float y = engine::Random::range(-half.y, half.y);
  float z = engine::Random::range(-half.z, half.z);
  return centre + t.right() * x + t.up() * y + t.forward() * z;
}

engine::Transform* UtilityMethods::findDeepChild(engine::Transform* root, const std::string& name) {
  if (!root) return nullptr;
  std::deque<engine::Transform*> queue{root};
  while (!queue.empty()) {
    engine::Transform* current = queue.front();
    queue.pop_front();
    // Tested before its children are queued, so root itself can match and a shallower match wins
    // over a deeper one.
    if (current->gameObject().name() == name) return current;
    for (size_t i = 0; i < current->childCount(); ++i) queue.push_back(current->getChild(i));
  }
  return nullptr;
}

void UtilityMethods::destroy(engine::GameObject* object) {
  // Null is accepted and ignored, so callers need not check first.
  if (!object) return;
  if (engine::Engine::tryCurrent()) {
    engine::destroy(object);
  } else {
    engine::destroyImmediate(object);
  }
}

// Makes the same choice as destroy, but for a single component rather than its object.
void UtilityMethods::destroyComponent(engine::Component* component) {
  if (!component) return;
  if (engine::Engine::tryCurrent()) {
    engine::destroy(component);
  } else {
    engine::destroyImmediate(component);
  }
}

}  // namespace game
