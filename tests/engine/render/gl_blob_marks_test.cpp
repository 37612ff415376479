// SPDX-License-Identifier: MIT
// Quality low's blob marks: the blob loop run only where a surface seen lies inside a blob's
// box gives the frame the loop run over every surface under blobs gives, with a surface
// hiding part of a shadow, blobs overlapping, a step standing in a shadow and the camera
// inside a box.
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
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {
namespace {

Material& place(TestWorld& world, const char* name, std::shared_ptr<Mesh> mesh, const Color& c,
                const Vector3& at, const Vector3& scale, ShadowCasting casting) {
  GameObject* o = world.create(name);
  o->transform().setPosition(at);
  o->transform().setLocalScale(scale);
  o->addComponent<MeshFilter>().setSharedMesh(std::move(mesh));
  auto m = std::make_shared<Material>(name);
  m->setColor(c);
  m->setCastShadows(casting);
  o->addComponent<MeshRenderer>().setSharedMaterial(m);
  return *m;
}

struct View {
  const char* name;
  Vector3 at;
  Vector3 angles;
};

void buildScene(TestWorld& world, const View& view, ShadowCasting blob) {
  RenderSettings::reset();
  RenderSettings::setAmbientLight({0.35f, 0.35f, 0.35f, 1});
  RenderSettings::setShadowDistance(40);
  GameObject* sun = world.create("Sun");
  sun->transform().setRotation(euler(50, 200, 0));
  auto& light = sun->addComponent<Light>();
  light.setShadowStrength(1);
  GameObject* cam = world.create("Camera");
  cam->transform().setPositionAndRotation(view.at, euler(view.angles.x, view.angles.y, 0));
  auto& camera = cam->addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor({0.1f, 0.1f, 0.2f, 1});
  camera.setNearClipPlane(0.01f);
  place(world, "Floor", MeshFactory::plane(12, 6), {0.5f, 0.8f, 0.5f, 1}, {0, 0, 3}, Vector3(1),
        ShadowCasting::Off);
  // A step standing beside the casters, in their shadows: a receiver above the floor.
  place(world, "Step", MeshFactory::cube(), {0.8f, 0.8f, 0.9f, 1}, {1.1f, 0.1f, 2}, {1, 0.2f, 1},
        ShadowCasting::Off);
  place(world, "Cube", MeshFactory::cube(), {0.9f, 0.4f, 0.3f, 1}, {0, 0.5f, 2}, Vector3(1), blob);
  // Near enough to the cube for their blobs to overlap.
  place(world, "Ball", MeshFactory::sphere(), {0.3f, 0.5f, 1, 1}, {0.9f, 0.4f, 1.2f}, Vector3(0.8f),
        blob);
  place(world, "Pole", MeshFactory::cylinder(), {1, 0.85f, 0.2f, 1}, {-1.4f, 1, 3.5f},
        {0.4f, 1, 0.4f}, blob);
  // A wall between the camera and part of the shadows: what it hides stays hidden.
  place(world, "Wall", MeshFactory::cube(), {0.6f, 0.6f, 0.6f, 1}, {-0.9f, 0.4f, 0.6f},
        {0.8f, 0.8f, 0.1f}, ShadowCasting::Off);
}

PixelImage drawOnce(const View& view, bool marks, ShadowCasting casting = ShadowCasting::Blob) {
  GlRendererOptions options = rendererOptionsFor(RenderQuality::Low);
  options.blobStencil = marks;
  std::string error;
  auto gl = GlRenderer::create(options, error);
  EXPECT_NE(gl, nullptr) << error;
  if (!gl) return {};
  GlRenderer* renderer = gl.get();
  PixelImage image;
  {
    TestWorld world;
    world.engine().addModule<RenderModule>(std::move(gl));
    buildScene(world, view, casting);
    world.tick();
    EXPECT_TRUE(renderer->readFrame(image, error)) << error;
  }
  RenderSettings::reset();
  return image;
}

int differing(const PixelImage& a, const PixelImage& b, int tolerance) {
  if (a.rgb.size() != b.rgb.size()) return -1;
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

TEST(GlBlobMarks, TheLoopOnlyInsideTheBoxesGivesTheFrameOfTheLoopEverywhere) {
  std::string error;
  auto window = openOffscreenWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
  const View views[] = {
      {"from above and behind", {0, 3.5f, -3}, {35, 0, 0}},
      {"from low beside the wall", {-2.5f, 0.6f, -0.5f}, {8, 40, 0}},
      // Inside the cube's box (a thin slab over the floor around its foot), looking along
      // the floor.
      {"from inside a box", {0.3f, 0.03f, 1.1f}, {8, 10, 0}},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    const PixelImage everywhere = drawOnce(view, false);
    const PixelImage marked = drawOnce(view, true);
    ASSERT_FALSE(marked.rgb.empty());
    EXPECT_EQ(differing(everywhere, marked, 1), 0);
    // The blobs show: the floor and step around the casters are darker than without them.
    const PixelImage unshadowed = drawOnce(view, true, ShadowCasting::Off);
    EXPECT_GT(differing(unshadowed, marked, 20), 500) << "no shadow to compare";
  }
  Screen::setSize(540, 960);
}

}  // namespace
}  // namespace engine::test
