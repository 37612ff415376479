// SPDX-License-Identifier: MIT
// A scratch assets folder for animation tests and a three-bone rig to animate.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/data/resources.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

// Points the engine's assets root at an empty scratch folder for as long as the object lives, then
// restores the previous root and deletes the folder. The process id and the running test's name
// form the folder's name, so it can only be made inside a test. Two of these alive in one test
// would share a folder, and the later one would empty it.
class AnimFiles {
 public:
  AnimFiles() {
    _previousRoot = Resources::assetsDirectory();
    _dir = std::filesystem::temp_directory_path() /
           ("hr_anim_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
    Resources::setAssetsDirectory(_dir);
  }
  ~AnimFiles() {
    Resources::setAssetsDirectory(_previousRoot);
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  void write(const std::string& relative, const std::string& text) const {
    auto file = _dir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  std::filesystem::path _dir;
  std::filesystem::path _previousRoot;
};

// Rig
//   Hips
//     Spine
//       Arm.L
struct Rig {
  GameObject* root;
  Transform* hips;
  Transform* spine;
  Transform* arm;
  Animator* animator;

  explicit Rig(const std::string& name = "Rig") {
    root = GameObject::create(name);
    hips = &GameObject::create("Hips", &root->transform())->transform();
    spine = &GameObject::create("Spine", hips)->transform();
    arm = &GameObject::create("Arm.L", spine)->transform();
    // A rest height other than zero lets tests tell an offset added to the rest position from one
    // that replaces it.
    hips->setLocalPosition({0, 1, 0});
    animator = &root->addComponent<Animator>();
  }
};

// Degrees about Z of a rotation that turns only about Z.
inline float zDegrees(const Quaternion& q) {
  Vector3 e = eulerAngles(q);
  // Folds the upper half turn to negative angles: 300 becomes -60, while 90 stays 90.
  float z = e.z > 180 ? e.z - 360 : e.z;
  return z;
}

}  // namespace engine::test
