// SPDX-License-Identifier: MIT
#include "game/player/player_fever_mode.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Added in code with no level fields read, so what shows here are the component's own defaults.
TEST(PlayerFeverMode, ANewComponentIsAvailableWithTheSmallestCount) {
  engine::test::TestWorld world;
  auto& fever = world.create("Fever")->addComponent<game::PlayerFeverMode>();
  EXPECT_TRUE(fever.CanActivateFeverMode());
  EXPECT_FALSE(fever.FeverModeIsActive());
  EXPECT_EQ(fever.FeverModeHoopsCount(), 1);
  EXPECT_FLOAT_EQ(fever.FeverModeDuration(), 1.0f);
  EXPECT_FLOAT_EQ(fever.FeverModeSpeed(), 1.0f);
}

// The values differ from the defaults checked above (25 against 1, 4.5 and 1.5 against 1, false
// against true), so a field that was not read would show. The hoop reference points to id 2, an
// object that comes later in the text, so references must be resolved after the objects are built.
TEST(PlayerFeverMode, TheLevelSetsCountDurationAndTheFeverHoop) {
  engine::test::TestWorld world;
  // Declared after the world, so the built objects are destroyed before it.
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  std::string error;
  ASSERT_TRUE(game::test::buildSceneText(R"({"objects": [{"name": "Player", "children": [
      {"name": "Fever", "components": [{"type": "PlayerFeverMode", "fields": {
        "_feverHoop": {"ref": 2}, "_feverModeHoopsCount": 25, "_feverModeDuration": 4.5,
        "_feverModeSpeed": 1.5, "_canActivateFeverMode": false}}]},
      {"name": "FeverHoop", "id": 2}]}]})",
                                         roots, error))
      << error;
  auto* fever = roots[0]->getComponentInChildren<game::PlayerFeverMode>(true);
  ASSERT_TRUE(fever);
  EXPECT_EQ(fever->FeverModeHoopsCount(), 25);
  EXPECT_FLOAT_EQ(fever->FeverModeDuration(), 4.5f);
  EXPECT_FLOAT_EQ(fever->FeverModeSpeed(), 1.5f);
  EXPECT_FALSE(fever->CanActivateFeverMode());
  ASSERT_TRUE(fever->FeverHoop());
  EXPECT_EQ(fever->FeverHoop()->gameObject().name(), "FeverHoop");
}

}  // namespace
