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
    return game::test::loadSceneText(text);
  }
};

}  // namespace zones_test
