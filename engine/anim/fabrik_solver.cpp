// SPDX-License-Identifier: MIT
#include "engine/anim/fabrik_solver.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {

// A middle joint lying on the line from its neighbours cannot be turned toward the pole by
// a rotation about that line; a nudge gives the first pass a side to bend to.
void nudgeStraightJoints(std::vector<Vector3>& p, const Vector3& pole, float total) {
  const Vector3 axis = normalizeSafe(p.back() - p.front());
  if (axis == Vec3::zero) return;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    Vector3 offset = projectOnPlane(p[i] - p.front(), axis);
    if (magnitude(offset) > 1e-4f * total) continue;
    Vector3 side = normalizeSafe(projectOnPlane(pole - p.front(), axis));
    p[i] += side * (0.01f * total);
  }
}

// Turns each middle joint about the line through its neighbours until it faces the pole;
// the neighbours stay, so bone lengths and the tip do too.
void bendTowardPole(std::vector<Vector3>& p, const Vector3& pole) {
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    Vector3 axis = normalizeSafe(p[i + 1] - p[i - 1]);
    if (axis == Vec3::zero) continue;
    Vector3 joint = projectOnPlane(p[i] - p[i - 1], axis);
    Vector3 toPole = projectOnPlane(pole - p[i - 1], axis);
    if (sqrMagnitude(joint) < 1e-12f || sqrMagnitude(toPole) < 1e-12f) continue;
    float degrees = signedAngle(joint, toPole, axis);
    p[i] = p[i - 1] + angleAxis(degrees, axis) * (p[i] - p[i - 1]);
  }
}

}  // namespace

float solveFabrik(std::vector<Vector3>& p, const Vector3& target, const Vector3* pole,
                  const FabrikSettings& settings) {
  if (p.size() < 2) return p.empty() ? 0.0f : magnitude(target - p.front());
  // A chain is a few bones: their lengths live on the stack, so a frame's solve allocates
  // nothing; only an unusually long chain takes the heap.
  constexpr size_t kOnStack = 16;
  std::array<float, kOnStack> shortChain{};
  std::vector<float> longChain;
  if (p.size() - 1 > kOnStack) longChain.resize(p.size() - 1);
  float* lengths = longChain.empty() ? shortChain.data() : longChain.data();
  float total = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) total += lengths[i] = magnitude(p[i + 1] - p[i]);
  const Vector3 root = p.front();

  if (magnitude(target - root) >= total) {
    const Vector3 direction = normalizeSafe(target - root, Vec3::forward);
    for (size_t i = 0; i + 1 < p.size(); ++i) p[i + 1] = p[i] + direction * lengths[i];
    return magnitude(target - p.back());
  }

  if (pole) nudgeStraightJoints(p, *pole, total);
  const float tolerance = std::max(settings.tolerance, 0.0f);
  for (int iteration = 0; iteration < std::max(settings.iterations, 1); ++iteration) {
    p.back() = target;
    for (size_t i = p.size() - 1; i-- > 0;)
      p[i] = p[i + 1] + normalizeSafe(p[i] - p[i + 1], Vec3::up) * lengths[i];
    p.front() = root;
    for (size_t i = 1; i < p.size(); ++i)
      p[i] = p[i - 1] + normalizeSafe(p[i] - p[i - 1], Vec3::up) * lengths[i - 1];
    if (magnitude(p.back() - target) <= tolerance) break;
  }
  if (pole) bendTowardPole(p, *pole);
  return magnitude(p.back() - target);
}

Transform* FabrikSolver::target() const { return _target.get(); }
void FabrikSolver::setTarget(Transform* target) { _target = Ref<Transform>(target); }
Transform* FabrikSolver::pole() const { return _pole.get(); }
void FabrikSolver::setPole(Transform* pole) { _pole = Ref<Transform>(pole); }

void FabrikSolver::setSettings(const FabrikSettings& s) {
  _iterations = s.iterations;
  _tolerance = s.tolerance;
}

void FabrikSolver::postAnimationUpdate() { solve(); }

void FabrikSolver::solve() {
  Transform* target = _target.get();
  if (!target || _chainLength < 1) return;
  // Root first: the bones above this one, then this one, the tip.
  // Kept storage: a steady frame's solve allocates nothing.
  std::vector<Transform*>& chain = _chain;
  chain.assign(static_cast<size_t>(_chainLength) + 1, nullptr);
  Transform* bone = &transform();
  for (size_t i = chain.size(); i-- > 0;) {
    if (!bone) {
      if (!_reportedShortChain) {
        _reportedShortChain = true;
        Log::warn("FabrikSolver on '{}': the chain wants {} bones above it, it has fewer",
                  gameObject().name(), _chainLength);
      }
      return;
    }
    chain[i] = bone;
    bone = bone->parent();
  }
  std::vector<Vector3>& joints = _joints;
  joints.resize(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) joints[i] = chain[i]->position();
  Vector3 polePosition{};
  Transform* pole = _pole.get();
  if (pole) polePosition = pole->position();
  const Quaternion tipRotation = target->rotation();
  solveFabrik(joints, target->position(), pole ? &polePosition : nullptr, settings());

  // Each bone turns so that its child lands on the solved joint; turning a bone carries the
  // bones below it, so the next one starts from where it now is.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    Vector3 from = chain[i + 1]->position() - chain[i]->position();
    Vector3 to = joints[i + 1] - chain[i]->position();
    if (sqrMagnitude(from) < 1e-12f || sqrMagnitude(to) < 1e-12f) continue;
    chain[i]->setRotation(fromToRotation(from, to) * chain[i]->rotation());
  }
  if (_matchTargetRotation) chain.back()->setRotation(tipRotation);
}

}  // namespace engine
