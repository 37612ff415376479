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

// Checks the plan of a frame, meaning the views, draw lists, shadow casters and lighting, without
// drawing any pixels. The fixture installs a null renderer that still builds the plan, and puts
// one camera in the world. A test places objects, then either calls plan, which runs a frame and
// reads what the renderer kept, or calls buildFramePlan itself to choose the shadow quality.
// RenderSettings is static state shared by all tests, so it is reset before and after each one
// that uses the fixture. Tests of the fog, ambient and sky formulas need no world and call the
// functions directly.
class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // A portrait screen with an aspect of 0.5625. It narrows the camera's view, so the results of
    // culling by width depend on it.
    Screen::setSize(540, 960);
    RenderSettings::reset();
    // Passing true makes the null renderer build a full plan. The default one only counts frames,
    // as a test below shows, and would leave the draw lists empty.
    module = &world.engine().addModule<RenderModule>(std::make_unique<NullRenderer>(true));
    // The camera stays at the origin looking along +z, so in these tests a larger z means farther
    // away.
    camera = &world.create("Camera")->addComponent<Camera>();
  }
  // Settings such as the sky material, the fog or the chosen sun would otherwise carry over into
  // whichever test runs next.
  void TearDown() override { RenderSettings::reset(); }

  // Puts one mesh with one material in the world and returns its renderer, so that a caller can go
  // on to scale, disable or change it. The default cube has sides of 1, reaching 0.5 from its
  // centre.
  MeshRenderer& place(const std::string& name, const Vector3& at, std::shared_ptr<Material> m,
                      std::shared_ptr<Mesh> mesh = MeshFactory::cube()) {
    GameObject* o = world.create(name);
    o->transform().setPosition(at);
    o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
    auto& r = o->addComponent<MeshRenderer>();
    r.setSharedMaterial(std::move(m));
    return r;
  }
  // Runs one frame and returns the plan the renderer holds. It is a reference into the renderer,
  // so read what you need before the next frame replaces it.
  const detail::FramePlan& plan() {
    world.tick();
    return planOf(module->renderer());
  }
  // Reads the plan without running a frame, so it shows what the last tick left behind.
  static const detail::FramePlan& planOf(const Renderer& r) {
    struct Peek : Renderer {
      static const detail::FramePlan& of(const Renderer& r) {
        return static_cast<const Peek&>(r)._plan;
      }
    };
    return Peek::of(r);
  }

  TestWorld world;
  // Plain pointers to objects owned by the engine and the world; the fixture never deletes them.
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
  // A cube has six faces of two triangles each.
  EXPECT_EQ(module->renderer().stats().triangles, 12u);
  PixelImage image;
  std::string error;
  // There are no pixels to save, so the call must fail and its message must name the null renderer
  // as the reason.
  EXPECT_FALSE(module->renderer().saveScreenshot("/tmp/never.png", error));
  EXPECT_NE(error.find("null renderer"), std::string::npos) << error;
}

TEST_F(RenderScene, TheDefaultNullRendererCountsFramesAndPlansNothing) {
  module->setRenderer(nullptr);  // what a headless run gets
  RenderModule& headless = *module;
  int presented = 0;
  headless.setPresent([&] { ++presented; });
  place("Cube", {0, 0, 5}, opaque);
  world.tick(3);
  EXPECT_EQ(headless.renderer().framesRendered(), 3);
  EXPECT_EQ(presented, 3);
  EXPECT_EQ(headless.renderer().stats().cameras, 0);
  // The cube is in view, yet nothing is counted: without a plan there are no cameras or draws to
  // report, while frames and presents still go on.
  EXPECT_EQ(headless.renderer().stats().drawCalls, 0);
  EXPECT_TRUE(planOf(headless.renderer()).views.empty());
}

TEST_F(RenderScene, OnlyWhatTheCameraSeesIsDrawn) {
  place("Ahead", {0, 0, 10}, opaque);
  place("Behind", {0, 0, -10}, opaque);
  place("FarLeft", {-100, 0, 10}, opaque);
  place("BeyondFar", {0, 0, 2000}, opaque);
  // Its centre is out of view, its bounds reach in.
  auto& wide = place("Wide", {-30, 0, 10}, opaque);
  // The scaled cube spans x from -59 to -1, so only its right end reaches the view. A test on the
  // centre alone would drop it.
  wide.transform().setLocalScale({58, 1, 1});
  auto& off = place("Off", {0, 0, 12}, opaque);
  off.setEnabled(false);
  auto& layered = place("OtherLayer", {0, 0, 14}, opaque);
  layered.gameObject().setLayer(5);
  // Clears bit 5 of the mask, so this camera skips layer 5 and sees all the others.
  camera->setCullingMask(~(1u << 5));

  const auto& p = plan();
  ASSERT_EQ(p.views.size(), 1u);
  std::vector<std::string> drawn;
  for (const auto& item : p.views[0].opaque) drawn.push_back(item.renderer->gameObject().name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Ahead", "Wide"}));
  // Culled counts only what the view test rejected: Behind, FarLeft and BeyondFar. The disabled
  // renderer and the one on a masked layer are left out before that test.
  EXPECT_EQ(p.stats.culled, 3);
  EXPECT_EQ(p.stats.triangles, 24u);
}

TEST_F(RenderScene, OpaqueNearestFirstTransparentFarthestFirst) {
  auto glass = std::make_shared<Material>("Glass");
  glass->setTransparent(true);
  // Neither ascending nor descending, so the order of placing cannot pass for a sorted list.
  for (float z : {20.0f, 5.0f, 12.0f}) {
    place("O" + std::to_string(int(z)), {0, 0, z}, opaque);
    place("T" + std::to_string(int(z)), {0.5f, 0, z + 1}, glass);
  }
  const auto& v = plan().views.at(0);
  ASSERT_EQ(v.opaque.size(), 3u);
  // Opaque surfaces go nearest first so that depth testing can reject what they hide. Transparent
  // ones blend over what is behind them, so they must go farthest first.
  ASSERT_EQ(v.transparent.size(), 3u);
  EXPECT_LT(v.opaque[0].distance, v.opaque[1].distance);
  EXPECT_LT(v.opaque[1].distance, v.opaque[2].distance);
  EXPECT_GT(v.transparent[0].distance, v.transparent[1].distance);
  EXPECT_GT(v.transparent[1].distance, v.transparent[2].distance);
  for (const auto& item : v.transparent) EXPECT_EQ(item.material, glass.get());
}

// Nearest first in coarse bands of depth; inside a band, the draws the renderer can make as
// one stand together, led by the state of the band's nearest draw.
TEST_F(RenderScene, OpaqueDrawsGoByDepthBandThenState) {
  // The balls share one mesh and the boxes another. Draws can only be joined when they use the
  // same mesh.
  auto ball = MeshFactory::sphere(0.2f, 8, 4);
  auto box = MeshFactory::cube();
  // Makes a new material for each call, so the grouping below has to see that materials differing
  // only in colour still belong together.
  auto tinted = [&](const Color& c) {
    auto m = std::make_shared<Material>("Tinted");
    m->setColor(c);
    return m;
  };
  // One band (10 to 11.3): balls and boxes interleaved by distance, each in a colour of its
  // own.
  place("Box1", {0, 0, 10.0f}, tinted({1, 0, 0, 1}), box).transform().setLocalScale(Vector3(0.2f));
  place("Ball1", {0.5f, 0, 10.2f}, tinted({0, 1, 0, 1}), ball);
  place("Box2", {-0.5f, 0, 10.4f}, tinted({0, 0, 1, 1}), box)
      .transform()
      .setLocalScale(Vector3(0.2f));
  place("Ball2", {1, 0, 10.6f}, tinted({1, 1, 0, 1}), ball);
  // A mirrored box turns its faces the other way: a state of its own.
  place("Mirrored", {-1, 0, 10.8f}, tinted({1, 0, 1, 1}), box)
      .transform()
      .setLocalScale({-0.2f, 0.2f, 0.2f});
  // Farther bands; and the ground under everything, whose middle lies in the first band: a
  // decal on it must still be drawn after it.
  place("FarBall", {0, 0, 40}, tinted({1, 1, 1, 1}), ball);
  place("FarBox", {0, 0, 30}, tinted({1, 1, 1, 1}), box);
  place("Ground", {0, -2, 8}, tinted({0.5f, 0.5f, 0.5f, 1}), box)
      .transform()
      .setLocalScale({40, 0.1f, 40});
  const auto& v = plan().views.at(0);
  std::vector<std::string> order;
  for (const auto& item : v.opaque) order.push_back(item.renderer->gameObject().name());
  // By distance alone the near group would alternate: Box1, Ball1, Box2, Ball2, Mirrored. Box1 is
  // the nearest of them, so the boxes lead, then the balls, then the mirrored box. FarBox at 30
  // and FarBall at 40 stay behind, as grouping does not reach across bands.
  EXPECT_EQ(order, (std::vector<std::string>{"Ground", "Box1", "Box2", "Ball1", "Ball2", "Mirrored",
                                             "FarBox", "FarBall"}));
}

TEST_F(RenderScene, EachSubmeshGetsItsMaterialAndTheLastServesTheRest) {
  auto mesh = std::make_shared<Mesh>("three");
  mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Three submeshes of one triangle each, all using the same three vertices.
  mesh->setSubMeshIndices({{0, 1, 2}, {0, 2, 1}, {1, 0, 2}});
  auto second = std::make_shared<Material>("Second");
  auto& r = place("Multi", {0, 0, 5}, opaque, mesh);
  r.setSharedMaterials({opaque, second});
  const auto& v = plan().views.at(0);
  ASSERT_EQ(v.opaque.size(), 3u);
  EXPECT_EQ(v.opaque[0].material, opaque.get());
  EXPECT_EQ(v.opaque[1].material, second.get());
  // Submesh 2 has no entry in the list of two materials, so it takes the last one.
  EXPECT_EQ(v.opaque[2].material, second.get());
  EXPECT_EQ(v.opaque[2].subMesh, 2);
}

TEST_F(RenderScene, BrokenMeshesAreSkippedWithOneWarning) {
  auto mesh = std::make_shared<Mesh>("broken");
  mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Index 9 points past the three vertices, whose valid indices are 0 to 2, so the mesh cannot be
  // drawn.
  mesh->setIndices({0, 1, 9});
  place("Broken", {0, 0, 5}, opaque, mesh);
  // Capture starts before the first frame, because the warning comes once and would be missed
  // later.
  engine::test::LogCapture log;
  world.tick(3);
  EXPECT_EQ(module->renderer().stats().drawCalls, 0);
  // Three frames pass but only one problem is logged; repeating it each frame would flood the log.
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
  // The light's colour is multiplied by its intensity: red 1 times 2 gives 2, and green 0.5 times
  // 2 gives 1.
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
  // Clearing only depth keeps the first camera's picture underneath. A sky drawn by the overlay
  // would cover it, so its view must have none.
  overlay.setClearFlags(CameraClearFlags::Depth);
  camera->setDepth(-1);
  const auto& p = plan();
  // Views run from the lowest camera depth to the highest: -1 draws first and 5 goes on top.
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
  // Halfway, (150 - 50) / (250 - 50) gives 0.5. Distances outside the two ends are held at 0 and
  // 1.
  const std::pair<float, float> cases[] = {{0, 0}, {50, 0}, {150, 0.5f}, {250, 1}, {900, 1}};
  for (auto [distance, expected] : cases)
    EXPECT_NEAR(RenderSettings::fogFactor(distance), expected, 1e-6f);
  // Start now equals end, which would make the linear formula divide by zero. The fog becomes a
  // step instead: none at 249, full at 250.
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
  // The direction has length 3, not 1, and still gives the pure ground colour, so callers need not
  // pass a unit vector here.
  EXPECT_EQ(skyColor(c, {0, -3, 0}), Color(0, 1, 0, 1));
  EXPECT_EQ(skyColor(c, {1, 0, 0}), Color(1, 1, 1, 1));
  // A unit direction with y = 0.5 lies halfway from horizon to sky. Red goes from 1 to 0 and so
  // gives 0.5, while blue is 1 at both ends.
  Color halfUp = skyColor(c, {0, 0.5f, std::sqrt(0.75f)});
  EXPECT_NEAR(halfUp.r, 0.5f, 1e-5f);
  EXPECT_NEAR(halfUp.b, 1.0f, 1e-5f);
  // Missing colours fall back to the main colour.
  Material plain("Plain", MaterialType::Sky);
  plain.setColor({0.3f, 0.3f, 0.3f, 1});
  EXPECT_EQ(skyColors(plain).ground, Color(0.3f, 0.3f, 0.3f, 1));
}

// [SECTION] Shadows in the frame plan

TEST(RenderSettings, ExponentialFogModesFollowTheirFormulas) {
  RenderSettings::reset();
  RenderSettings::setFog(true);
  RenderSettings::setFogDensity(0.02f);
  RenderSettings::setFogMode(FogMode::Exponential);
  // Density times distance is 0.02 * 50 = 1, so the fog is 1 - e^-1, about 0.63. Squaring 1
  // changes nothing, which is why the squared mode agrees at this distance.
  EXPECT_NEAR(RenderSettings::fogFactor(50), 1 - std::exp(-1.0f), 1e-6f);
  RenderSettings::setFogMode(FogMode::ExponentialSquared);
  EXPECT_NEAR(RenderSettings::fogFactor(50), 1 - std::exp(-1.0f), 1e-6f);
  // This is where the two modes part: 0.02 * 25 is 0.5, squared 0.25, giving about 0.22.
  EXPECT_NEAR(RenderSettings::fogFactor(25), 1 - std::exp(-0.25f), 1e-6f);
  EXPECT_EQ(RenderSettings::fogFactor(0), 0.0f);
  RenderSettings::setFogDensity(-1);
  EXPECT_EQ(RenderSettings::fogDensity(), 0.0f) << "a negative density would brighten";
  RenderSettings::reset();
}

TEST(RenderSettings, AGradientAmbientRunsFromGroundThroughTheSidesToTheSky) {
  RenderSettings::reset();
  const Color side{0.5f, 0.5f, 0.5f, 1}, sky{1, 1, 1, 1}, ground{0, 0, 0, 1};
  RenderSettings::setAmbientLight(side);
  RenderSettings::setAmbientSkyColor(sky);
  RenderSettings::setAmbientGroundColor(ground);
  EXPECT_EQ(RenderSettings::ambientFor({0, 1, 0}), side) << "flat by default";
  RenderSettings::setAmbientMode(AmbientMode::Gradient);
  EXPECT_EQ(RenderSettings::ambientFor({0, 1, 0}), sky);
  EXPECT_EQ(RenderSettings::ambientFor({1, 0, 0}), side);
  EXPECT_EQ(RenderSettings::ambientFor({0, -1, 0}), ground);
  // A y of 0.5 is halfway from the side grey of 0.5 to the sky's 1, hence 0.75. Pointing down by
  // as much blends towards the ground's 0 and gives 0.25.
  EXPECT_NEAR(RenderSettings::ambientFor({0, 0.5f, std::sqrt(0.75f)}).r, 0.75f, 1e-6f);
  EXPECT_NEAR(RenderSettings::ambientFor({0, -0.5f, std::sqrt(0.75f)}).r, 0.25f, 1e-6f);
  RenderSettings::reset();
}

TEST_F(RenderScene, TheShadowBoxCoversTheViewAndKeepsItsSizeAndTexelGridAsTheCameraMoves) {
  const Vector3 light = glm::normalize(Vector3(0.3f, -1, 0.6f));
  const float distance = 40;
  const int size = 1024;
  struct Pose {
    Vector3 at;
    Vector3 euler;
  };
  // The second pose is the first one nudged by about a centimetre, the case where shadow edges
  // would shimmer if the box followed the camera smoothly. The others move and turn it a long way.
  const Pose poses[] = {{{0, 7, -9}, {22, 0, 0}},
                        {{0.013f, 7, -8.99f}, {22, 0, 0}},
                        {{35.2f, 9, 120.7f}, {30, 75, 0}},
                        {{-3, 2, 4}, {-5, 200, 3}}};
  // Negative means not measured yet: the first pose sets the size that later poses must match.
  float radius = -1;
  Vector4 origin0(0.0f);
  for (size_t i = 0; i < std::size(poses); ++i) {
    SCOPED_TRACE(i);
    camera->transform().setPositionAndRotation(poses[i].at, euler(poses[i].euler));
    detail::ShadowMapView m = detail::fitShadowMap(*camera, light, distance, size);
    ASSERT_TRUE(m.enabled);
    if (radius < 0) radius = m.radius;
    EXPECT_FLOAT_EQ(m.radius, radius) << "the box does not breathe as the camera turns";
    EXPECT_FLOAT_EQ(m.texelWorld, 2 * m.radius / size);
    // Every corner of the shadowed stretch of the view lies inside the box.
    const Matrix4 slice = glm::perspective(camera->fieldOfView() * kDeg2Rad, camera->aspect(),
                                           camera->nearClipPlane(), distance) *
                          camera->worldToCameraMatrix();
    const Matrix4 back = glm::inverse(slice);
    for (int c = 0; c < 8; ++c) {
      // The three bits of c choose the sign on each axis, so 0 to 7 visit all eight corners; c = 5
      // gives (1, -1, 1).
      Vector4 ndc(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1, 1);
      Vector4 world = back * ndc;
      // Undoing a perspective projection leaves w different from 1, so the point must be divided
      // by it before it goes into the light's box.
      Vector4 inBox = m.lightViewProjection * (world / world.w);
      for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(inBox[k]), 1.0f + 1e-4f) << "corner " << c;
    }
    // The box moves in whole texels: one fixed world point lands on the same place within a
    // texel for every pose.
    Vector4 origin = m.lightViewProjection * Vector4(0, 0, 0, 1);
    if (i == 0) origin0 = origin;
    for (int k = 0; k < 2; ++k) {
      // The box is 2 units wide in these coordinates and holds size texels, so half the difference
      // times size gives the shift in texels; 2/1024 is exactly one.
      float texels = (origin[k] - origin0[k]) * 0.5f * size;
      // Only a whole number of texels keeps a still object's shadow edge on the same grid. The
      // tolerance allows for float error, and depth is not checked because it has no texels.
      EXPECT_NEAR(texels, std::round(texels), 2e-2f) << "axis " << k;
    }
  }
  camera->setFarClipPlane(0.2f);
  EXPECT_FALSE(detail::fitShadowMap(*camera, light, distance, size).enabled)
      << "a view shorter than its near plane has nothing to shadow";
}

TEST_F(RenderScene, CastersAndBlobsFollowTheMaterialsAndTheQuality) {
  GameObject* sunObject = world.create("Sun");
  sunObject->transform().setRotation(euler(60, 0, 0));
  sunObject->addComponent<Light>();
  RenderSettings::setShadowDistance(50);
  auto blobOnly = std::make_shared<Material>("Blob");
  blobOnly->setCastShadows(ShadowCasting::Blob);
  auto none = std::make_shared<Material>("None");
  none->setCastShadows(ShadowCasting::Off);
  auto glass = std::make_shared<Material>("Glass");
  glass->setTransparent(true);
  place("InView", {0, 0, 10}, opaque);
  // Behind the camera, out of view, but between the sun and the ground the view shows.
  place("Behind", {0, 3, -2}, opaque);
  place("Pebble", {1, 0, 8}, blobOnly);
  place("Ghost", {-1, 0, 8}, none);
  place("Window", {2, 0, 12}, glass);
  auto& floor = place("Floor", {0, -1, 20}, opaque, MeshFactory::plane(10, 1));
  floor.transform().setLocalScale({4, 1, 4});

  struct Case {
    const char* name;
    ShadowQuality quality;
    size_t casters;
    size_t blobs;
  };
  const Case cases[] = {
      // InView, Behind and Floor into the map; Pebble as a blob.
      {"map", ShadowQuality::Map, 3, 1},
      // Every caster a blob, but the flat floor, which would darken all it lies on.
      {"blob", ShadowQuality::Blob, 0, 3},
      {"off", ShadowQuality::Off, 0, 0},
  };
  world.tick();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    detail::FramePlan p;
    // Building the plan here rather than through the renderer lets each case pick its quality and
    // a map size of 512. A new plan for each case carries nothing over from the last.
    detail::buildFramePlan(p, {c.quality, 512});
    ASSERT_EQ(p.views.size(), 1u);
    const detail::CameraView& v = p.views[0];
    EXPECT_EQ(v.shadowMap.casters.size(), c.casters);
    // In blob quality the three are InView, Behind and Pebble. Ghost has casting switched off and
    // the transparent Window throws no shadow, so neither counts in any case.
    EXPECT_EQ(v.blobs.size(), c.blobs);
    EXPECT_EQ(v.shadowMap.enabled, c.quality == ShadowQuality::Map);
    bool behindDrawn = false;
    for (const auto& item : v.opaque) behindDrawn |= item.renderer->gameObject().name() == "Behind";
    EXPECT_FALSE(behindDrawn) << "the caster behind the camera is not drawn";
  }
  // The light decides too.
  sunObject->getComponent<Light>()->setShadows(LightShadows::None);
  detail::FramePlan p;
  detail::buildFramePlan(p, {ShadowQuality::Map, 512});
  EXPECT_TRUE(p.views[0].shadowMap.casters.empty());
  EXPECT_TRUE(p.views[0].blobs.empty());
  // The setting is still 50, but a light without shadows brings the plan's distance down to 0.
  EXPECT_EQ(p.lighting.shadowDistance, 0.0f);
}

// Only casters whose shadow can fall on something the view shows go into the map: one beside
// the view whose shadow falls away from it is left out, and every one while nothing in view
// takes shadows.
TEST_F(RenderScene, OnlyCastersThatCanShadeWhatTheViewShowsGoIntoTheMap) {
  GameObject* sunObject = world.create("Sun");
  // Down and along +z, the way the camera looks.
  sunObject->transform().setRotation(euler(60, 0, 0));
  sunObject->addComponent<Light>();
  RenderSettings::setShadowDistance(50);
  auto ground = std::make_shared<Material>("Ground");
  // The floor has a material apart from the cubes, so the test can switch off shadows on each kind
  // of surface separately.
  auto& floor = place("Floor", {0, -1, 20}, ground, MeshFactory::plane(10, 1));
  floor.transform().setLocalScale({4, 1, 4});
  place("InView", {0, 0, 10}, opaque);
  // Behind the camera: its shadow falls forward onto the floor in view.
  place("Behind", {0, 3, -2}, opaque);
  // Inside the map's box, but its shadow falls along x = 30, well clear of the view.
  place("Beside", {30, 0, 10}, opaque);
  // Past every receiver along the light: what it would shade lies beyond the floor's end.
  place("Beyond", {0, -1, 75}, opaque);

  // Each call runs a new frame, so changes to the materials made in between are seen. The names
  // are sorted because the order of casters in the map is not what is tested.
  auto casters = [&] {
    std::vector<std::string> names;
    for (const auto& c : plan().views[0].shadowMap.casters) {
      names.push_back(c.renderer->gameObject().name());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(casters(), (std::vector<std::string>{"Behind", "Floor", "InView"}));
  // Read without another tick, so these figures belong to the frame the lambda has just drawn.
  EXPECT_EQ(planOf(module->renderer()).stats.shadowCasters, 3) << "the statistics count them";

  SCOPED_TRACE("nothing in view takes shadows");
  ground->setReceiveShadows(false);
  // The cubes in view take shadows as well, so their shared material must be switched off too
  // before the map can be empty.
  opaque->setReceiveShadows(false);
  EXPECT_TRUE(casters().empty());
  ground->setReceiveShadows(true);
  // Receiving is back on for the floor, so only the missing lighting can now keep the casters out.
  ground->setLit(false);
  EXPECT_TRUE(casters().empty()) << "an unlit surface shows no shadow";
}

TEST_F(RenderScene, TheNearestBlobsWinWhenThereAreMoreThanAViewCarries) {
  world.create("Sun")->addComponent<Light>();
  auto blob = std::make_shared<Material>("Blob");
  blob->setCastShadows(ShadowCasting::Blob);
  // Six more than a view may carry, so some must be dropped whatever the limit is.
  const int count = detail::kMaxBlobShadows + 6;
  // Placed farthest first, so the order of placing does not decide.
  for (int i = count; i-- > 0;) place("Pebble" + std::to_string(i), {0, 0, 3.0f + i}, blob);
  world.tick();
  detail::FramePlan p;
  detail::buildFramePlan(p, {ShadowQuality::Blob, 512});
  const auto& blobs = p.views[0].blobs;
  ASSERT_EQ(blobs.size(), static_cast<size_t>(detail::kMaxBlobShadows));
  for (const auto& b : blobs) {
    // Pebble i stands at z = 3 + i. With a limit of N the nearest are 0 to N - 1, so every kept
    // one lies before 3 + N.
    EXPECT_LT(b.bottom.z, 3.0f + detail::kMaxBlobShadows) << "a far pebble took a near one's place";
    EXPECT_NEAR(b.bottom.y, -0.5f, 1e-5f) << "the blob sits at the caster's bottom";
    // Half the cube's width. The pebbles stand 1 apart and touch side by side, yet each keeps its
    // own blob; only stacked parts are joined.
    EXPECT_NEAR(b.radius, 0.5f, 1e-5f);
  }
}

TEST_F(RenderScene, PartsStandingOnEachOtherThrowOneBlob) {
  world.create("Sun")->addComponent<Light>();
  auto blob = std::make_shared<Material>("Blob");
  blob->setCastShadows(ShadowCasting::Blob);
  // A runner of legs, body and head stacked up; a tree of trunk and crown; two rocks a
  // stride apart.
  auto part = [&](const char* name, const Vector3& at, const Vector3& scale) {
    // The mesh is a cube with sides of 1, so the scale is the size of the part and its bottom lies
    // half its height below the given point.
    place(name, at, blob).transform().setLocalScale(scale);
  };
  part("Legs", {0, 0.4f, 6}, {0.3f, 0.8f, 0.2f});
  part("Body", {0, 1.1f, 6}, {0.5f, 0.6f, 0.3f});
  // The head starts at y = 1.45 while the body ends at 1.4, so a small gap between stacked parts
  // must not split the blob.
  part("Head", {0, 1.6f, 6}, {0.3f, 0.3f, 0.3f});
  part("Trunk", {4, 1, 10}, {0.3f, 2, 0.3f});
  // The crown begins at 1.8 and the trunk ends at 2, so these two overlap in height.
  part("Crown", {4, 2.8f, 10}, {2, 2, 2});
  part("RockA", {-3, 0.5f, 8}, {1, 1, 1});
  part("RockB", {-5, 0.5f, 8}, {1, 1, 1});
  world.tick();
  detail::FramePlan p;
  detail::buildFramePlan(p, {ShadowQuality::Blob, 512});
  const auto& blobs = p.views[0].blobs;
  // Seven parts become four blobs: the runner, the tree and the two rocks, which have a gap of 1
  // between them.
  ASSERT_EQ(blobs.size(), 4u);
  // Nearest first: the runner, then the rocks, then the tree.
  EXPECT_NEAR(blobs[0].bottom.z, 6.0f, 1e-5f);
  EXPECT_NEAR(blobs[0].bottom.y, 0.0f, 1e-5f) << "from the feet";
  // Measured from the bottom of the legs at 0 to the top of the head, 1.6 + 0.15.
  EXPECT_NEAR(blobs[0].height, 1.75f, 1e-5f) << "to the top of the head";
  EXPECT_NEAR(blobs[0].radius, 0.25f, 1e-5f) << "as wide as the widest part";
  bool tree = false;
  // The blob counts as the whole tree only if it has the crown's half width of 1; the trunk alone
  // would give 0.15.
  for (const auto& b : blobs) tree |= std::fabs(b.bottom.x - 4) < 1e-4f && b.radius >= 1.0f - 1e-4f;
  EXPECT_TRUE(tree) << "the crown joins its trunk";
}

TEST_F(RenderScene, TheChosenSunLightsTheSceneWhileItIsEnabled) {
  auto& first = world.create("First")->addComponent<Light>();
  // The two lights differ in intensity, so the light colour in the plan tells which one was used.
  first.setIntensity(0.5f);
  GameObject* sunObject = world.create("Sun");
  auto& sun = sunObject->addComponent<Light>();
  sun.setIntensity(2.0f);
  RenderSettings::setSun(&sun);
  EXPECT_NEAR(plan().lighting.lightColor.x, 2.0f * sun.color().r, 1e-6f);
  sunObject->setActive(false);
  EXPECT_NEAR(plan().lighting.lightColor.x, 0.5f * first.color().r, 1e-6f)
      << "a disabled sun gives way to the first light";
  // Switched on again first, so the check that follows is about a destroyed sun and not one that
  // was merely disabled.
  sunObject->setActive(true);
  // From here on the reference to the sun is dead and must not be read; the last check uses only
  // the first light.
  destroyImmediate(sunObject);
  EXPECT_EQ(RenderSettings::sun(), nullptr) << "the settings do not keep a dead light";
  EXPECT_NEAR(plan().lighting.lightColor.x, 0.5f * first.color().r, 1e-6f);
}

}  // namespace
