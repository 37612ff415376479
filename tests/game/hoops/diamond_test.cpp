// SPDX-License-Identifier: MIT
// A diamond on the track: taken by the character that touches it, shrunk away, and
// turned at random so that a row does not glint all at once. (The cash it pays is followed
// through the event log in the program tests.)
#include "game/hoops/diamond.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/game/player/player_fixture.hpp"

namespace {

using player_test::PlayerRun;
using player_test::trackScene;

std::string diamondsAt(float distance, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += std::string(i ? ",\n" : "") + R"({"name": "Place_)" + std::to_string(i) +
           R"(", "components": [{"type": "PathPlacement", "fields": {"_path": {"ref": 2},
             "_distance": )" +
           std::to_string(distance + 2.0f * static_cast<float>(i)) +
           R"(}}], "children": [{"prefab": "prefabs/diamond", "name": "Diamond"}]})";
  }
  return out;
}

TEST(Diamond, TheCharacterTakesItAndItShrinksAway) {
  PlayerRun r(trackScene(diamondsAt(6, 1)));
  auto* diamond = engine::findObjectOfType<game::Diamond>();
  ASSERT_TRUE(diamond);
  engine::Ref<engine::GameObject> object(&diamond->gameObject());
  EXPECT_EQ(diamond->CashAmount(), 10);
  r.world.run(0.5);
  EXPECT_TRUE(diamond->CanTrigger()) << "waits for the character";

  r.player->activate();
  for (int frame = 0; frame < 300 && diamond->CanTrigger(); ++frame) r.world.tick();
  ASSERT_FALSE(diamond->CanTrigger()) << "taken";
  // The back ease swells it a little before it shrinks.
  r.world.tick(4);
  ASSERT_TRUE(object);
  EXPECT_GT(object->transform().localScale().x, 1.0f);
  r.world.tick(11);
  ASSERT_TRUE(object) << "shrinking first";
  EXPECT_LT(object->transform().localScale().x, 1.0f);
  r.world.run(game::Diamond::kShrinkSeconds - 0.25);
  EXPECT_FALSE(object) << "gone once shrunk";
}

TEST(Diamond, EachFacesItsOwnWay) {
  PlayerRun r(trackScene(diamondsAt(20, 4)));
  std::vector<game::Diamond*> diamonds;
  engine::SceneManager::activeScene().findObjectsOfType(diamonds);
  ASSERT_EQ(diamonds.size(), 4u);
  std::set<int> yaws;
  for (const game::Diamond* d : diamonds) {
    const engine::Transform* gem = d->transform().getChild(0);
    yaws.insert(static_cast<int>(engine::eulerAngles(gem->rotation()).y));
    EXPECT_NEAR(engine::eulerAngles(gem->rotation()).x, 0.0f, 0.01f) << "upright";
  }
  EXPECT_GT(yaws.size(), 1u);
}

}  // namespace
