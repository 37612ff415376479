// SPDX-License-Identifier: MIT
// Inverse kinematics for a chain of bones (forward-and-backward reaching): poses the chain
// that ends at this component's bone so that its tip reaches a target, with the middle
// joints bent toward a pole. Runs in the post-animation phase, over the animator's pose.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Transform;

// The joint positions of a chain, root first, solved in place. Bone i runs from joint i to
// joint i + 1; the root joint never moves. Unreachable targets stretch the chain straight
// toward them. Returns the tip's distance to the target after solving.
struct FabrikSettings {
  int iterations = 10;
  float tolerance = 0.01f;
};
float solveFabrik(std::vector<Vector3>& joints, const Vector3& target, const Vector3* pole,
                  const FabrikSettings& settings);

class FabrikSolver : public Component {
  HR_COMPONENT(FabrikSolver)

 public:
  Transform* target() const;
  void setTarget(Transform* target);
  Transform* pole() const;
  void setPole(Transform* pole);
  // Bones above this one that the chain bends (2 for an upper arm and forearm).
  int chainLength() const { return _chainLength; }
  void setChainLength(int bones) { _chainLength = bones; }
  FabrikSettings settings() const { return {_iterations, _tolerance}; }
  void setSettings(const FabrikSettings& s);

  // Poses the chain once now; the post-animation phase calls it every frame.
  void solve();

 protected:
  void postAnimationUpdate() override;

 private:
  Ref<Transform> _target;
  Ref<Transform> _pole;
  int _chainLength = 2;
  int _iterations = 10;
  float _tolerance = 0.01f;
  // The tip takes the target's rotation, so a hand holds what it reaches as the target turns.
  bool _matchTargetRotation = true;
  bool _reportedShortChain = false;
  std::vector<Transform*> _chain;
  std::vector<Vector3> _joints;
};

}  // namespace engine
