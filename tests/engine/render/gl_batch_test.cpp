// SPDX-License-Identifier: MIT
// Draws of one mesh that differ only in where they stand and their material's colour go to
// the driver as one instanced draw: each still shows its own colour, place and turn, and a
// draw whose state differs (winding, sides, mesh) is drawn on its own, in the list's order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/mesh_factory.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"

using namespace engine;

namespace {

using engine::test::near;
using engine::test::pixel;

class GlBatch : public test::GlWorldTest {
 protected:
  // An unlit quad of the shared mesh, facing the camera, in a material of its own.
  MeshRenderer& quad(const std::shared_ptr<Mesh>& mesh, const Color& color, const Vector3& at) {
    MeshRenderer& r = place("Quad", mesh, color, at);
    r.sharedMaterial()->setLit(false);
    return r;
  }
};

// Twelve colours, as a level's hoops are.
const Color kColors[] = {{1, 0, 0, 1},        {0, 1, 0, 1},        {0, 0, 1, 1},
                         {1, 1, 0, 1},        {0, 1, 1, 1},        {1, 0, 1, 1},
                         {0.5f, 0, 0, 1},     {0, 0.5f, 0, 1},     {0, 0, 0.5f, 1},
                         {1, 0.5f, 0.25f, 1}, {0.25f, 0.5f, 1, 1}, {0.6f, 0.6f, 0.6f, 1}};

TEST_F(GlBatch, RepeatedMeshesAreOneDrawAndEachKeepsItsOwnColourAndPlace) {
  Camera& cam = solidCamera();
  auto mesh = MeshFactory::quad(0.3f);
  std::vector<MeshRenderer*> quads;
  // A ring around the view's middle, all at one distance from the camera.
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * 30.0f * kDeg2Rad;
    quads.push_back(&quad(mesh, kColors[i], {std::cos(a) * 1.2f, std::sin(a) * 1.2f, 5}));
  }
  PixelImage img = frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("quad " + std::to_string(i));
    EXPECT_TRUE(
        near(pixel(img, cam.worldToScreenPoint(quads[i]->transform().position())), kColors[i], 1));
  }

  // One moves, one changes colour, one is turned away (culled as a one-sided quad), one is
  // disabled: the next frame shows each where and as it now is.
  const Vector3 was = quads[0]->transform().position();
  quads[0]->transform().setPosition({0, 0, 5});
  quads[1]->sharedMaterial()->setColor({1, 1, 1, 1});
  quads[2]->transform().setRotation(euler(0, 180, 0));
  quads[3]->gameObject().setActive(false);
  img = frame();
  EXPECT_TRUE(near(pixel(img, cam.worldToScreenPoint({0, 0, 5})), kColors[0], 1));
  EXPECT_TRUE(near(pixel(img, cam.worldToScreenPoint(was)), Colors::black, 1));
  EXPECT_TRUE(
      near(pixel(img, cam.worldToScreenPoint(quads[1]->transform().position())), Colors::white, 1));
  EXPECT_TRUE(
      near(pixel(img, cam.worldToScreenPoint(quads[2]->transform().position())), Colors::black, 1));
  EXPECT_TRUE(
      near(pixel(img, cam.worldToScreenPoint(quads[3]->transform().position())), Colors::black, 1));
  for (int i = 4; i < 12; ++i) {
    SCOPED_TRACE("quad " + std::to_string(i));
    EXPECT_TRUE(
        near(pixel(img, cam.worldToScreenPoint(quads[i]->transform().position())), kColors[i], 1));
  }
}

TEST_F(GlBatch, ADrawWhoseStateDiffersIsDrawnOnItsOwnWithItsOwnState) {
  Camera& cam = solidCamera();
  auto mesh = MeshFactory::quad(0.4f);
  auto other = MeshFactory::quad(0.4f);
  MeshRenderer& a = quad(mesh, kColors[0], {-1, 0, 5});
  // Mirrored along x: its winding flips, so it needs the other front face to be seen.
  MeshRenderer& mirrored = quad(mesh, kColors[1], {0, 0, 5});
  mirrored.transform().setLocalScale({-1, 1, 1});
  // Double-sided and turned away: shown from its back.
  MeshRenderer& back = quad(mesh, kColors[3], {0, 1, 5});
  back.transform().setRotation(euler(0, 180, 0));
  back.sharedMaterial()->setDoubleSided(true);
  // Another mesh of the same shape.
  MeshRenderer& b = quad(other, kColors[2], {1, 0, 5});
  PixelImage img = frame();
  EXPECT_EQ(renderer->stats().drawCalls, 4);
  for (const MeshRenderer* r : {&a, &mirrored, &b, &back}) {
    SCOPED_TRACE(r->sharedMaterial()->name());
    EXPECT_TRUE(near(pixel(img, cam.worldToScreenPoint(r->transform().position())),
                     r->sharedMaterial()->color(), 1));
  }
}

// Overlapping transparent draws of one mesh, one instanced draw, blend in the list's order
// (farthest first), as separate draws would.
TEST_F(GlBatch, InstancedTransparentDrawsBlendFarthestFirst) {
  Camera& cam = solidCamera();
  auto mesh = MeshFactory::quad(1.0f);
  MeshRenderer& far = quad(mesh, {1, 0, 0, 0.5f}, {0, 0, 6});
  MeshRenderer& near_ = quad(mesh, {0, 0, 1, 0.5f}, {0, 0, 5});
  far.sharedMaterial()->setTransparent(true);
  near_.sharedMaterial()->setTransparent(true);
  PixelImage img = frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  // Red at half over black, then blue at half over that.
  EXPECT_TRUE(near(pixel(img, cam.worldToScreenPoint({0, 0, 5})), {0.25f, 0, 0.5f, 1}, 2));
}

}  // namespace
