// SPDX-License-Identifier: MIT
// A headless world with physics and tweens for the swing zones' tests, which build their
// objects from scene text as a level file would have them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace zones_test {

struct ZonesTest : ::testing::Test {
  engine::test::TestWorld world;
  ZonesTest() {
    world.engine().addModule<engine::PhysicsWorld>();
    world.engine().addModule<engine::TweenModule>();
  }

  std::vector<engine::GameObject*> load(const std::string& text) {
    std::string error;
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    EXPECT_TRUE(game::test::buildSceneText(text, roots, error)) << error;
    std::vector<engine::GameObject*> out;
    for (auto& r : roots) out.push_back(engine::SceneManager::activeScene().adopt(std::move(r)));
    return out;
  }
};

}  // namespace zones_test
