// SPDX-License-Identifier: MIT
#include "game/level/local_game_controller.hpp"

#include <gtest/gtest.h>

#include "engine/app/type_registration.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/player/player.hpp"
#include "tests/game/level/level_test_support.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

// Render settings and the material cache are static, so the fixture resets them on both sides of a
// test to keep one level's look out of the next.
struct LocalGameControllerTest : ::testing::Test {
  engine::test::TestWorld world;
  // One level makes a build list of "Main" at index 0 and "Level_1" at index 1. The scene text is
  // looked up when a scene is loaded, so a test has to set `scenes[1]` before it loads scene 1.
  level_test::Levels levels{1};
  std::shared_ptr<engine::Material> fog = std::make_shared<engine::Material>("Fog");
  std::shared_ptr<engine::Material> sky =
      std::make_shared<engine::Material>("Sky", engine::MaterialType::Sky);

  // The materials are added under paths ending in ".json", while the scene texts name them without
  // the ending; both must lead to the same objects for the pointer comparisons below to hold.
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
  // Loading wakes the scene but runs no frame, so this shows that the controller waits for the
  // tick below before it sets the sky.
  EXPECT_NE(engine::RenderSettings::skybox(), sky) << "not before the first frame";
  world.tick();
  // "#336699" as fractions: 0x33 is 51, and 51 / 255 = 0.2; 0x66 gives 0.4 and 0x99 gives 0.6.
  // With no alpha in the text, alpha is expected to be 1.
  const engine::Color expected{0.2f, 0.4f, 0.6f, 1.0f};
  EXPECT_EQ(engine::RenderSettings::skybox(), sky);
  // The scene has a single MeshRenderer, so looking it up by type finds the fog wall.
  auto* wall = engine::findObjectOfType<engine::MeshRenderer>();
  ASSERT_TRUE(wall);
  EXPECT_EQ(fog->color(), engine::Colors::white) << "the asset is the next level's too";
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(engine::RenderSettings::fogColor()[i], expected[i], 1e-3f);
    EXPECT_NEAR(wall->sharedMaterial()->color()[i], expected[i], 1e-3f) << "the wall's own copy";
    EXPECT_NEAR(engine::Camera::main()->backgroundColor()[i], expected[i], 1e-3f);
  }
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 30);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance(), 120);
  EXPECT_EQ(local->StartCount(), 0) << "waits for the first touch";
}

TEST_F(LocalGameControllerTest, DefaultsAndAutomaticStartWithoutFogMeshOrCamera) {
  // None of the optional fields is set and there is no camera, fog wall or player, so the tick
  // also proves that the controller copes without them.
  levels.scenes[1] = R"({"objects": [{"name": "Level", "components": [
    {"type": "LocalGameController", "fields": {"_startAutomatically": true}}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  world.tick();
  auto* local = engine::findObjectOfType<game::LocalGameController>();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->StartCount(), 1);
  // 50, 250 and white are the controller's own defaults, as the scene text gives no fog values.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 50);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance(), 250);
  EXPECT_EQ(engine::RenderSettings::fogColor(), engine::Colors::white);
  EXPECT_EQ(engine::RenderSettings::skybox(), nullptr) << "no sky material set";
}

TEST_F(LocalGameControllerTest, TheScenesRenderSettingsApplyAndTheControllersFogValuesWin) {
  auto other = std::make_shared<engine::Material>("Other Sky", engine::MaterialType::Sky);
  engine::Materials::add("materials/test_other_sky.json", other);
  // The two components disagree on purpose: distances 5 and 10 against 30 and 120, red against
  // "#336699", and two different skies. Whichever value is read later tells which of them wrote it
  // last.
  levels.scenes[1] = R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController", "fields": {
      "_fogStart": 30, "_fogEnd": 120, "_fogColor": "#336699",
      "_skyboxMaterial": "materials/test_sky"}}]},
    {"name": "Look", "components": [{"type": "SceneRenderSettings", "fields": {
      "fog": true, "fogMode": "ExponentialSquared", "fogColor": "#ff0000",
      "fogStartDistance": 5, "fogEndDistance": 10, "fogDensity": 0.02,
      "ambientLight": "#202020", "ambientMode": "Gradient", "ambientSkyColor": "#404040",
      "ambientGroundColor": "#101010", "skybox": "materials/test_other_sky",
      "sun": {"ref": 3}, "shadowDistance": 35}}]},
    {"name": "Lamp", "components": [{"type": "Light"}]},
    {"name": "Sun", "id": 3, "components": [{"type": "Light", "fields": {
      "shadows": "Hard", "shadowStrength": 0.5}}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  {
    SCOPED_TRACE("as the scene wakes: the file's values");
    EXPECT_TRUE(engine::RenderSettings::fog());
    EXPECT_EQ(engine::RenderSettings::fogMode(), engine::FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 5);
    EXPECT_EQ(engine::RenderSettings::skybox(), other);
  }
  // The first frame is where the controller writes its values over those the scene set while
  // waking.
  world.tick();
  EXPECT_TRUE(engine::RenderSettings::fog()) << "the level turns its fog on";
  // The controller sets no mode, density, ambient light or shadow distance here, so the scene's
  // values must outlive its step. The ambient colours are bytes over 255, for example 0x20 = 32.
  EXPECT_EQ(engine::RenderSettings::fogMode(), engine::FogMode::ExponentialSquared);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity(), 0.02f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::shadowDistance(), 35);
  EXPECT_NEAR(engine::RenderSettings::ambientLight().r, 32.0f / 255.0f, 1e-4f);
  EXPECT_EQ(engine::RenderSettings::ambientMode(), engine::AmbientMode::Gradient);
  EXPECT_NEAR(engine::RenderSettings::ambientSkyColor().r, 64.0f / 255.0f, 1e-4f);
  EXPECT_NEAR(engine::RenderSettings::ambientGroundColor().r, 16.0f / 255.0f, 1e-4f);
  ASSERT_NE(engine::RenderSettings::sun(), nullptr);
  // "Lamp" is an earlier light in the scene, so taking the first light found instead of following
  // the reference would fail here.
  EXPECT_EQ(engine::RenderSettings::sun()->gameObject().name(), "Sun");
  EXPECT_EQ(engine::RenderSettings::sun()->shadows(), engine::LightShadows::Hard);
  EXPECT_FLOAT_EQ(engine::RenderSettings::sun()->shadowStrength(), 0.5f);
  // The level controller runs after the scene woke: its colour, distances and sky stand.
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance(), 30);
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance(), 120);
  // Blue tells the two colours apart: the scene's red has 0 there, the controller's colour 0.6.
  EXPECT_NEAR(engine::RenderSettings::fogColor().b, 0.6f, 1e-3f);
  EXPECT_EQ(engine::RenderSettings::skybox(), sky);
}

TEST_F(LocalGameControllerTest, BadRenderSettingsAreRefusedNamingTheField) {
  struct Case {
    const char* fields;
    const char* inError;
  };
  // A mode name that doesn't exist, twice, then a wrong type, a missing asset and a reference to
  // an id no object has. The quotes in "\"fog\"" matter: without them an error about `fogMode`
  // would match too.
  const Case cases[] = {
      {R"({"fogMode": "Thick"})", "fogMode"},
      {R"({"ambientMode": "Sideways"})", "ambientMode"},
      {R"({"fog": "yes"})", "\"fog\""},
      {R"({"skybox": "materials/absent_sky"})", "absent_sky"},
      {R"({"sun": {"ref": 99}})", "\"sun\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    levels.scenes[1] = std::string(R"({"objects": [{"name": "Look", "components": [
      {"type": "SceneRenderSettings", "fields": )") +
                       c.fields + "}]}]}";
    engine::Json doc;
    std::string error;
    // Declared inside the loop, so whatever a refused build left behind is destroyed before the
    // next case.
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    ASSERT_TRUE(engine::SceneLoader::parse(levels.scenes[1], "level.json", doc, error)) << error;
    // The text parses, so the refusal must come from building the objects. The error has to name
    // the object's path as well as the field or asset.
    EXPECT_FALSE(engine::SceneLoader::build(doc, "level.json", roots, error));
    EXPECT_NE(error.find("/Look"), std::string::npos) << error;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  EXPECT_FALSE(engine::RenderSettings::fog()) << "nothing was applied";
}

}  // namespace

namespace {

TEST_F(LocalGameControllerTest, StartingTheLevelStartsItsCharacter) {
  // The character's scene needs physics and tweens, which the fixture doesn't add; they go in
  // before the scene is loaded.
  world.engine().addModule<engine::PhysicsWorld>();
  world.engine().addModule<engine::TweenModule>();
  engine::registerEngineTypes();
  game::test::useGameLayers();
  levels.scenes[1] = player_test::trackScene(R"({"name": "Level", "components": [
      {"type": "LocalGameController", "fields": {"_startAutomatically": true}}]})");
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  auto* player = engine::findObjectOfType<game::Player>();
  ASSERT_TRUE(player);
  // Loading alone leaves the character waiting. The automatic start comes with the first frame, so
  // the one tick between the two mode checks is what sets it running.
  EXPECT_EQ(player->CurrentMode(), game::Player::Mode::Waiting);
  world.tick();
  EXPECT_EQ(player->CurrentMode(), game::Player::Mode::Running);
  EXPECT_TRUE(player->InputController()->IsActive());
}

TEST_F(LocalGameControllerTest, ALevelWithoutACharacterSaysSoWhenStarted) {
  levels.scenes[1] = R"({"objects": [{"name": "Level", "components": [
    {"type": "LocalGameController"}]}]})";
  ASSERT_TRUE(engine::SceneManager::loadSceneNow(1));
  // Made after the load, so the message found must come from the direct call below and not from
  // loading the scene.
  engine::test::LogCapture log;
  engine::findObjectOfType<game::LocalGameController>()->startLocalGame();
  EXPECT_TRUE(log.contains("the level has no Player to start"));
}

}  // namespace
