// SPDX-License-Identifier: MIT
// Draws the fit-and-fat bodies and the reaching arm at 540 x 960 and writes them to docs/:
// fitfat_bodies.png (the fat, thick and fit bodies of one skin side by side, mid-run) and
// fitfat_arm_reach.png (the character facing the camera with a small and a tall stack, the
// arm at the first and the last marker). They check nothing a picture must show, so they
// are no tests of the suite: `make docs` runs them under a virtual display.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/screen.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/player/player.hpp"
#include "game/player/player_ik_controller.hpp"
#include "game/player/skin_body.hpp"
#include "tests/game/player/player_fixture.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/docs_picture.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace {

// The look of the levels: a mint sky, soft sun, gradient ambient light, the game's ground.
constexpr const char* kStage = R"(
  {"name": "Ground", "layer": "Ground", "position": [0, -0.02, 0], "scale": [40, 1, 40], "components": [
    {"type": "MeshFilter", "fields": {"mesh": "plane"}}, {"type": "MeshRenderer", "fields": {"materials": ["materials/ground"]}},
    {"type": "BoxCollider", "fields": {"size": [1, 0.02, 1], "center": [0, -0.01, 0]}}]},
  {"name": "Sun", "id": 31, "rotation": [50, -30, 0], "components": [
    {"type": "Light", "fields": {"color": "#f0fff8", "intensity": 0.55, "shadows": "Soft", "shadowStrength": 0.7}}]},
  {"name": "Render Settings", "components": [{"type": "SceneRenderSettings", "fields": {
    "ambientLight": "#7f9296", "ambientMode": "Gradient", "ambientSkyColor": "#8fa8ad",
    "ambientGroundColor": "#4f5e5c", "skybox": "prefabs/environment/materials/sky_mint", "sun": {"ref": 31},
    "shadowDistance": 20}}]})";

class DocsPictureFitFat : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = engine::test::docsPicturePath(name());
    if (!picture) GTEST_SKIP() << "pictures are made by make docs (HR_DOCS_DIR)";
    std::string error;
    window = engine::test::openOffscreenWindow(error, 540, 960, true);
    if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
    auto gl = engine::GlRenderer::create(error);
    ASSERT_NE(gl, nullptr) << error;
    renderer = gl.get();
    world = std::make_unique<engine::test::TestWorld>();
    world->engine().addModule<engine::PhysicsWorld>();
    world->engine().addModule<engine::TweenModule>();
    world->engine().addModule<engine::RenderModule>(std::move(gl)).setPresent([this] {
      window->swap();
    });
    engine::RenderSettings::reset();
    game::test::useGameLayers();
  }
  void TearDown() override {
    world.reset();
    engine::RenderSettings::reset();
    window.reset();
    engine::Screen::setSize(540, 960);
  }
  static std::string name() {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return test == "ThreeBodiesSideBySide" ? "fitfat_bodies.png" : "fitfat_arm_reach.png";
  }
  void load(const std::string& objects) {
    std::vector<std::unique_ptr<engine::GameObject>> built;
    std::string error;
    ASSERT_TRUE(game::test::buildSceneText(
        R"({"objects": [)" + std::string(kStage) + ",\n" + objects + "]}", built, error))
        << error;
    for (auto& r : built) engine::SceneManager::activeScene().adopt(std::move(r));
  }
  void write() {
    world->tick();
    engine::PixelImage img;
    std::string error;
    ASSERT_TRUE(renderer->readFrame(img, error)) << error;
    ASSERT_TRUE(engine::writePng(*picture, img, error)) << error;
  }

  std::optional<std::string> picture;
  std::unique_ptr<engine::Window> window;
  engine::GlRenderer* renderer = nullptr;
  std::unique_ptr<engine::test::TestWorld> world;
};

TEST_F(DocsPictureFitFat, ThreeBodiesSideBySide) {
  std::string bodies;
  const char* shapes[] = {"fat", "thick", "fit"};
  for (int i = 0; i < 3; ++i) {
    bodies += R"({"name": "Holder", "position": [)" +
              std::to_string(0.9f * static_cast<float>(i - 1)) +
              R"(, 0, 0], "rotation": [0, 200, 0], "children": [{"name": "Body", "components": [
                {"type": "SkinBody", "fields": {"_shape": "Game/Player/Bodies/)" +
              shapes[i] + R"(", "_skinIndex": 0}}]}]},)";
  }
  load(bodies + R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.55, -9.6],
      "rotation": [4, 0, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 32,
      "backgroundColor": "#c9f2e6"}}]})");
  world->tick();
  int i = 0;
  for (auto* body : engine::SceneManager::findObjectsOfType<game::SkinBody>()) {
    engine::Animator* a = body->Model()->getComponent<engine::Animator>();
    ASSERT_TRUE(a);
    a->setBool("InputActivated", true);
    a->play("Run", 0, 0.2f + 0.1f * static_cast<float>(i++));
  }
  world->run(0.05);
  write();
}

TEST_F(DocsPictureFitFat, TheArmAtASmallAndATallStack) {
  // Two characters waiting at the start, facing the camera: 2 hoops reach for the first
  // marker, 9 for the last.
  load(R"({"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
        "_points": [[0, 0, 0], [0, 0, 20], [0, 0, 40]]}}]},
      {"prefab": "prefabs/player", "id": 3, "name": "Small", "position": [-0.95, 0, 0], "overrides": [
        {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}}]},
      {"prefab": "prefabs/player", "id": 4, "name": "Tall", "position": [0.95, 0, 0], "overrides": [
        {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}}]},
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, -10.8],
       "rotation": [3, 0, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 30,
       "backgroundColor": "#c9f2e6"}}]})");
  world->tick();
  auto players = engine::SceneManager::findObjectsOfType<game::Player>();
  ASSERT_EQ(players.size(), 2u);
  for (game::Player* p : players) {
    const int more = p->gameObject().name() == "Tall" ? 8 : 1;
    for (int k = 0; k < more; ++k) p->HoopsController()->addHoops(1, 0);
  }
  world->run(1.5);  // the hands travel to their markers
  write();
}

}  // namespace
