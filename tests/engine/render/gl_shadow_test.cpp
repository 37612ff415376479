// SPDX-License-Identifier: MIT
// Shadows, fog by distance and the sky's gradient, drawn off screen and checked at the
// pixels the camera maths predicts: a lit cube on a floor with the sun coming from the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sky.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"

namespace engine::test {
namespace {

// Travelling right and down at 45°: the shadow of the cube falls on its right (+X) side.
const Vector3 kSunTravel = glm::normalize(Vector3(1, -1, 0));
constexpr float kAmbient = 0.35f;
constexpr float kSun = 0.8f;
constexpr float kStrength = 1.0f;
const Color kFloor{0.5f, 0.8f, 0.5f, 1};

struct ShadowCase {
  const char* name;
  ShadowQuality quality;
  ShadowCasting casting;
  LightShadows kind = LightShadows::Soft;
  // Drawn with everything --quality low chooses (blobs marked in the stencil first, coarse
  // round shapes), not only its shadows.
  bool lowQuality = false;
};

class GlShadow : public GlWorldTest, public ::testing::WithParamInterface<ShadowCase> {
 protected:
  GlShadow() {
    if (GetParam().lowQuality) rendererOptions = rendererOptionsFor(RenderQuality::Low);
    rendererOptions.shadows = GetParam().quality;
  }

  // A floor, a unit cube standing on it, the sun and a camera looking down at the cube.
  void buildScene(ShadowCasting casting) {
    buildSunAndCamera();
    auto& floor = place("Floor", MeshFactory::plane(10, 10), kFloor, {0, 0, 0});
    floor.sharedMaterial()->setCastShadows(ShadowCasting::Off);
    auto& cube = place("Cube", MeshFactory::cube(1.0f), {0.9f, 0.4f, 0.3f, 1}, {0, 0.5f, 0});
    cube.sharedMaterial()->setCastShadows(casting);
  }

  void buildSunAndCamera() {
    RenderSettings::setAmbientLight({kAmbient, kAmbient, kAmbient, 1});
    RenderSettings::setShadowDistance(40);
    GameObject* sun = world->create("Sun");
    sun->transform().setRotation(lookRotation(kSunTravel));
    auto& light = sun->addComponent<Light>();
    light.setColor(Colors::white);
    light.setIntensity(kSun);
    light.setShadowStrength(kStrength);
    light.setShadows(GetParam().kind);
    this->sun = &light;

    camera = &solidCamera();
    camera->transform().setPositionAndRotation({0, 6, -6}, lookRotation({0, -1, 1}));
  }

  Rgb at(const PixelImage& img, const Vector3& world) {
    Vector3 s = camera->worldToScreenPoint(world);
    return pixel(img, int(s.x), int(s.y));
  }

  Camera* camera = nullptr;
  Light* sun = nullptr;
};

// The floor's green channel, lit by ambient light and the sun at 45° (and nothing else).
int openFloorGreen() {
  return int(std::lround(std::min(kFloor.g * (kAmbient + kSun * std::sqrt(0.5f)), 1.0f) * 255));
}

TEST_P(GlShadow, TheCubeShadowsTheFloorOnTheSideAwayFromTheLightOnly) {
  buildScene(GetParam().casting);
  PixelImage img = frame();
  const int open = openFloorGreen();

  Rgb far = at(img, {-3.0f, 0, 2.5f});
  EXPECT_NEAR(far.g, open, 3) << "open floor, far from the cube, is fully lit (no acne)";
  Rgb lit = at(img, {-0.8f, 0, 0});
  EXPECT_NEAR(lit.g, open, 3) << "the floor beside the cube on the light's side " << lit;
  Rgb shade = at(img, {0.8f, 0, 0});
  EXPECT_LT(shade.g, open - 30) << "the floor beside the cube away from the light " << shade;
  // The far side of the shadow: a unit cube's shadow at 45° ends one unit past its side.
  Rgb beyond = at(img, {2.6f, 0, 0});
  EXPECT_NEAR(beyond.g, open, 3) << "past the shadow's end " << beyond;
}

TEST_P(GlShadow, NoShadowFallsWhereShadowsAreOffOrOutOfReach) {
  buildScene(GetParam().casting);
  const int open = openFloorGreen();
  {
    SCOPED_TRACE("shadow distance 0");
    RenderSettings::setShadowDistance(0);
    EXPECT_NEAR(at(frame(), {0.8f, 0, 0}).g, open, 3);
  }
  {
    SCOPED_TRACE("the light casts none");
    RenderSettings::setShadowDistance(40);
    GameObject* sun = world->create("Shadowless Sun");
    sun->transform().setRotation(lookRotation(kSunTravel));
    auto& light = sun->addComponent<Light>();
    light.setColor(Colors::white);
    light.setIntensity(kSun);
    light.setShadows(LightShadows::None);
    RenderSettings::setSun(&light);
    // The chosen sun lights instead of the first light (not as well as it), so the floor
    // keeps its level.
    EXPECT_NEAR(at(frame(), {0.8f, 0, 0}).g, open, 3);
    RenderSettings::setSun(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GlShadow,
                         ::testing::Values(ShadowCase{"Map", ShadowQuality::Map, ShadowCasting::On},
                                           ShadowCase{"HardMap", ShadowQuality::Map,
                                                      ShadowCasting::On, LightShadows::Hard},
                                           ShadowCase{"BlobAtLowQuality", ShadowQuality::Blob,
                                                      ShadowCasting::On, LightShadows::Soft, true},
                                           ShadowCase{"BlobOnly", ShadowQuality::Blob,
                                                      ShadowCasting::On},
                                           ShadowCase{"BlobChosenByTheMaterial", ShadowQuality::Map,
                                                      ShadowCasting::Blob}),
                         [](const auto& param) { return std::string(param.param.name); });

using GlShadowMap = GlShadow;

TEST_P(GlShadowMap, TheShadowTouchesItsCasterAndLeavesLitFacesClean) {
  buildScene(ShadowCasting::On);
  PixelImage img = frame();
  const int open = openFloorGreen();
  // Right at the foot of the shadowed side: a shadow lifted off its caster (light leaking
  // under it) would show lit floor here.
  Rgb foot = at(img, {0.56f, 0, 0});
  EXPECT_LT(foot.g, open - 30) << foot;
  // The cube's top faces the sun at 45°: lit evenly, with no stripes of self-shadow.
  const Color cubeColor{0.9f, 0.4f, 0.3f, 1};
  const int topRed =
      int(std::lround(std::min(cubeColor.r * (kAmbient + kSun * std::sqrt(0.5f)), 1.0f) * 255));
  for (float x : {-0.35f, -0.1f, 0.1f, 0.35f}) {
    for (float z : {-0.3f, 0.0f, 0.3f}) {
      EXPECT_NEAR(at(img, {x, 1.0f, z}).r, topRed, 3) << "top of the cube at " << x << ", " << z;
    }
  }
  EXPECT_GT(renderer->stats().shadowCasters, 0);
}

// A surface wholly beyond the shadow distance is drawn without the map; one that reaches into
// it from far away (a level's ground, a long track) keeps its shadows where it is near.
TEST_P(GlShadowMap, ALongFloorReachingFarPastTheShadowDistanceIsShadowedNearTheCamera) {
  buildSunAndCamera();
  // From under the camera to 200 units ahead: its middle lies far past the 40 units.
  auto& floor = place("Floor", MeshFactory::plane(200, 200), kFloor, {0, 0, 95});
  floor.sharedMaterial()->setCastShadows(ShadowCasting::Off);
  place("Cube", MeshFactory::cube(1.0f), {0.9f, 0.4f, 0.3f, 1}, {0, 0.5f, 0});
  PixelImage img = frame();
  const int open = openFloorGreen();
  EXPECT_LT(at(img, {0.8f, 0, 0}).g, open - 30) << "beside the cube, away from the light";
  EXPECT_NEAR(at(img, {-0.8f, 0, 0}).g, open, 3) << "beside the cube, on the light's side";
}

// A built-in round shape casts into the map with its coarse twin: the same shadow as its own
// mesh casts, in the same place, and none on its own lit side.
TEST_P(GlShadowMap, ABuiltInShapeCastsTheShadowOfItsFullMesh) {
  buildSunAndCamera();
  auto& floor = place("Floor", MeshFactory::plane(10, 10), kFloor, {0, 0, 0});
  floor.sharedMaterial()->setCastShadows(ShadowCasting::Off);
  const std::shared_ptr<Mesh> builtIn = Meshes::get("sphere");
  ASSERT_NE(Meshes::lowDetail(*builtIn), nullptr) << "the sphere has a coarse twin";
  auto& ball = place("Ball", builtIn, {0.9f, 0.4f, 0.3f, 1}, {0, 0.5f, 0});
  const int open = openFloorGreen();
  struct Look {
    int shadowed = 0;
    Rgb top;
  };
  auto look = [&] {
    PixelImage img = frame();
    Look l;
    for (float x = -0.6f; x <= 2.0f; x += 0.02f) {
      for (float z = -0.6f; z <= 0.6f; z += 0.02f) l.shadowed += at(img, {x, 0, z}).g < open - 20;
    }
    // Facing the light, just off its top.
    l.top = at(img, Vector3(0, 0.5f, 0) + 0.45f * glm::normalize(Vector3(-1, 1, 0)));
    return l;
  };
  const Look twin = look();
  ball.gameObject().getComponent<MeshFilter>()->setSharedMesh(MeshFactory::sphere());
  const Look full = look();
  EXPECT_GT(full.shadowed, 300);
  EXPECT_NEAR(twin.shadowed, full.shadowed, full.shadowed / 10);
  EXPECT_NEAR(twin.top.r, full.top.r, 3) << twin.top << " and " << full.top;
  EXPECT_NEAR(twin.top.g, full.top.g, 3) << twin.top << " and " << full.top;
}

INSTANTIATE_TEST_SUITE_P(Quality, GlShadowMap,
                         ::testing::Values(ShadowCase{"Map", ShadowQuality::Map, ShadowCasting::On},
                                           ShadowCase{"HardMap", ShadowQuality::Map,
                                                      ShadowCasting::On, LightShadows::Hard}),
                         [](const auto& param) { return std::string(param.param.name); });

using GlBlobShadow = GlShadow;

// Each surface is drawn with the blobs that can reach it: two floor tiles of one material,
// each with a cube of its own, both shaded beside their own cube and nowhere else (the sun
// travels along x; the cubes stand apart along z by more than a blob reaches).
TEST_P(GlBlobShadow, EverySurfaceGetsTheBlobsOverItAndNoOthers) {
  buildSunAndCamera();
  auto& west = place("West", MeshFactory::plane(3, 3), kFloor, {-1.6f, 0, 0});
  west.sharedMaterial()->setCastShadows(ShadowCasting::Off);
  auto& east = place("East", MeshFactory::plane(3, 3), kFloor, {1.6f, 0, 0});
  east.setSharedMaterial(west.sharedMaterial());
  for (const Vector3& at : {Vector3(-1.6f, 0.5f, -1.2f), Vector3(1.6f, 0.5f, 1.2f)}) {
    auto& cube = place("Cube", MeshFactory::cube(1.0f), {0.9f, 0.4f, 0.3f, 1}, at);
    cube.sharedMaterial()->setCastShadows(GetParam().casting);
  }

  PixelImage img = frame();
  const int open = openFloorGreen();
  struct Spot {
    const char* what;
    Vector3 at;
    bool shaded;
  };
  const Spot spots[] = {
      {"west tile beside its cube, away from the light", {-0.8f, 0, -1.2f}, true},
      {"east tile beside its cube, away from the light", {2.4f, 0, 1.2f}, true},
      {"west tile where the east cube stands on the other", {-0.8f, 0, 1.2f}, false},
      {"east tile where the west cube stands on the other", {2.4f, 0, -1.2f}, false},
  };
  for (const Spot& spot : spots) {
    const Rgb got = at(img, spot.at);
    if (spot.shaded) {
      EXPECT_LT(got.g, open - 20) << spot.what << " " << got;
    } else {
      EXPECT_NEAR(got.g, open, 3) << spot.what << " " << got;
    }
  }
  EXPECT_EQ(renderer->stats().blobShadows, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Blobs, GlBlobShadow,
    ::testing::Values(ShadowCase{"AtLowQuality", ShadowQuality::Blob, ShadowCasting::On,
                                 LightShadows::Soft, true},
                      ShadowCase{"BlobOnly", ShadowQuality::Blob, ShadowCasting::On},
                      ShadowCase{"ChosenByTheMaterial", ShadowQuality::Map, ShadowCasting::Blob}),
    [](const auto& param) { return std::string(param.param.name); });

using GlShadowEdge = GlShadow;

TEST_P(GlShadowEdge, SoftEdgesBlendOverAWiderBandThanHardOnes) {
  buildScene(ShadowCasting::On);
  const int open = openFloorGreen();
  // Across the far edge of the cube's shadow (one unit past its side), in small steps.
  auto penumbra = [&](LightShadows kind) {
    sun->setShadows(kind);
    PixelImage img = frame();
    const int dark = at(img, {0.9f, 0, 0}).g;
    int between = 0;
    for (float x = 1.0f; x < 2.2f; x += 0.005f) {
      int g = at(img, {x, 0, 0}).g;
      between += g > dark + 4 && g < open - 4;
    }
    return between;
  };
  const int soft = penumbra(LightShadows::Soft);
  const int hard = penumbra(LightShadows::Hard);
  EXPECT_GT(hard, 0) << "even one filtered tap blends a little";
  EXPECT_GT(soft, hard + hard / 2) << "soft " << soft << ", hard " << hard;
}

INSTANTIATE_TEST_SUITE_P(Map, GlShadowEdge,
                         ::testing::Values(ShadowCase{"Soft", ShadowQuality::Map,
                                                      ShadowCasting::On}),
                         [](const auto& param) { return std::string(param.param.name); });

// [SECTION] Fog and sky

// Both qualities fade and colour the sky alike.
class GlFog : public GlWorldTest, public ::testing::WithParamInterface<RenderQuality> {
 protected:
  GlFog() { rendererOptions = rendererOptionsFor(GetParam()); }

  Camera& levelCamera() {
    Camera& cam = solidCamera();
    cam.setFarClipPlane(1000);
    return cam;
  }
};

struct FogCase {
  const char* name;
  FogMode mode;
  float distance;
};

TEST_P(GlFog, FarObjectsBlendTowardTheFogColourByTheSetDistances) {
  levelCamera();
  const Color fog{0.9f, 0.7f, 0.8f, 1};
  const Color surface{0.1f, 0.3f, 0.9f, 1};
  RenderSettings::setFog(true);
  RenderSettings::setFogColor(fog);
  RenderSettings::setFogStartDistance(20);
  RenderSettings::setFogEndDistance(60);
  RenderSettings::setFogDensity(0.03f);
  GameObject* quad = world->create("Quad");
  quad->addComponent<MeshFilter>().setSharedMesh(MeshFactory::quad(1000.0f));
  auto& r = quad->addComponent<MeshRenderer>();
  auto m = std::make_shared<Material>("Wall");
  m->setColor(surface);
  m->setLit(false);
  m->setDoubleSided(true);
  r.setSharedMaterial(m);

  const FogCase cases[] = {
      {"linear, before the start", FogMode::Linear, 15},
      {"linear, a quarter in", FogMode::Linear, 30},
      {"linear, halfway", FogMode::Linear, 40},
      {"linear, past the end", FogMode::Linear, 90},
      {"exponential", FogMode::Exponential, 30},
      {"exponential squared", FogMode::ExponentialSquared, 30},
  };
  for (const FogCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings::setFogMode(c.mode);
    quad->transform().setPosition({0, 0, c.distance});
    PixelImage img = frame();
    const float f = RenderSettings::fogFactor(c.distance);
    const Color want(glm::mix(Vector3(surface), Vector3(fog), f), 1);
    EXPECT_TRUE(near(pixel(img, img.width / 2, img.height / 2), want, 3)) << "fog " << f;
  }
  // The cases above cover the whole range: none, part and all of the fog.
  RenderSettings::setFogMode(FogMode::Linear);
  EXPECT_EQ(RenderSettings::fogFactor(15), 0.0f);
  EXPECT_EQ(RenderSettings::fogFactor(90), 1.0f);
}

TEST_P(GlFog, TheSkyShowsItsGradientAboveTheHorizonAndTheFogOnlyAtIt) {
  Camera& cam = levelCamera();
  cam.setClearFlags(CameraClearFlags::Skybox);
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  const Color top{0.15f, 0.4f, 0.95f, 1}, horizon{1.0f, 0.9f, 0.8f, 1}, ground{0.3f, 0.2f, 0.4f, 1};
  sky->setColor(Material::kSkyColor, top);
  sky->setColor(Material::kHorizonColor, horizon);
  sky->setColor(Material::kGroundColor, ground);
  RenderSettings::setSkybox(sky);
  const SkyColors colors = skyColors(*sky);
  const Color fog{0.95f, 0.75f, 0.85f, 1};
  const int cx = 270;
  auto look = [&](int y) { return cam.screenPointToRay({cx + 0.5f, y + 0.5f, 0}).direction; };
  {
    SCOPED_TRACE("no fog: the gradient from the horizon up");
    PixelImage img = frame();
    int lastBlue = -1;
    for (int y = 490; y < 960; y += 40) {
      Rgb got = pixel(img, cx, y);
      EXPECT_TRUE(near(got, skyColor(colors, look(y)), 3)) << "row " << y;
      EXPECT_GT(got.b, lastBlue) << "bluer with every row up, row " << y;
      lastBlue = got.b;
    }
    EXPECT_GT(pixel(img, cx, 959).b - pixel(img, cx, 959).r, 40) << "blue at the top";
  }
  {
    SCOPED_TRACE("fog: its colour at the horizon, the plain gradient higher up");
    RenderSettings::setFog(true);
    RenderSettings::setFogColor(fog);
    PixelImage img = frame();
    EXPECT_TRUE(near(pixel(img, cx, 478), fog, 3)) << "just below the horizon";
    for (int y : {500, 520, 700, 900}) {
      Color want = skyColor(colors, look(y), fog);
      EXPECT_TRUE(near(pixel(img, cx, y), want, 3)) << "row " << y;
    }
    EXPECT_TRUE(near(pixel(img, cx, 900), skyColor(colors, look(900)), 3))
        << "high up the fog has no part";
  }
}

INSTANTIATE_TEST_SUITE_P(Quality, GlFog, ::testing::Values(RenderQuality::High, RenderQuality::Low),
                         [](const auto& param) {
                           return std::string(param.param == RenderQuality::Low ? "Low" : "High");
                         });

// [SECTION] Edges

struct EdgeCase {
  const char* name;
  RenderQuality quality;
  bool smooth;
};

class GlEdges : public GlWorldTest, public ::testing::WithParamInterface<EdgeCase> {
 protected:
  GlEdges() { rendererOptions = rendererOptionsFor(GetParam().quality); }
};

TEST_P(GlEdges, HighQualityBlendsSlantedEdgesAndLowQualityDoesNot) {
  solidCamera();
  GameObject* quad = world->create("Quad");
  quad->transform().setPositionAndRotation({0, 0, 3}, euler(0, 0, 20));
  quad->addComponent<MeshFilter>().setSharedMesh(MeshFactory::quad(1.5f));
  auto m = std::make_shared<Material>("White");
  m->setLit(false);
  quad->addComponent<MeshRenderer>().setSharedMaterial(m);
  PixelImage img = frame();
  // Along a slanted edge, smoothing leaves pixels part covered: neither black nor white.
  int between = 0;
  for (int y = 300; y < 660; ++y) {
    for (int x = 100; x < 440; ++x) {
      int g = pixel(img, x, y).g;
      between += g > 8 && g < 247;
    }
  }
  EXPECT_EQ(renderer->smoothsEdges(), GetParam().smooth);
  if (GetParam().smooth) {
    EXPECT_GT(between, 60) << "the edges are blended";
  } else {
    EXPECT_EQ(between, 0) << "without smoothing a pixel is in or out";
  }
}

INSTANTIATE_TEST_SUITE_P(Quality, GlEdges,
                         ::testing::Values(EdgeCase{"High", RenderQuality::High, true},
                                           EdgeCase{"Low", RenderQuality::Low, false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace engine::test
