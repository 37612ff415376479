// SPDX-License-Identifier: MIT
#include "game/level/local_game_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/game/level/level_test_support.hpp"

namespace {

struct LocalGameControllerTest : ::testing::Test {
  engine::test::TestWorld world;
  level_test::Levels levels{1};
  std::shared_ptr<engine::Material> fog = std::make_shared<engine::Material>("Fog");
  std::shared_ptr<engine::Material> sky =
      std::make_shared<engine::Material>("Sky", engine::MaterialType::Sky);

  LocalGameControllerTest() {
    engine::RenderSettings::reset();
    engine::Materials::add("materials/test_fog.json", fog);
    engine::Materials::add("materials/test_sky.json", sky);
  }
  ~LocalGameControllerTest() override {
    engine::RenderSettings::reset();
    engine::Materials::clearCache();
  }
};

TEST_F(LocalGameControllerTest, BeforeTheFirstFrameTheLevelGetsItsSkyAndFog) {
  levels.scenes[1] = R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController", "fields": {
      "_fog": {"ref": 2}, "_fogStart": 30, "_fogEnd": 120, "_fogColor": "#336699",
      "_skyboxMaterial": "materials/test_sky"}}]},
    {"name": "FogWall", "id": 2, "components": [{"type": "MeshFilter", "fields": {"mesh": "quad"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/test_fog"]}}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  auto* local = engine::findObjectOfType<game::LocalGameController>();
  ASSERT_TRUE(local);
  EXPECT_NE(engine::RenderSettings::skybox(), sky) << "not before the first frame";
  world.tick();
  const engine::Color expected{0.2f, 0.4f, 0.6f, 1.0f};
  EXPECT_EQ(engine::RenderSettings::skybox(), sky);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(engine::RenderSettings::fogColor()[i], expected[i], 1e-3f);
    EXPECT_NEAR(fog->color()[i], expected[i], 1e-3f) << "the shared material of the fog mesh";
    EXPECT_NEAR(engine::Camera::main()->backgroundColor()[i], expected[i], 1e-3f);
  }
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 30);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance(), 120);
  EXPECT_EQ(local->StartCount(), 0) << "waits for the first touch";
}

TEST_F(LocalGameControllerTest, DefaultsAndAutomaticStartWithoutFogMeshOrCamera) {
  levels.scenes[1] = R"({"objects": [{"name": "Level", "components": [
    {"type": "LocalGameController", "fields": {"_startAutomatically": true}}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  world.tick();
  auto* local = engine::findObjectOfType<game::LocalGameController>();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->StartCount(), 1);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 50);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance(), 250);
  EXPECT_EQ(engine::RenderSettings::fogColor(), engine::Colors::white);
  EXPECT_EQ(engine::RenderSettings::skybox(), nullptr) << "no sky material set";
}

}  // namespace
