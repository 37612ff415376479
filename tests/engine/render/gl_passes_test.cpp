// SPDX-License-Identifier: MIT
// The measuring switches of the OpenGL renderer (passes left out of the frame, each pass's
// fragments counted), and quality low's coarse built-in shapes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"

namespace engine::test {
namespace {

TEST(RenderPasses, ListsOfNamesBecomeMasksAndUnknownNamesAreRefused) {
  struct Case {
    const char* list;
    bool ok;
    uint32_t mask;
  };
  const Case cases[] = {
      {"", true, 0},
      {"sky", true, kPassSky},
      {"opaque,interface", true, kPassOpaque | kPassInterface},
      {"transparent,,outlines,", true, kPassTransparent | kPassOutlines},
      {"shadows,smoothing", true, kPassShadowMap | kPassSmoothing},
      {"sky,skies", false, 0},
      {"Opaque", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t mask = 0xffu;
    std::string error;
    EXPECT_EQ(parseRenderPasses(c.list, mask, error), c.ok) << c.list;
    if (c.ok) {
      EXPECT_EQ(mask, c.mask) << c.list;
      EXPECT_TRUE(error.empty()) << c.list;
    } else {
      EXPECT_NE(error.find(std::string(c.list).substr(std::string(c.list).rfind(',') + 1)),
                std::string::npos)
          << "the message names what it does not know: " << error;
    }
  }
}

// A red cube in front of a black background, drawn with the fixture's options.
class GlPasses : public GlWorldTest {
 protected:
  void build() {
    GameObject* cam = world->create("Camera");
    cam->transform().setPosition({0, 0, -4});
    auto& camera = cam->addComponent<Camera>();
    camera.setClearFlags(CameraClearFlags::SolidColor);
    camera.setBackgroundColor(Colors::black);
    GameObject* cube = world->create("Cube");
    cube->transform().setRotation(euler(20, 30, 0));
    cube->addComponent<MeshFilter>().setSharedMesh(MeshFactory::cube(1.5f));
    auto& r = cube->addComponent<MeshRenderer>();
    auto m = std::make_shared<Material>("Red");
    m->setColor({1, 0, 0, 1});
    m->setLit(false);
    r.setSharedMaterial(m);
  }

  static int redPixels(const PixelImage& img) {
    int n = 0;
    for (size_t i = 0; i + 2 < img.rgb.size(); i += 3) n += img.rgb[i] > 128;
    return n;
  }
};

class GlCountedPasses : public GlPasses {
 protected:
  GlCountedPasses() {
    // Each pixel wholly in or out, so the red ones are the fragments.
    rendererOptions.msaaSamples = 1;
    rendererOptions.smoothEdges = false;
    rendererOptions.countFragments = true;
  }
};

TEST_F(GlCountedPasses, TheOpaquePassLeavesAsManyFragmentsAsTheCubeCovers) {
  build();
  const PixelImage img = frame();
  const PassFragments& f = renderer->passFragments();
  ASSERT_TRUE(f.counted);
  const int covered = redPixels(img);
  ASSERT_GT(covered, 1000);
  // Culled back faces and a depth test that passes once per pixel: one fragment a pixel.
  EXPECT_EQ(f.visible[0], static_cast<uint64_t>(covered));
  if (f.shadedCounted) {
    EXPECT_GE(f.shaded[0], f.visible[0]);
  }
  EXPECT_EQ(f.visible[3], 0u) << "nothing transparent";
}

class GlSkippedOpaque : public GlPasses {
 protected:
  GlSkippedOpaque() {
    rendererOptions.skipPasses = kPassOpaque;
    rendererOptions.countFragments = true;
  }
};

TEST_F(GlSkippedOpaque, ASkippedPassDrawsAndCountsNothing) {
  build();
  const PixelImage img = frame();
  EXPECT_EQ(redPixels(img), 0);
  EXPECT_EQ(renderer->passFragments().visible[0], 0u);
  EXPECT_GT(renderer->stats().drawCalls, 0) << "the plan still has the cube";
}

// A red unlit ball of the built-in sphere, seen by a 60° camera along +Z.
class GlCoarseShapes : public GlPasses {
 protected:
  void buildBall() {
    cam = world->create("Camera");
    auto& camera = cam->addComponent<Camera>();
    camera.setClearFlags(CameraClearFlags::SolidColor);
    camera.setBackgroundColor(Colors::black);
    camera.setFieldOfView(60);
    GameObject* ball = world->create("Ball");
    sphere = Meshes::get("sphere");
    ball->addComponent<MeshFilter>().setSharedMesh(sphere);
    auto m = std::make_shared<Material>("Red");
    m->setColor({1, 0, 0, 1});
    m->setLit(false);
    ball->addComponent<MeshRenderer>().setSharedMaterial(m);
  }

  struct Case {
    float away;
    // 0 the full sphere, else the twin of that level.
    int twin;
    // The polygon's share of the circle it stands in for, at least.
    float share;
  };
  void check(const Case& c) {
    SCOPED_TRACE(c.away);
    const Mesh* drawn = c.twin ? Meshes::lowDetail(*sphere, c.twin) : sphere.get();
    ASSERT_NE(drawn, nullptr);
    cam->transform().setPosition({0, 0, -c.away});
    const PixelImage img = frame();
    EXPECT_EQ(renderer->stats().triangles, drawn->triangleCount())
        << "the statistics count what is drawn";
    // A ball of radius 0.5: a disc of about this many pixels (a polygon a little inside it).
    const float t = std::tan(30.0f * kDeg2Rad);
    const float radius = 480.0f * (0.5f / std::sqrt(c.away * c.away - 0.25f)) / t;
    const float disc = 3.14159265f * radius * radius;
    const int covered = redPixels(img);
    EXPECT_LT(covered, disc * 1.01f + 2.0f * radius);
    EXPECT_GT(covered, disc * c.share);
  }

  GameObject* cam = nullptr;
  std::shared_ptr<Mesh> sphere;
};

class GlLowDetail : public GlCoarseShapes {
 protected:
  GlLowDetail() { rendererOptions = rendererOptionsFor(RenderQuality::Low); }
};

// Small on screen, a coarse twin stands in (the coarser the smaller); close up, where its
// facets would show, the full shape is drawn. Each covers the disc the ball covers.
TEST_F(GlLowDetail, ABuiltInSphereIsDrawnCoarserOnlyWhereItIsSmallOnScreen) {
  buildBall();
  for (const Case& c : {Case{8.0f, 1, 0.92f}, Case{2.5f, 0, 0.92f}, Case{40.0f, 2, 0.75f}}) {
    check(c);
  }
}

class GlHighDetail : public GlCoarseShapes {
 protected:
  GlHighDetail() { rendererOptions = rendererOptionsFor(RenderQuality::High); }
};

// Quality high takes the twins only where their outline is the full shape's to within a
// pixel: a ball a few pixels across, not one whose facets would show.
TEST_F(GlHighDetail, ABuiltInSphereIsDrawnCoarserOnlyWhereItIsAFewPixelsAcross) {
  buildBall();
  // The sphere's box reaches 0.87 from its middle: 15 pixels at about 48 units, 6.5 at 110.
  for (const Case& c :
       {Case{8.0f, 0, 0.95f}, Case{40.0f, 0, 0.9f}, Case{70.0f, 1, 0.8f}, Case{150.0f, 2, 0.5f}}) {
    check(c);
  }
}

}  // namespace
}  // namespace engine::test
