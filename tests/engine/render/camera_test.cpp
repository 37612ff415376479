// SPDX-License-Identifier: MIT
// Camera conversions between world, viewport and screen, at more than one screen size, and
// which camera is the main one.
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

// The tolerance applies to each component by itself, not to the distance between the points.
void expectNear(const Vector3& a, const Vector3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The parameter is the screen's width and height in pixels. Each test runs once for every size
// listed in the suite's instantiation.
class CameraConversions : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override { Screen::setSize(GetParam().first, GetParam().second); }
  // The screen size is global and outlives the test, so the usual portrait size is put back for
  // whatever runs next.
  void TearDown() override { Screen::setSize(540, 960); }

  // A camera somewhere, turned and pitched, so no axis lines up by luck.
  Camera& makeCamera() {
    // The object belongs to the fixture's world, so the returned reference is good until the test
    // ends.
    GameObject* o = world.create("Camera");
    o->transform().setPosition({3, 5, -7});
    o->transform().setRotation(euler(20, 35, 0));
    Camera& c = o->addComponent<Camera>();
    c.setFieldOfView(55);
    return c;
  }
  TestWorld world;
};

TEST_P(CameraConversions, WorldToScreenAndBackIsTheSamePoint) {
  Camera& cam = makeCamera();
  // All of these lie in front of the turned camera. A point behind it would fail the depth check
  // below.
  const Vector3 points[] = {{3, 5, 10}, {-4, 0, 6}, {8, 1, 20}, {3.5f, 4, -2}};
  for (const Vector3& p : points) {
    SCOPED_TRACE(p.x);
    Vector3 s = cam.worldToScreenPoint(p);
    EXPECT_GT(s.z, 0.0f) << "in front of the camera";
    expectNear(cam.screenToWorldPoint(s), p, 1e-3f);
    Vector3 v = cam.worldToViewportPoint(p);
    // Viewport coordinates run from 0 to 1 across the screen, so multiplying by its size must give
    // the same pixel, to within a hundredth.
    EXPECT_NEAR(v.x * Screen::width(), s.x, 1e-2f);
    EXPECT_NEAR(v.y * Screen::height(), s.y, 1e-2f);
    expectNear(cam.viewportToWorldPoint(v), p, 1e-3f);
  }
}

TEST_P(CameraConversions, ScreenRaysPassThroughWhatTheScreenPointShows) {
  Camera& cam = makeCamera();
  // Two opposite corners, a point off the centre and the centre itself, worked out from the
  // current size so that they fit both screens.
  const Vector3 pixels[] = {
      {0, 0, 0},
      {static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), 0},
      {Screen::width() * 0.25f, Screen::height() * 0.8f, 0},
      {Screen::width() * 0.5f, Screen::height() * 0.5f, 0}};
  for (const Vector3& px : pixels) {
    SCOPED_TRACE(px.x);
    Ray r = cam.screenPointToRay(px);
    EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
    // The ray starts on the near plane.
    EXPECT_NEAR(cam.worldToViewportPoint(r.origin).z, cam.nearClipPlane(), 1e-4f);
    // A ray is one pixel seen at every depth, so points near and far along it must all project
    // back to where it started, to within a twentieth of a pixel.
    for (float d : {1.0f, 10.0f, 100.0f}) {
      Vector3 s = cam.worldToScreenPoint(r.getPoint(d));
      EXPECT_NEAR(s.x, px.x, 0.05f);
      EXPECT_NEAR(s.y, px.y, 0.05f);
    }
  }
  // The centre of the view looks straight ahead.
  Ray centre = cam.viewportPointToRay({0.5f, 0.5f, 0});
  expectNear(centre.direction, cam.transform().forward(), 1e-5f);
}

// One portrait and one landscape size, with aspects of 0.5625 and about 1.78, so mixing up width
// and height cannot pass in both.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, CameraConversions,
                         ::testing::Values(std::pair{540, 960}, std::pair{1280, 720}));

TEST(Camera, RightIsRightAndUpIsUpLookingAlongZ) {
  TestWorld world;
  Screen::setSize(540, 960);
  // The transform is left as created, at the origin and facing along +Z. The point (0, 0, 10) is
  // therefore in the centre of the view at depth 10.
  Camera& cam = world.create("Camera")->addComponent<Camera>();
  Vector3 right = cam.worldToViewportPoint({1, 0, 10});
  Vector3 up = cam.worldToViewportPoint({0, 1, 10});
  Vector3 centre = cam.worldToViewportPoint({0, 0, 10});
  expectNear(centre, {0.5f, 0.5f, 10.0f}, 1e-5f);
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  EXPECT_GT(up.y, 0.5f);
  EXPECT_NEAR(up.x, 0.5f, 1e-5f);
  // Vertical field of view: the top edge of the view at distance d is d·tan(fov/2) up.
  float top = 10.0f * std::tan(30.0f * kDeg2Rad);
  EXPECT_NEAR(cam.worldToViewportPoint({0, top, 10}).y, 1.0f, 1e-5f);
  // Behind the camera the depth is negative.
  EXPECT_LT(cam.worldToViewportPoint({0, 0, -5}).z, 0.0f);
}

TEST(Camera, MainIsTheTaggedEnabledCameraElseTheFirstEnabled) {
  TestWorld world;
  EXPECT_EQ(Camera::main(), nullptr);
  // Created before the tagged camera, so the next check proves that the tag beats the order of
  // creation.
  Camera& first = world.create("First")->addComponent<Camera>();
  GameObject* taggedObject = world.create("Tagged");
  taggedObject->setTag("MainCamera");
  Camera& tagged = taggedObject->addComponent<Camera>();
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::main(), &first);
  taggedObject->setActive(true);
  tagged.setEnabled(true);
  // Deactivating the object takes its camera out just as disabling the component does. It stays
  // inactive to the end, which is why no camera is left once the tagged one is destroyed.
  first.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(), &tagged);
  // Destroys the camera at once, so the reference tagged must not be used after this line.
  destroyImmediate(taggedObject);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace

TEST(Camera, ARectangleOfTheScreenHoldsTheWholeViewAtItsOwnAspect) {
  TestWorld world;
  Screen::setSize(540, 960);
  // Each is x, y, width and height as fractions of the screen: the whole of it, its upper right
  // quarter, and a wide strip.
  const Vector4 rects[] = {{0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.1f, 0.5f, 0.8f, 0.35f}};
  for (const Vector4& r : rects) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{r.x, r.y, r.z, r.w}));
    Camera& cam = world.create("Camera")->addComponent<Camera>();
    cam.transform().setPosition({1, 2, -6});
    cam.setRect(r);
    // For the last rectangle this is (540 · 0.8) / (960 · 0.35) = 432 / 336, about 1.29, where the
    // full screen has 0.5625.
    EXPECT_NEAR(cam.aspect(), (540.0f * r.z) / (960.0f * r.w), 1e-5f);
    // The middle and the corners of the view land on the middle and corners of the rectangle.
    for (Vector2 v : {Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1, 1), Vector2(0, 1)}) {
      const Vector3 point = cam.viewportToWorldPoint({v.x, v.y, 5});
      const Vector3 screen = cam.worldToScreenPoint(point);
      // The viewport spans the rectangle, not the screen. In the last one the corner (1, 1) lands
      // on pixel ((0.1 + 0.8) · 540, (0.5 + 0.35) · 960) = (486, 816).
      EXPECT_NEAR(screen.x, (r.x + v.x * r.z) * 540.0f, 0.05f);
      EXPECT_NEAR(screen.y, (r.y + v.y * r.w) * 960.0f, 0.05f);
      const Ray ray = cam.screenPointToRay(screen);
      // The point is taken 20 units along the ray, not at the depth of 5 used above, so x and y
      // must hold along the whole ray.
      const Vector3 back = cam.worldToViewportPoint(ray.getPoint(20));
      EXPECT_NEAR(back.x, v.x, 1e-3f);
      EXPECT_NEAR(back.y, v.y, 1e-3f);
    }
  }
}

TEST(Camera, ARectangleStaysOnTheScreenAndNeverEmpty) {
  TestWorld world;
  Camera& cam = world.create("Camera")->addComponent<Camera>();
  // Off the left edge, wider than the screen and with no height. The left edge must move to 0 and
  // the width shrink to 1, while y, already valid, stays as it is.
  cam.setRect({-0.5f, 0.25f, 3, 0});
  EXPECT_FLOAT_EQ(cam.rect().x, 0.0f);
  EXPECT_FLOAT_EQ(cam.rect().y, 0.25f);
  EXPECT_FLOAT_EQ(cam.rect().z, 1.0f);
  EXPECT_GT(cam.rect().w, 0.0f) << "a zero height would make the aspect infinite";
  EXPECT_TRUE(std::isfinite(cam.aspect()));
  // Both far edges would lie at 0.9 + 0.5 = 1.4. The checks ask only that they end up on the
  // screen, not whether position or size gives way, with a little room for float rounding.
  cam.setRect({0.9f, 0.9f, 0.5f, 0.5f});
  EXPECT_LE(cam.rect().x + cam.rect().z, 1.0f + 1e-6f);
  EXPECT_LE(cam.rect().y + cam.rect().w, 1.0f + 1e-6f);
}
