// SPDX-License-Identifier: MIT
// Registration of the Animator and the animation asset loaders with the data layer.
#include "engine/anim/anim_registration.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/body_morph.hpp"
#include "engine/anim/fabrik_solver.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

void FabrikSolver::reflect(TypeBuilder<FabrikSolver>& t) {
  t.field("_target", &FabrikSolver::_target)
      .field("_pole", &FabrikSolver::_pole)
      .field("_chainLength", &FabrikSolver::_chainLength)
      .field("_iterations", &FabrikSolver::_iterations)
      .field("_tolerance", &FabrikSolver::_tolerance)
      .field("_matchTargetRotation", &FabrikSolver::_matchTargetRotation);
}

void registerAnimationTypes() {
  // The controller is read through a loader, so a bad path in a scene is refused with the
  // scene file, the object and the field named, like any other asset.
  AssetLoaders::registerLoader<AnimatorController>(
      "animator controller",
      [](const std::string& path, std::string& error) {
        return std::const_pointer_cast<AnimatorController>(AnimatorController::load(path, error));
      },
      "animation/controllers");
  AssetLoaders::registerLoader<AnimationClip::Library>(
      "animation clips",
      [](const std::string& path, std::string& error) {
        return std::const_pointer_cast<AnimationClip::Library>(
            AnimationClip::loadFile(path, error));
      },
      "animation/clips");
  registerComponent<Animator>("Animator", [](TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::_controllerAsset)
        .field("applyRootMotion", &Animator::_applyRootMotion)
        .field("speed", &Animator::_speed);
  });
  registerComponent<FabrikSolver>();
  registerComponent<MeshMorphConverter>();
}

}  // namespace engine
