// SPDX-License-Identifier: MIT
// Outlines and particles drawn by the OpenGL renderer off screen (no display needed),
// checked at the pixels the camera maths predicts, and a showcase saved as
// docs/render_particles.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/camera_brain.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/virtual_camera.hpp"
#include "engine/render/window.hpp"
#include "tests/support/docs_picture.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

using engine::test::near;
using engine::test::pixel;
using engine::test::Rgb;

class GlEffects : public test::GlWorldTest {
 protected:
  void SetUp() override {
    GlWorldTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Screen::setSize(540, 960);
  }

  // Unlit unless asked: the pixels are the material's colour.
  MeshRenderer& place(const char* name, std::shared_ptr<Mesh> mesh, const Color& color,
                      const Vector3& at, bool lit = false) {
    MeshRenderer& r = GlWorldTest::place(name, std::move(mesh), color, at);
    r.sharedMaterial()->setLit(lit);
    return r;
  }
};

TEST_F(GlEffects, AnOutlineShowsItsColourJustOutsideTheSilhouetteAndNeverOverTheObject) {
  Camera& cam = solidCamera();
  const Color red{1, 0, 0, 1}, yellow{1, 0.9f, 0.1f, 1}, cyan{0, 1, 1, 1};
  // A cube left of the view axis: its top silhouette is the front face's top edge, its
  // right silhouette the far edge of the right face, which the camera sees.
  auto& cube = place("Cube", MeshFactory::cube(1.0f), red, {-0.8f, 0, 5});
  auto& outline = cube.gameObject().addComponent<Outline>();
  outline.setColor(yellow);
  outline.setWidth(8);
  // A second one outlined through its renderer's own colour, at the default width.
  auto& other = place("Other", MeshFactory::cube(1.0f), red, {0.8f, 0, 5});
  other.setOutlineColor(cyan);

  PixelImage img = frame();
  EXPECT_EQ(renderer->stats().outlines, 2);
  auto screen = [&](const Vector3& p) { return cam.worldToScreenPoint(p); };
  {
    SCOPED_TRACE("component outline, 8 px");
    Vector3 rightEdge = screen({-0.3f, 0, 5.5f});
    Vector3 topEdge = screen({-0.8f, 0.5f, 4.5f});
    int cy = int(rightEdge.y), cx = int(topEdge.x);
    EXPECT_TRUE(near(pixel(img, int(rightEdge.x) - 4, cy), red, 2)) << "inside: the cube";
    EXPECT_TRUE(near(pixel(img, int(rightEdge.x) + 4, cy), yellow, 2)) << "just outside: outline";
    EXPECT_TRUE(near(pixel(img, cx, int(topEdge.y) + 4), yellow, 2)) << "above the top edge";
    EXPECT_TRUE(near(pixel(img, cx, int(topEdge.y) + 14), Colors::black, 2)) << "past its width";
    EXPECT_TRUE(near(pixel(img, cx, int(topEdge.y) - 4), red, 2));
    // The corner is closed: the welded normals push all three faces' copies together.
    Vector3 corner = screen({-0.3f, 0.5f, 4.5f});
    EXPECT_TRUE(near(pixel(img, int(corner.x) + 3, int(corner.y) + 3), yellow, 2));
  }
  {
    SCOPED_TRACE("renderer outline colour, default width");
    Vector3 topEdge = screen({0.8f, 0.5f, 4.5f});
    int cx = int(topEdge.x);
    EXPECT_TRUE(near(pixel(img, cx, int(topEdge.y) + 2), cyan, 2));
    EXPECT_TRUE(near(pixel(img, cx, int(topEdge.y) + 10), Colors::black, 2));
  }

  // Switched off, the outline goes; the renderer's own colour cleared, that one too.
  outline.setOutlineEnabled(false);
  other.setOutlineColor(std::nullopt);
  img = frame();
  EXPECT_EQ(renderer->stats().outlines, 0);
  Vector3 topEdge = screen({-0.8f, 0.5f, 4.5f});
  EXPECT_TRUE(near(pixel(img, int(topEdge.x), int(topEdge.y) + 4), Colors::black, 2));
}

TEST_F(GlEffects, AnOutlineIsHiddenBehindNearerGeometry) {
  Camera& cam = solidCamera();
  const Color blue{0.1f, 0.2f, 1, 1};
  auto& cube = place("Cube", MeshFactory::cube(1.0f), {1, 0, 0, 1}, {0, 0, 6});
  cube.gameObject().addComponent<Outline>().setColor({1, 1, 0, 1});
  // A wall in front covering the cube's top edge and its outline.
  place("Wall", MeshFactory::quad(1.0f), blue, {0, 0.75f, 4});
  PixelImage img = frame();
  Vector3 topEdge = cam.worldToScreenPoint({0, 0.5f, 5.5f});
  EXPECT_TRUE(near(pixel(img, int(topEdge.x), int(topEdge.y) + 3), blue, 2));
}

TEST_F(GlEffects, ABurstShowsItsColourWhereTheParticlesAre) {
  Camera& cam = solidCamera();
  auto& backdrop = place("Backdrop", MeshFactory::quad(20.0f), {0.5f, 0, 0, 1}, {0, 0, 12});
  (void)backdrop;
  const Color cyan{0, 0.8f, 1, 1};
  GameObject* o = world->create("Burst");
  o->transform().setPosition({-1, 1, 5});
  auto& ps = o->addComponent<ParticleSystem>();
  ps.setRandomSeed(3);
  ps.setLooping(false);
  ps.setRateOverTime(0);
  ps.setBursts({{0.0f, 300.0f}});
  ps.setShape(ParticleShape::Box);
  ps.setBoxSize({1, 1, 0});
  ps.setStartSpeed(0.0f);
  ps.setStartLifetime(10.0f);
  ps.setStartSize(0.25f);
  ps.setStartColor(cyan);

  GameObject* g = world->create("Glow");
  g->transform().setPosition({1.2f, -1, 5});
  auto& glow = g->addComponent<ParticleSystem>();
  glow.setRandomSeed(4);
  glow.setRateOverTime(0);
  glow.setStartSpeed(0.0f);
  glow.setStartLifetime(10.0f);
  glow.setShape(ParticleShape::Point);
  glow.setStartSize(1.0f);
  glow.setStartColor(Color{0, 0.5f, 0, 1});
  glow.setBlend(ParticleBlend::Additive);
  glow.emit(1);

  PixelImage img = frame();
  EXPECT_EQ(renderer->stats().particles, 301);
  auto at = [&](const Vector3& p) {
    Vector3 s = cam.worldToScreenPoint(p);
    return pixel(img, int(s.x), int(s.y));
  };
  // Three hundred overlapping sprites in a 1 m square: solid cyan in its middle.
  EXPECT_TRUE(near(at({-1, 1, 5}), cyan, 12));
  EXPECT_TRUE(near(at({-1, 2.2f, 5}), {0.5f, 0, 0, 1}, 2)) << "above the box: the backdrop";
  // Additive: the glow adds green to the backdrop's red at its centre.
  EXPECT_TRUE(near(at({1.2f, -1, 5}), {0.5f, 0.5f, 0, 1}, 3));

  // A tint from a shared material reaches live particles at once.
  auto tint = std::make_shared<Material>("Tint");
  tint->setColor({1, 0, 0, 1});
  glow.setSharedMaterial(tint);
  img = frame();
  EXPECT_TRUE(near(at({1.2f, -1, 5}), {0.5f, 0, 0, 1}, 3)) << "green × red tint adds nothing";

  // Gone when cleared.
  ps.clear();
  img = frame();
  EXPECT_TRUE(near(at({-1, 1, 5}), {0.5f, 0, 0, 1}, 2));
}

// A bright stage for the docs: outlined props, a hoop, confetti, glowing sparks and a
// puff, seen through a virtual camera.
TEST_F(GlEffects, ShowcaseIsSavedForTheDocs) {
  RenderSettings::setAmbientLight({0.5f, 0.5f, 0.55f, 1});
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  sky->setColor(Material::kSkyColor, {0.33f, 0.55f, 0.98f, 1});
  sky->setColor(Material::kHorizonColor, {1.0f, 0.86f, 0.80f, 1});
  sky->setColor(Material::kGroundColor, {0.55f, 0.45f, 0.70f, 1});
  sky->setFloat(Material::kExponent, 0.7f);
  RenderSettings::setSkybox(sky);
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({1.0f, 0.86f, 0.80f, 1});
  RenderSettings::setFogStartDistance(25);
  RenderSettings::setFogEndDistance(70);
  auto& sun = world->create("Sun")->addComponent<Light>();
  sun.transform().setRotation(euler(45, -35, 0));
  sun.setIntensity(0.7f);

  GameObject* camObject = world->create("Main Camera");
  camObject->setTag("MainCamera");
  camObject->addComponent<Camera>();
  camObject->addComponent<CameraBrain>();
  Transform& focus = world->create("Focus")->transform();
  focus.setPosition({0, 2.6f, 6.5f});
  auto& vcam = world->create("Showcase Cam")->addComponent<VirtualCamera>();
  vcam.setFollow(&focus);
  vcam.setLookAt(&focus);
  vcam.setFollowOffset({0, 1.2f, -9.0f});
  vcam.setFieldOfView(58);

  auto& ground =
      place("Ground", MeshFactory::plane(10, 10), {0.98f, 0.78f, 0.55f, 1}, {0, 0, 20}, true);
  ground.transform().setLocalScale({1.2f, 1, 5});
  auto& lane =
      place("Lane", MeshFactory::plane(10, 10), {0.35f, 0.85f, 0.75f, 1}, {0, 0.01f, 20}, true);
  lane.transform().setLocalScale({0.35f, 1, 5});

  struct Prop {
    std::shared_ptr<Mesh> mesh;
    Color color;
    Vector3 at;
    Vector3 euler;
    Color outline;
  };
  const Prop props[] = {
      {MeshFactory::cube(1.1f), {1, 0.42f, 0.5f, 1}, {-2.0f, 0.55f, 5}, {0, 25, 0}, Colors::white},
      {MeshFactory::sphere(0.6f, 32, 16),
       {1, 0.8f, 0.2f, 1},
       {2.1f, 0.6f, 5.5f},
       {0, 0, 0},
       {0.2f, 0.1f, 0.35f, 1}},
      {MeshFactory::cylinder(0.45f, 1.6f, 32),
       {0.45f, 0.5f, 1, 1},
       {-2.6f, 0.8f, 9},
       {0, 0, 0},
       Colors::white},
      {MeshFactory::cube(0.9f),
       {0.6f, 0.9f, 0.35f, 1},
       {2.7f, 0.45f, 10},
       {0, -30, 0},
       {0.15f, 0.1f, 0.3f, 1}},
  };
  for (const Prop& p : props) {
    auto& r = place("Prop", p.mesh, p.color, p.at, true);
    r.transform().setRotation(euler(p.euler));
    auto& o = r.gameObject().addComponent<Outline>();
    o.setColor(p.outline);
    o.setWidth(5);
  }
  auto& hoop = place("Hoop", MeshFactory::torus(0.9f, 0.14f, 64, 16), {1, 0.3f, 0.55f, 1},
                     {0, 1.6f, 6}, true);
  hoop.transform().setRotation(euler(90, 0, 0));
  hoop.gameObject().addComponent<Outline>().setColor(Colors::white);

  // Confetti: a wide cone of many colours, falling back under gravity with drag.
  GameObject* confetti = world->create("Confetti");
  confetti->transform().setPositionAndRotation({0, 0.3f, 6}, euler(-90, 0, 0));
  auto& c = confetti->addComponent<ParticleSystem>();
  c.setRandomSeed(11);
  c.setLooping(false);
  c.setRateOverTime(0);
  c.setBursts({{0.0f, 260.0f}});
  c.setShape(ParticleShape::Cone);
  c.setAngle(35);
  c.setRadius(0.3f);
  c.setStartSpeed({5.0f, 9.0f});
  c.setStartSize({0.1f, 0.2f});
  c.setStartLifetime({2.5f, 3.5f});
  c.setGravityModifier(0.6f);
  c.setDrag(1.2f);
  c.setSimulationSpace(ParticleSpace::World);
  c.setStartColor(MinMaxColor{{1, 0.25f, 0.45f, 1}, {0.2f, 0.7f, 1, 1}});
  // Sparks: additive, from a sphere around the hoop.
  GameObject* sparks = world->create("Sparks", &hoop.transform());
  auto& s = sparks->addComponent<ParticleSystem>();
  s.setRandomSeed(12);
  s.setShape(ParticleShape::Sphere);
  s.setRadius(1.0f);
  s.setRateOverTime(90);
  s.setStartSpeed({0.2f, 0.8f});
  s.setStartSize({0.1f, 0.28f});
  s.setStartLifetime({0.6f, 1.2f});
  s.setBlend(ParticleBlend::Additive);
  s.setStartColor(MinMaxColor{{1, 0.85f, 0.35f, 0.9f}, {1, 0.55f, 0.2f, 0.9f}});
  s.setColorOverLifetime({{0, {1, 1, 1, 0}}, {0.2f, Colors::white}, {1, {1, 1, 1, 0}}});
  s.setSimulationSpace(ParticleSpace::World);
  // A soft puff of dust on the right.
  GameObject* puff = world->create("Puff");
  puff->transform().setPositionAndRotation({2.1f, 0.2f, 5.5f}, euler(-90, 0, 0));
  auto& d = puff->addComponent<ParticleSystem>();
  d.setRandomSeed(13);
  d.setShape(ParticleShape::Cone);
  d.setAngle(50);
  d.setRadius(0.5f);
  d.setRateOverTime(30);
  d.setStartSpeed({0.4f, 1.0f});
  d.setStartSize({0.5f, 0.9f});
  d.setStartLifetime({1.5f, 2.0f});
  d.setStartColor(Color{1, 1, 1, 0.45f});
  d.setSizeOverLifetime({{0, 0.6f}, {1, 1.6f}});

  world->run(0.55);
  if (auto picture = test::docsPicturePath("render_particles.png")) {
    std::string error;
    ASSERT_TRUE(renderer->saveScreenshot(*picture, error)) << error;
  }
  EXPECT_GT(renderer->stats().particles, 300);
  EXPECT_EQ(renderer->stats().outlines, 5);
}

}  // namespace
