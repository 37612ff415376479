// SPDX-License-Identifier: MIT
// Drawing straight into the window's buffer gives the frame the frame target gives, sky,
// fog, lit meshes, shadows and outlines alike; a window without depth and stencil keeps
// the frame target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// A camera over a fogged ground under a sky, a lit cube casting a shadow, an outlined ball.
void buildScene(test::TestWorld& world) {
  RenderSettings::reset();
  RenderSettings::setFog(true);
  RenderSettings::setFogColor({0.9f, 0.8f, 0.8f, 1});
  RenderSettings::setFogStartDistance(10);
  RenderSettings::setFogEndDistance(60);
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  sky->setColor(Material::kSkyColor, {0.2f, 0.45f, 0.95f, 1});
  sky->setColor(Material::kHorizonColor, {1, 0.85f, 0.75f, 1});
  sky->setColor(Material::kGroundColor, {0.35f, 0.25f, 0.45f, 1});
  RenderSettings::setSkybox(sky);
  GameObject* sun = world.create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  sun->addComponent<Light>();
  GameObject* cam = world.create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPositionAndRotation({0, 4, -8}, euler(15, 0, 0));
  cam->addComponent<Camera>();
  auto shape = [&](const char* name, std::shared_ptr<Mesh> mesh, const Color& c, const Vector3& at,
                   const Vector3& scale) {
    GameObject* o = world.create(name);
    o->transform().setPosition(at);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
    auto m = std::make_shared<Material>(name);
    m->setColor(c);
    o->addComponent<MeshRenderer>().setSharedMaterial(m);
    return o;
  };
  shape("Ground", MeshFactory::plane(10, 1), {0.4f, 0.8f, 0.45f, 1}, {0, 0, 20}, {6, 1, 6});
  shape("Cube", MeshFactory::cube(), {1, 0.4f, 0.3f, 1}, {-1, 0.5f, 2}, Vector3(1));
  GameObject* ball = shape("Ball", MeshFactory::sphere(0.5f, 16, 8), {0.3f, 0.5f, 1, 1},
                           {1.5f, 0.5f, 3}, Vector3(1));
  ball->addComponent<Outline>();
}

// One frame of the scene with `options`, read back before any swap.
PixelImage drawOnce(const GlRendererOptions& options, bool expectDirect) {
  std::string error;
  auto gl = GlRenderer::create(options, error);
  EXPECT_NE(gl, nullptr) << error;
  if (!gl) return {};
  EXPECT_EQ(gl->drawsToWindow(), expectDirect);
  GlRenderer* renderer = gl.get();
  PixelImage image;
  {
    test::TestWorld world;
    world.engine().addModule<RenderModule>(std::move(gl));  // no present: the frame stays
    buildScene(world);
    world.tick();
    EXPECT_TRUE(renderer->readFrame(image, error)) << error;
  }
  RenderSettings::reset();
  return image;
}

int differingPixels(const PixelImage& a, const PixelImage& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance) {
        ++n;
        break;
      }
    }
  }
  return n;
}

class GlDirect : public ::testing::Test {
 protected:
  void TearDown() override { Screen::setSize(540, 960); }
};

TEST_F(GlDirect, TheWindowsBufferGetsTheFrameTheFrameTargetGets) {
  struct Case {
    const char* name;
    ShadowQuality shadows;
    int samples;
    bool smoothEdges;
  };
  // Quality low's look, quality high's (the shadow map, edges smoothed over the finished
  // scene), and the shadow map with the window's own multisampling.
  const Case cases[] = {{"blobs, one sample", ShadowQuality::Blob, 1, false},
                        {"shadow map, smoothed edges", ShadowQuality::Map, 1, true},
                        {"shadow map, four samples", ShadowQuality::Map, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto window = test::openOffscreenWindow(error, 540, 960, false, true, c.samples);
    if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
    GlRendererOptions options;
    options.shadows = c.shadows;
    options.msaaSamples = c.samples;
    options.smoothEdges = c.smoothEdges;
    const PixelImage throughTarget = drawOnce(options, false);
    options.drawToWindow = true;
    const PixelImage direct = drawOnce(options, true);
    ASSERT_EQ(direct.width, 540);
    ASSERT_EQ(direct.height, 960);
    // Sky, ground and meshes all show (not one colour, nothing left black).
    int black = 0;
    for (size_t i = 0; i + 2 < direct.rgb.size(); i += 3) {
      black += direct.rgb[i] + direct.rgb[i + 1] + direct.rgb[i + 2] == 0;
    }
    EXPECT_EQ(black, 0) << "pixels the sky should have filled";
    // The same frame: a few edge pixels may round differently (the window's buffer and the
    // target are separate surfaces; multisampled, the resolves differ), never a region.
    const int allowed = c.samples == 1 ? 540 * 960 / 1000 : 540 * 960 / 100;
    const int differing = differingPixels(throughTarget, direct, 8);
    EXPECT_GE(differing, 0) << "the two frames differ in size";
    EXPECT_LE(differing, allowed);
  }
}

TEST_F(GlDirect, AWindowWithoutDepthAndStencilKeepsTheFrameTarget) {
  std::string error;
  auto window = test::openOffscreenWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
  GlRendererOptions options;
  options.msaaSamples = 1;
  options.smoothEdges = false;
  options.shadows = ShadowQuality::Blob;
  options.drawToWindow = true;
  const PixelImage image = drawOnce(options, false);
  EXPECT_EQ(image.width, 540);
  EXPECT_FALSE(image.rgb.empty());
}

}  // namespace
