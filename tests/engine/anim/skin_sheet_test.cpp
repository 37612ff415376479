// SPDX-License-Identifier: MIT
// Draws the six skins in their start pose and mid-run, and the dancers mid-dance, off
// screen, with a row of the other moods (balance, fever, swing, hit, fall, finish), and
// writes the contact sheet docs/anim_skins.png. It checks nothing a picture must show, so it
// is no test of the suite: `make docs` runs it (the DocsPicture suites are left out of
// ctest).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/anim/animator.hpp"
#include "engine/anim/state_behaviour.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/window.hpp"
#include "tests/engine/anim/skin_support.hpp"
#include "tests/support/docs_picture.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

constexpr int kWidth = 1200, kHeight = 440;

class AnySettings : public StateBehaviour {
 public:
  bool configure(const nlohmann::json&, std::string&) override { return true; }
};

class DocsPictureSkinSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = test::docsPicturePath("anim_skins.png");
    if (!picture) GTEST_SKIP() << "pictures are made by make docs (HR_DOCS_DIR)";
    std::string error;
    window = test::openOffscreenWindow(error, kWidth, kHeight);
    if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
    auto gl = GlRenderer::create(error);
    ASSERT_NE(gl, nullptr) << error;
    renderer = gl.get();
    world = std::make_unique<test::TestWorld>();
    world->engine().addModule<RenderModule>(std::move(gl)).setPresent([this] { window->swap(); });
    RenderSettings::reset();
    for (const char* name :
         {"RandomAnimationSelector", "SwingPoseAnimationSelector", "HitAndFallAnimationSelector"}) {
      if (!StateBehaviourRegistry::has(name)) StateBehaviourRegistry::add<AnySettings>(name);
    }
    test::useGameAssets();
    stage();
  }
  void TearDown() override {
    world.reset();
    RenderSettings::reset();
    window.reset();
    Screen::setSize(540, 960);
  }

  void stage() {
    RenderSettings::setAmbientLight({0.5f, 0.5f, 0.55f, 1});
    GameObject* sun = world->create("Sun");
    sun->transform().setRotation(euler(40, 150, 0));
    auto& light = sun->addComponent<Light>();
    light.setColor(Colors::white);
    light.setIntensity(0.7f);
    GameObject* cam = world->create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPositionAndRotation({0, 1.35f, 7.2f}, euler(6, 180, 0));
    camera = &cam->addComponent<Camera>();
    camera->setFieldOfView(22);
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor({0.93f, 0.86f, 0.80f, 1});
    GameObject* floor = world->create("Floor");
    floor->addComponent<MeshFilter>().setSharedMesh(MeshFactory::plane(10, 4));
    auto m = std::make_shared<Material>("Floor");
    m->setColor({0.55f, 0.75f, 0.85f, 1});
    floor->addComponent<MeshRenderer>().setSharedMaterial(m);
  }

  void capture(PixelImage& sheet, int row) {
    world->tick();
    PixelImage img;
    std::string error;
    ASSERT_TRUE(renderer->readFrame(img, error)) << error;
    ASSERT_EQ(img.width, sheet.width);
    std::copy(img.rgb.begin(), img.rgb.end(),
              sheet.rgb.begin() + static_cast<ptrdiff_t>(row) * img.rgb.size());
  }

  std::optional<std::string> picture;
  std::unique_ptr<Window> window;
  GlRenderer* renderer = nullptr;
  Camera* camera = nullptr;
  std::unique_ptr<test::TestWorld> world;
};

TEST_F(DocsPictureSkinSheet, SixSkinsAtTheStartAndMidRunAndTheDancers) {
  PixelImage sheet;
  sheet.width = kWidth;
  sheet.height = kHeight * 4;
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0);

  // As in the game, each model sits under a holder that turns; the model's rotation
  // smoothing follows the holder.
  std::vector<GameObject*> holders, skins;
  for (int i = 0; i < 6; ++i) {
    GameObject* holder = world->create("ModelHolder");
    holder->transform().setPositionAndRotation({(2.5f - i) * 1.0f, 0, 0}, euler(0, 20, 0));
    GameObject* o = test::spawnTemplate("Game/Player/Models/model_" + std::to_string(i));
    ASSERT_TRUE(o);
    o->transform().setParent(&holder->transform(), false);
    holders.push_back(holder);
    skins.push_back(o);
  }
  world->run(0.6);
  capture(sheet, 0);

  for (size_t i = 0; i < skins.size(); ++i) {
    holders[i]->transform().setRotation(euler(0, 65, 0));
    skins[i]->getComponent<Animator>()->setBool("InputActivated", true);
  }
  world->run(0.8);  // the smoothing catches up with the turn
  for (size_t i = 0; i < skins.size(); ++i) {
    // Different moments of the cycle, so that the row shows its range.
    skins[i]->getComponent<Animator>()->play("Run", 0, 0.1f + 0.15f * static_cast<float>(i));
  }
  world->tick();
  capture(sheet, 1);

  // The other moods of the run, one skin each.
  const std::pair<const char*, float> moods[] = {{"Balance", 0.3f},   {"FeverRun", 0.2f},
                                                 {"swingV1_2", 0.2f}, {"hit_RightToLeft", 0.15f},
                                                 {"fall_Back", 1.0f}, {"FinishV2", 0.5f}};
  for (size_t i = 0; i < skins.size(); ++i) {
    holders[i]->transform().setRotation(euler(0, 25, 0));
    // The hanging pose reaches above the head: lowered to stay in the picture.
    const bool hanging = std::string_view(moods[i].first) == "swingV1_2";
    holders[i]->transform().setPosition(
        {(2.5f - static_cast<float>(i)) * 1.0f, hanging ? -0.45f : 0.0f, 0});
  }
  world->run(0.8);
  for (size_t i = 0; i < skins.size(); ++i) {
    skins[i]->getComponent<Animator>()->play(moods[i].first, 0, moods[i].second);
  }
  world->tick();
  capture(sheet, 2);
  for (GameObject* o : holders) destroyImmediate(o);

  const char* reactions[] = {"PositiveDance", "", "NegativeDance"};
  for (int i = 0; i < 3; ++i) {
    GameObject* o = test::spawnTemplate("prefabs/dancer_" + std::to_string(i));
    ASSERT_TRUE(o);
    o->transform().setPositionAndRotation({(1.0f - i) * 1.6f, 0, 0}, euler(0, 10 * i - 10, 0));
    if (*reactions[i]) o->getComponent<Animator>()->setTrigger(reactions[i]);
  }
  world->run(0.9);
  capture(sheet, 3);

  std::string error;
  ASSERT_TRUE(writePng(*picture, sheet, error)) << error;
}

}  // namespace
}  // namespace engine
