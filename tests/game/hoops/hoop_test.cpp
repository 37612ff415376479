// SPDX-License-Identifier: MIT
// A hoop's body, collider lifetime, material and colour.
#include "game/hoops/hoop.hpp"

#include <gtest/gtest.h>

#include "engine/data/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/game/hoops/hoops_fixture.hpp"

namespace {

// Every test here builds its own world, with physics and tweens added and the engine's and the
// game's types registered before a hoop is made, because the template and the scene text name
// their components by type. Hoops come from the game's own template, so the checks cover its
// settings as well as the code.
struct HoopTest : ::testing::Test {
  engine::test::TestWorld world;
  HoopTest() {
    world.engine().addModule<engine::PhysicsWorld>();
    world.engine().addModule<engine::TweenModule>();
    engine::registerEngineTypes();
    game::registerGameTypes();
    game::test::useGameLayers();
  }
  std::shared_ptr<engine::Prefab> hoopTemplate() {
    auto prefab = engine::Resources::load("prefabs/hoop");
    EXPECT_TRUE(prefab);
    return prefab;
  }
  // Gives null when the template does not load. The expectation in hoopTemplate only records that
  // failure and lets the test go on.
  game::Hoop* spawn() {
    auto prefab = hoopTemplate();
    return prefab ? engine::instantiate(*prefab)->getComponent<game::Hoop>() : nullptr;
  }
};

TEST_F(HoopTest, ANewHoopIsNotSolidAndAskingTwiceForItsBodyGivesTheSameOne) {
  game::Hoop* hoop = spawn();
  ASSERT_TRUE(hoop);
  EXPECT_FALSE(hoop->getComponent<engine::BoxCollider>()->enabled());
  engine::Rigidbody* body = hoop->addRigidbody();
  ASSERT_TRUE(body);
  EXPECT_EQ(hoop->addRigidbody(), body);
  EXPECT_EQ(hoop->gameObject().getComponents<engine::Rigidbody>().size(), 1u);
  EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::Interpolate);
}

TEST_F(HoopTest, OnlyASolidHoopIsDestroyedAndTheFirstScheduledDestructionWins) {
  game::Hoop* kept = spawn();
  game::Hoop* solid = spawn();
  engine::Ref<game::Hoop> keptRef(kept), solidRef(solid);
  // Passing false leaves the collider off and schedules nothing, so this hoop must still exist
  // after all 15.2 seconds the test runs.
  kept->activateCollider(false);
  solid->activateCollider(true);
  EXPECT_TRUE(solid->getComponent<engine::BoxCollider>()->enabled());
  world.run(2.0);
  solid->activateCollider(true);  // a second schedule, five seconds from now
  // This is 5.2 seconds after the first call but only 3.2 after the second. Had the second call
  // restarted the wait, the hoop would last until 7.0 seconds and the next check would fail.
  world.run(3.2);
  EXPECT_FALSE(solidRef) << "gone five seconds after the first";
  world.run(10.0);
  EXPECT_TRUE(keptRef);
}

TEST_F(HoopTest, PerHoopColoursStayOnTheirOwnHoopAndSharedOnesReachEveryHoop) {
  auto shared = std::make_shared<engine::Material>("Shared");
  game::Hoop* a = spawn();
  game::Hoop* b = spawn();
  a->assignMaterial(shared);
  b->assignMaterial(shared);
  // Both hoops were given the same material object. If colours were written into it directly, the
  // blue set on b would show on a too.
  a->assignColor({1, 0, 0, 1});
  b->assignColor({0, 0, 1, 1});
  EXPECT_EQ(a->Mesh()->material()->color(), engine::Color(1, 0, 0, 1))
      << "the template asks for per-hoop materials";
  EXPECT_EQ(b->Mesh()->material()->color(), engine::Color(0, 0, 1, 1));
  EXPECT_EQ(a->Color(), engine::Color(1, 0, 0, 1));
}

TEST_F(HoopTest, AColourSetBeforeCreationStillReachesTheMaterial) {
  auto material = std::make_shared<engine::Material>("Shared");
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  std::string error;
  // Detached: the hoop has not woken, so nothing has been looked up yet.
  ASSERT_TRUE(game::test::buildSceneText(R"({"objects": [{"name": "Hoop", "components": [
      {"type": "Hoop", "fields": {"_visualHolder": {"ref": 2}}}],
      "children": [{"name": "Visual", "id": 2, "components": [
        {"type": "MeshFilter", "fields": {"mesh": "torus"}}, {"type": "MeshRenderer"}]}]}]})",
                                         roots, error))
      << error;
  // This hoop's scene text does not ask for a material of its own, so the colour lands in the very
  // object passed in. The mesh must be found on demand, as no wake step has run.
  auto* hoop = roots[0]->getComponent<game::Hoop>();
  hoop->assignMaterial(material);
  hoop->assignColor({0, 1, 0, 1});
  EXPECT_EQ(material->color(), engine::Color(0, 1, 0, 1)) << "shared by default";
  ASSERT_TRUE(hoop->Mesh());
  EXPECT_EQ(hoop->Mesh()->sharedMaterial(), material);
}

}  // namespace
