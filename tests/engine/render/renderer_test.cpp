// SPDX-License-Identifier: MIT
// The frame both renderers draw, checked through the null renderer: which renderers are
// visible to which camera, the order of opaque and transparent draws, the render phase of
// the engine, fog and sky formulas.
#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sky.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::setSize(540, 960);
    RenderSettings::reset();
    module = &world.engine().addModule<RenderModule>();
    camera = &world.create("Camera")->addComponent<Camera>();
  }
  void TearDown() override { RenderSettings::reset(); }

  MeshRenderer& place(const std::string& name, const Vector3& at, std::shared_ptr<Material> m,
                      std::shared_ptr<Mesh> mesh = MeshFactory::cube()) {
    GameObject* o = world.create(name);
    o->transform().setPosition(at);
    o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
    auto& r = o->addComponent<MeshRenderer>();
    r.setSharedMaterial(std::move(m));
    return r;
  }
  const detail::FramePlan& plan() {
    world.tick();
    return planOf(module->renderer());
  }
  static const detail::FramePlan& planOf(const Renderer& r) {
    struct Peek : Renderer {
      static const detail::FramePlan& of(const Renderer& r) {
        return static_cast<const Peek&>(r)._plan;
      }
    };
    return Peek::of(r);
  }

  TestWorld world;
  RenderModule* module = nullptr;
  Camera* camera = nullptr;
  std::shared_ptr<Material> opaque = std::make_shared<Material>("Opaque");
};

TEST_F(RenderScene, HeadlessRunsDrawEveryFrameWithTheNullRenderer) {
  EXPECT_STREQ(module->renderer().name(), "null");
  int presented = 0;
  module->setPresent([&] { ++presented; });
  place("Cube", {0, 0, 5}, opaque);
  world.tick(3);
  EXPECT_EQ(module->renderer().framesRendered(), 3);
  EXPECT_EQ(presented, 3);
  EXPECT_EQ(module->renderer().stats().drawCalls, 1);
  EXPECT_EQ(module->renderer().stats().triangles, 12u);
  PixelImage image;
  std::string error;
  EXPECT_FALSE(module->renderer().saveScreenshot("/tmp/never.png", error));
  EXPECT_NE(error.find("null renderer"), std::string::npos) << error;
}

TEST_F(RenderScene, OnlyWhatTheCameraSeesIsDrawn) {
  place("Ahead", {0, 0, 10}, opaque);
  place("Behind", {0, 0, -10}, opaque);
  place("FarLeft", {-100, 0, 10}, opaque);
  place("BeyondFar", {0, 0, 2000}, opaque);
  // Its centre is out of view, its bounds reach in.
  auto& wide = place("Wide", {-30, 0, 10}, opaque);
  wide.transform().setLocalScale({58, 1, 1});
  auto& off = place("Off", {0, 0, 12}, opaque);
  off.setEnabled(false);
  auto& layered = place("OtherLayer", {0, 0, 14}, opaque);
  layered.gameObject().setLayer(5);
  camera->setCullingMask(~(1u << 5));

  const auto& p = plan();
  ASSERT_EQ(p.views.size(), 1u);
  std::vector<std::string> drawn;
  for (const auto& item : p.views[0].opaque) drawn.push_back(item.renderer->gameObject().name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Ahead", "Wide"}));
  EXPECT_EQ(p.stats.culled, 3);
  EXPECT_EQ(p.stats.triangles, 24u);
}

TEST_F(RenderScene, OpaqueNearestFirstTransparentFarthestFirst) {
  auto glass = std::make_shared<Material>("Glass");
  glass->setTransparent(true);
  for (float z : {20.0f, 5.0f, 12.0f}) {
    place("O" + std::to_string(int(z)), {0, 0, z}, opaque);
    place("T" + std::to_string(int(z)), {0.5f, 0, z + 1}, glass);
  }
  const auto& v = plan().views.at(0);
  ASSERT_EQ(v.opaque.size(), 3u);
  ASSERT_EQ(v.transparent.size(), 3u);
  EXPECT_LT(v.opaque[0].distance, v.opaque[1].distance);
  EXPECT_LT(v.opaque[1].distance, v.opaque[2].distance);
  EXPECT_GT(v.transparent[0].distance, v.transparent[1].distance);
  EXPECT_GT(v.transparent[1].distance, v.transparent[2].distance);
  for (const auto& item : v.transparent) EXPECT_EQ(item.material, glass.get());
}

TEST_F(RenderScene, EachSubmeshGetsItsMaterialAndTheLastServesTheRest) {
  auto mesh = std::make_shared<Mesh>("three");
  mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->setSubMeshIndices({{0, 1, 2}, {0, 2, 1}, {1, 0, 2}});
  auto second = std::make_shared<Material>("Second");
  auto& r = place("Multi", {0, 0, 5}, opaque, mesh);
  r.setSharedMaterials({opaque, second});
  const auto& v = plan().views.at(0);
  ASSERT_EQ(v.opaque.size(), 3u);
  EXPECT_EQ(v.opaque[0].material, opaque.get());
  EXPECT_EQ(v.opaque[1].material, second.get());
  EXPECT_EQ(v.opaque[2].material, second.get());
  EXPECT_EQ(v.opaque[2].subMesh, 2);
}

TEST_F(RenderScene, BrokenMeshesAreSkippedWithOneWarning) {
  auto mesh = std::make_shared<Mesh>("broken");
  mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->setIndices({0, 1, 9});
  place("Broken", {0, 0, 5}, opaque, mesh);
  engine::test::LogCapture log;
  world.tick(3);
  EXPECT_EQ(module->renderer().stats().drawCalls, 0);
  EXPECT_EQ(log.problems().size(), 1u);
  EXPECT_TRUE(log.contains("Broken: mesh not drawn"));
}

TEST_F(RenderScene, LightingAndFogComeFromTheFirstLightAndTheSettings) {
  GameObject* sun = world.create("Sun");
  sun->transform().setRotation(euler(90, 0, 0));  // straight down
  auto& light = sun->addComponent<Light>();
  light.setColor({1, 0.5f, 0.5f, 1});
  light.setIntensity(2);
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({0.2f, 0.3f, 0.4f, 1});
  const auto& l = plan().lighting;
  EXPECT_TRUE(l.hasLight);
  EXPECT_NEAR(l.lightDirection.y, -1, 1e-5f);
  EXPECT_NEAR(l.lightColor.x, 2, 1e-6f);
  EXPECT_NEAR(l.lightColor.y, 1, 1e-6f);
  EXPECT_TRUE(l.fog);
  EXPECT_NEAR(l.fogColor.z, 0.4f, 1e-6f);
  light.setEnabled(false);
  EXPECT_FALSE(plan().lighting.hasLight);
}

TEST_F(RenderScene, CamerasDrawInDepthOrderAndOnlySkyCamerasGetTheSky) {
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  RenderSettings::setSkybox(sky);
  Camera& overlay = world.create("Overlay")->addComponent<Camera>();
  overlay.setDepth(5);
  overlay.setClearFlags(CameraClearFlags::Depth);
  camera->setDepth(-1);
  const auto& p = plan();
  ASSERT_EQ(p.views.size(), 2u);
  EXPECT_EQ(p.views[0].camera, camera);
  EXPECT_EQ(p.views[0].sky, sky.get());
  EXPECT_EQ(p.views[1].camera, &overlay);
  EXPECT_EQ(p.views[1].sky, nullptr);
}

TEST(RenderSettings, FogFactorIsLinearBetweenStartAndEndAndOffWhenSwitchedOff) {
  RenderSettings::reset();
  RenderSettings::setFogStartDistance(50);
  RenderSettings::setFogEndDistance(250);
  EXPECT_EQ(RenderSettings::fogFactor(1000), 0.0f) << "fog is off by default";
  RenderSettings::setFog(true);
  const std::pair<float, float> cases[] = {{0, 0}, {50, 0}, {150, 0.5f}, {250, 1}, {900, 1}};
  for (auto [distance, expected] : cases)
    EXPECT_NEAR(RenderSettings::fogFactor(distance), expected, 1e-6f);
  RenderSettings::setFogStartDistance(250);
  EXPECT_EQ(RenderSettings::fogFactor(249), 0.0f);
  EXPECT_EQ(RenderSettings::fogFactor(250), 1.0f);
  RenderSettings::reset();
}

TEST(Sky, GradientRunsFromGroundThroughHorizonToSky) {
  Material m("Sky", MaterialType::Sky);
  m.setColor(Material::kSkyColor, {0, 0, 1, 1});
  m.setColor(Material::kHorizonColor, {1, 1, 1, 1});
  m.setColor(Material::kGroundColor, {0, 1, 0, 1});
  SkyColors c = skyColors(m);
  EXPECT_EQ(skyColor(c, {0, 1, 0}), Color(0, 0, 1, 1));
  EXPECT_EQ(skyColor(c, {0, -3, 0}), Color(0, 1, 0, 1));
  EXPECT_EQ(skyColor(c, {1, 0, 0}), Color(1, 1, 1, 1));
  Color halfUp = skyColor(c, {0, 0.5f, std::sqrt(0.75f)});
  EXPECT_NEAR(halfUp.r, 0.5f, 1e-5f);
  EXPECT_NEAR(halfUp.b, 1.0f, 1e-5f);
  // Missing colours fall back to the main colour.
  Material plain("Plain", MaterialType::Sky);
  plain.setColor({0.3f, 0.3f, 0.3f, 1});
  EXPECT_EQ(skyColors(plain).ground, Color(0.3f, 0.3f, 0.3f, 1));
}

}  // namespace
