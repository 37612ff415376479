// SPDX-License-Identifier: MIT
// A headless world with the tween module, and helpers to step it by tween time.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/tween/tweens.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

struct TweenFixture : ::testing::Test {
  TestWorld world;
  TweenModule& module = world.engine().addModule<TweenModule>();
  GameObject* object = world.create("Target");
  Transform& transform = object->transform();

  // A tween made before a tick first advances in that tick, so `frames` ticks play
  // frames/60 s of it.
  void frames(int count) { world.tick(count); }
};

}  // namespace engine::test
