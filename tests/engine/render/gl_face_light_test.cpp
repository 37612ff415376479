// SPDX-License-Identifier: MIT
// Meshes lit in the vertex shader look as they do lit at every pixel: flat-shaded ones once
// per face as from the triangle's plane (turned, stretched and mirrored shapes, faces seen
// from behind, vertex colours, a texture), gently curved smooth ones per vertex as from their
// normals, strongly curved ones still per pixel; with the ambient gradient, blob shadows and
// fog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {
namespace {

MeshRenderer& shape(TestWorld& world, const char* name, std::shared_ptr<Mesh> mesh, const Color& c,
                    const Vector3& at, const Vector3& angles, const Vector3& scale) {
  GameObject* o = world.create(name);
  o->transform().setPositionAndRotation(at, euler(angles.x, angles.y, angles.z));
  o->transform().setLocalScale(scale);
  o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
  auto m = std::make_shared<Material>(name);
  m->setColor(c);
  auto& r = o->addComponent<MeshRenderer>();
  r.setSharedMaterial(m);
  return r;
}

void buildScene(TestWorld& world) {
  RenderSettings::reset();
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({0.9f, 0.8f, 0.8f, 1});
  RenderSettings::setFogStartDistance(4);
  RenderSettings::setFogEndDistance(30);
  RenderSettings::setAmbientMode(AmbientMode::Gradient);
  RenderSettings::setAmbientLight({0.4f, 0.4f, 0.45f, 1});
  RenderSettings::setAmbientSkyColor({0.55f, 0.6f, 0.8f, 1});
  RenderSettings::setAmbientGroundColor({0.3f, 0.25f, 0.2f, 1});
  RenderSettings::setShadowDistance(40);
  GameObject* sun = world.create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  sun->addComponent<Light>();
  GameObject* cam = world.create("Camera");
  cam->transform().setPositionAndRotation({0, 4, -7}, euler(25, 0, 0));
  auto& camera = cam->addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor({0.1f, 0.1f, 0.2f, 1});
  // The ground receives the blobs of the shapes standing on it.
  shape(world, "Ground", MeshFactory::plane(10, 4), {0.4f, 0.8f, 0.45f, 1}, {0, 0, 6}, {0, 0, 0},
        {2, 1, 2})
      .sharedMaterial()
      ->setCastShadows(ShadowCasting::Off);
  shape(world, "Cube", MeshFactory::cube(), {1, 0.4f, 0.3f, 1}, {-2, 0.6f, 2}, {10, 35, 0},
        {1, 1.2f, 0.7f});
  shape(world, "Ball", MeshFactory::sphere(0.5f, 12, 8), {0.3f, 0.5f, 1, 1}, {0, 0.8f, 3},
        {0, 20, 0}, {1.6f, 1.6f, 1.6f});
  // Mirrored: its faces wind the other way on screen.
  shape(world, "Mirrored", MeshFactory::torus(0.6f, 0.2f, 18, 6), {1, 0.85f, 0.2f, 1},
        {2, 0.9f, 2.5f}, {70, 0, 20}, {-1, 1, 1});
  // Both sides drawn: its back, seen here, is lit as the side facing the viewer.
  shape(world, "Card", MeshFactory::quad(1.5f), {0.8f, 0.3f, 0.9f, 1}, {-1, 1.8f, 5}, {0, 200, 15},
        Vector3(1))
      .sharedMaterial()
      ->setDoubleSided(true);
  // Smooth: a strongly curved ball (lit per vertex, the edge of its light would be some
  // levels off) and a gently bent sheet.
  shape(world, "Smooth", MeshFactory::sphere(0.5f, 24, 16, Shading::Smooth),
        {0.95f, 0.95f, 0.9f, 1}, {-2.2f, 1.6f, 4}, {0, 0, 0}, {1.4f, 1.4f, 1.4f});
  auto sheet = MeshFactory::plane(3, 24, Shading::Smooth);
  std::vector<Vector3> bent = sheet->vertices();
  for (Vector3& p : bent) p.y = 0.08f * p.x * p.x;
  sheet->setVertices(std::move(bent));
  sheet->recalculateNormals();
  shape(world, "Sheet", sheet, {0.9f, 0.7f, 0.5f, 1}, {2.2f, 1.8f, 5}, {-50, 20, 0}, Vector3(1));
  // Colours of its own, and a texture.
  auto painted = MeshFactory::cube();
  std::vector<Color> colors(painted->vertices().size());
  for (size_t i = 0; i < colors.size(); ++i) {
    colors[i] = {0.5f + 0.5f * float(i % 2), 0.5f + 0.5f * float(i % 3 == 0), 1, 1};
  }
  painted->setColors(std::move(colors));
  auto& tinted = shape(world, "Painted", painted, {1, 1, 1, 1}, {1.2f, 0.5f, 0.5f}, {0, -25, 0},
                       Vector3(0.8f));
  std::vector<uint8_t> checker(4 * 4 * 4);
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t v = ((i % 4) + (i / 4)) % 2 ? 255 : 120;
    checker[i * 4] = checker[i * 4 + 1] = v;
    checker[i * 4 + 2] = 200;
    checker[i * 4 + 3] = 255;
  }
  std::string error;
  tinted.sharedMaterial()->setTexture(Texture::fromRgba8(4, 4, std::move(checker), error));
}

PixelImage drawOnce(bool faceLighting) {
  GlRendererOptions options = rendererOptionsFor(RenderQuality::Low);
  options.faceLighting = faceLighting;
  std::string error;
  auto gl = GlRenderer::create(options, error);
  EXPECT_NE(gl, nullptr) << error;
  if (!gl) return {};
  GlRenderer* renderer = gl.get();
  PixelImage image;
  {
    TestWorld world;
    world.engine().addModule<RenderModule>(std::move(gl));
    buildScene(world);
    world.tick();
    EXPECT_TRUE(renderer->readFrame(image, error)) << error;
  }
  RenderSettings::reset();
  return image;
}

TEST(GlFaceLight, LooksAsLightingEveryPixelFromItsTrianglesPlane) {
  std::string error;
  auto window = openOffscreenWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
  const PixelImage perPixel = drawOnce(false);
  const PixelImage perFace = drawOnce(true);
  Screen::setSize(540, 960);
  ASSERT_EQ(perPixel.rgb.size(), perFace.rgb.size());
  ASSERT_FALSE(perFace.rgb.empty());
  // A few pixels along edges may round the other way; no face may differ.
  int worst = 0, differing = 0;
  for (size_t i = 0; i < perFace.rgb.size(); ++i) {
    const int d = std::abs(int(perFace.rgb[i]) - int(perPixel.rgb[i]));
    worst = std::max(worst, d);
    differing += d > 2;
  }
  EXPECT_LE(differing, 50) << "channels more than 2 levels apart (the worst " << worst << ")";
  // The scene is not one flat colour: the faces' light shows.
  std::set<int> shades;
  for (size_t i = 0; i + 2 < perFace.rgb.size(); i += 3 * 97) shades.insert(perFace.rgb[i + 1]);
  EXPECT_GT(shades.size(), 40u);
}

}  // namespace
}  // namespace engine::test
