// SPDX-License-Identifier: MIT
// Rect transform layout under anchors, pivots, nesting, scale and rotation, at a portrait
// window, the reference resolution and a landscape window; canvas scaling; conversions.
#include "engine/ui/rect_transform.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::ScopedScreen;

namespace {

::testing::AssertionResult rectNear(const Rect& got, const Rect& want, float tol = 0.01f) {
  // Position and size are compared one by one against the same tolerance. Returning an
  // AssertionResult lets the caller's EXPECT_TRUE print both rectangles at its own line.
  if (std::fabs(got.x - want.x) > tol || std::fabs(got.y - want.y) > tol ||
      std::fabs(got.width - want.width) > tol || std::fabs(got.height - want.height) > tol) {
    return ::testing::AssertionFailure()
           << "got (" << got.x << ", " << got.y << ", " << got.width << ", " << got.height
           << "), want (" << want.x << ", " << want.y << ", " << want.width << ", " << want.height
           << ")";
  }
  return ::testing::AssertionSuccess();
}

// One layout and the rectangle expected of it at three window sizes. Scale and rotation act about
// the pivot, and the expected values are the upright box around the result.
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
  float scale = 1;
  float rotation = 0;
  bool nested = false;  // under a 400 × 400 parent centred at (+100, 0)
  // Expected screen pixels at 540 × 960, 1080 × 1920 and 1920 × 1080.
  Rect portrait, reference, landscape;
};

// With the default match the scale factor is 0.5 at 540 × 960 and 1 at the other two sizes. For
// "centre" at 1080 × 1920 the middle is (540, 960), and taking off half of 200 × 100 gives (440,
// 910); the portrait window halves that to (220, 455). The nested case starts from a parent whose
// centre is (640, 960) and lower-left corner (440, 760), so an offset of 10 lands at (450, 770). A
// quarter turn swaps the width and height of the box.
const LayoutCase kCases[] = {
    {"centre",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {200, 100},
     1,
     0,
     false,
     {220, 455, 100, 50},
     {440, 910, 200, 100},
     {860, 490, 200, 100}},
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     {20, -30},
     {200, 100},
     1,
     0,
     false,
     {10, 895, 100, 50},
     {20, 1790, 200, 100},
     {20, 950, 200, 100}},
    {"stretched with a 20 inset",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-40, -40},
     1,
     0,
     false,
     {10, 10, 520, 940},
     {20, 20, 1040, 1880},
     {20, 20, 1880, 1040}},
    {"bottom-right corner",
     {1, 0},
     {1, 0},
     {1, 0},
     {-10, 10},
     {300, 50},
     1,
     0,
     false,
     {385, 5, 150, 25},
     {770, 10, 300, 50},
     {1610, 10, 300, 50}},
    {"bar across the top",
     {0, 1},
     {1, 1},
     {.5f, 1},
     {0, 0},
     {0, 150},
     1,
     0,
     false,
     {0, 885, 540, 75},
     {0, 1770, 1080, 150},
     {0, 930, 1920, 150}},
    {"nested, lower-left of its parent",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 10},
     {50, 50},
     1,
     0,
     true,
     {225, 385, 25, 25},
     {450, 770, 50, 50},
     {870, 350, 50, 50}},
    {"scaled twice about a lower-left pivot",
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {0, 0},
     {200, 100},
     2,
     0,
     false,
     {270, 480, 200, 100},
     {540, 960, 400, 200},
     {960, 540, 400, 200}},
    {"turned a quarter about its centre",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {200, 100},
     1,
     90,
     false,
     {245, 430, 50, 100},
     {490, 860, 100, 200},
     {910, 440, 100, 200}},
};

TEST(RectTransform, LayoutTableAtThreeWindowSizes) {
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  RectTransform& parent = test::makeElement("Parent", canvas.transform(), {.5f, .5f}, {.5f, .5f},
                                            {.5f, .5f}, {100, 0}, {400, 400});
  struct Screen {
    int w, h;
    // A pointer to the LayoutCase field that holds this window's expected rectangle, so one loop
    // can serve three columns of the table.
    Rect LayoutCase::*expected;
  } screens[] = {{540, 960, &LayoutCase::portrait},
                 {1080, 1920, &LayoutCase::reference},
                 {1920, 1080, &LayoutCase::landscape}};
  for (const LayoutCase& c : kCases) {
    Transform& under = c.nested ? parent.transform() : canvas.transform();
    RectTransform& r = test::makeElement(c.name, under, c.anchorMin, c.anchorMax, c.pivot,
                                         c.position, c.sizeDelta);
    r.transform().setLocalScale({c.scale, c.scale, 1});
    r.setLocalRotationDegrees(c.rotation);
    for (const Screen& s : screens) {
      // The window size lasts for one pass of the loop. The element is not touched in between, so
      // its layout has to follow the new size by itself.
      ScopedScreen screen(s.w, s.h);
      EXPECT_TRUE(rectNear(r.screenRect(), c.*(s.expected)))
          << c.name << " at " << s.w << " × " << s.h;
      // Canvas units are the pixels divided by the scale factor.
      Rect px = r.screenRect();
      float k = canvas.scaleFactor();
      // The wider tolerance matches the division: an error of 0.01 pixel at a scale of 0.5 becomes
      // 0.02 canvas units.
      EXPECT_TRUE(
          rectNear(r.canvasRect(), {px.x / k, px.y / k, px.width / k, px.height / k}, 0.02f))
          << c.name;
    }
    // Removed at once so that elements of earlier cases do not pile up under the canvas.
    destroyImmediate(&r.gameObject());
  }
}

TEST(Canvas, ScaleFactorFollowsTheScreenAndTheMatch) {
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  struct Case {
    int w, h;
    float match;
    float scale;
  } cases[] = {
      {540, 960, 0.5f, 0.5f},      {1080, 1920, 0.5f, 1.0f},    {1920, 1080, 0.5f, 1.0f},
      {1920, 1080, 0.0f, 1.7778f}, {1920, 1080, 1.0f, 0.5625f}, {720, 1920, 0.5f, 0.8165f},
  };
  for (const Case& c : cases) {
    ScopedScreen s(c.w, c.h);
    // The canvas is shared by the cases, so the match is set again for each one.
    canvas.setMatchWidthOrHeight(c.match);
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-3f)
        << c.w << " × " << c.h << " match " << c.match;
    // Whatever the match, the canvas's size in its own units times the scale must give back the
    // window.
    EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), c.w, 0.01f);
  }
  canvas.setScaleMode(CanvasScaleMode::ConstantPixelSize);
  // In this mode the factor set by hand is used as it is, and the window no longer matters.
  canvas.setScaleFactor(2);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2);
}

TEST(RectTransform, SetSizeKeepsTheAnchorsAndScreenPositionRoundTrips) {
  test::TestWorld world;
  ScopedScreen screen(540, 960);
  Canvas& canvas = test::makeCanvas();
  RectTransform& panel = test::makeElement("Panel", canvas.transform(), {0, 0}, {1, 0.5f},
                                           {.5f, .5f}, {0, 0}, {-100, 0});
  panel.setLocalRotationDegrees(30);
  panel.transform().setLocalScale({1.5f, 1.5f, 1});
  // The canvas is 1080 × 1920 units here. The anchors span its full width and half its height, so
  // the panel is 1080 - 100 = 980 by 960, measured from its central pivot. The panel's own
  // rotation and scale do not show in rect().
  EXPECT_TRUE(rectNear(panel.rect(), {-490, -480, 980, 960}));
  // With stretched anchors, a fixed size can be reached only through the size delta: 500 - 1080 =
  // -580 and 300 - 960 = -660.
  panel.setSize({500, 300});
  EXPECT_EQ(panel.anchorMin(), Vector2(0, 0));
  EXPECT_TRUE(rectNear(panel.rect(), {-250, -150, 500, 300}));

  RectTransform& coin =
      test::makeElement("Coin", panel.transform(), {1, 1}, {1, 1}, {.5f, .5f}, {0, 0}, {40, 40});
  for (Vector2 target : {Vector2(100, 200), Vector2(400, 800), Vector2(3, 5)}) {
    // The target is in screen pixels, while the coin's position is kept in the panel's turned and
    // enlarged space, so setting it has to undo both the rotation and the scale of 1.5.
    coin.setScreenPosition(target);
    EXPECT_NEAR(coin.screenPosition().x, target.x, 0.01f);
    EXPECT_NEAR(coin.screenPosition().y, target.y, 0.01f);
  }
  // Back to the anchors' point: the pivot sits on the parent's upper-right corner.
  coin.setAnchoredPosition({0, 0});
  Vector2 corners[4];
  panel.screenCorners(corners);
  // Index 2 is the upper-right corner, where the coin's anchors are. The corners are taken after
  // rotation and scale.
  EXPECT_NEAR(coin.screenPosition().x, corners[2].x, 0.01f);
  EXPECT_NEAR(coin.screenPosition().y, corners[2].y, 0.01f);
}

TEST(RectTransform, ElementsUnderNoCanvasOrScaledToNothingHitNothing) {
  test::TestWorld world;
  GameObject* loose = GameObject::create("Loose");
  RectTransform& r = loose->addComponent<RectTransform>();
  EXPECT_EQ(r.canvas(), nullptr);
  // Without a canvas the element still has a rectangle of its own, 100 × 100 around the pivot by
  // default.
  EXPECT_TRUE(rectNear(r.rect(), {-50, -50, 100, 100}));

  Canvas& canvas = test::makeCanvas();
  RectTransform& flat = test::makeElement("Flat", canvas.transform(), {.5f, .5f}, {.5f, .5f},
                                          {.5f, .5f}, {0, 0}, {100, 100});
  RectTransform& child = test::makeElement("Child", flat.transform(), {.5f, .5f}, {.5f, .5f},
                                           {.5f, .5f}, {0, 0}, {100, 100});
  // A scale of 0 on x flattens the element and its child to a line. The transform then has no
  // inverse, so a screen point cannot be mapped back into either of them.
  flat.transform().setLocalScale({0, 1, 1});
  EXPECT_FALSE(flat.containsScreenPoint({270, 480}));
  EXPECT_FALSE(child.containsScreenPoint({270, 480}));
  child.setScreenPosition({10, 10});  // no solution: nothing moves, nothing breaks
  EXPECT_EQ(child.anchoredPosition(), Vector2(0, 0));
  flat.setScreenPosition({10, 10});  // its parent is whole: it can move
  EXPECT_NEAR(flat.screenPosition().x, 10, 1e-3f);
}

}  // namespace
