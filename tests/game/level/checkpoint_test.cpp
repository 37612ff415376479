// SPDX-License-Identifier: MIT
#include "game/level/checkpoint.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

TEST(Checkpoint, TurnsTheFlagOverItsDurationAndAgainOnASecondCall) {
  engine::test::TestWorld world;
  world.engine().addModule<engine::TweenModule>();
  level_test::Levels levels{1};
  levels.scenes[1] = R"({"objects": [{"name": "Checkpoint", "components": [{"type": "Checkpoint",
      "fields": {"_rotationDuration": 0.5, "_flagHolder": {"ref": 2}}}],
      "children": [{"name": "Flag", "id": 2}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  auto* checkpoint = engine::findObjectOfType<game::Checkpoint>();
  ASSERT_TRUE(checkpoint);
  // Child 0 is the same object that `_flagHolder` names through id 2.
  engine::Transform* flag = checkpoint->transform().getChild(0);
  checkpoint->checkpoint();
  world.tick(10);
  // Ten ticks fall inside the half second. The wide bounds only ask for a turn under way, not for
  // a certain easing curve.
  float mid = flag->localEulerAngles().z;
  EXPECT_GT(mid, 10.0f);
  EXPECT_LT(mid, 89.0f);
  world.tick(30);
  EXPECT_NEAR(flag->localEulerAngles().z, 90.0f, 0.01f);
  // Turned back by hand, so the second 90 degrees can only come from a new turn; the 31 ticks
  // below must cover its whole duration.
  flag->setLocalEulerAngles({0, 0, 0});
  checkpoint->checkpoint();
  world.tick(31);
  EXPECT_NEAR(flag->localEulerAngles().z, 90.0f, 0.01f);
}

}  // namespace
