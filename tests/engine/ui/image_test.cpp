// SPDX-License-Identifier: MIT
// Image fills (the rule the shader draws and the quads cut for linear fills), shapes,
// preserved aspect and native size, sprites and the icon painter.
#include "engine/ui/image.hpp"

#include <gtest/gtest.h>

#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// One row of the fill table: the settings of a fill and the points to test against it. Points run
// from (0, 0) at the lower left to (1, 1) at the upper right.
struct FillCase {
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
  // Points (normalised in the image) that must be filled, and that must not.
  std::vector<Vector2> filled, empty;
};

const FillCase kFills[] = {
    {FillMethod::Horizontal,
     FillOrigin::Default,
     true,
     0,
     {},
     {{0.01f, .5f}, {.5f, .5f}, {.99f, .5f}}},
    {FillMethod::Horizontal,
     FillOrigin::Default,
     true,
     0.25f,
     {{0.1f, .5f}, {0.24f, .9f}},
     {{0.26f, .5f}, {.9f, .5f}}},
    {FillMethod::Horizontal,
     FillOrigin::Default,
     true,
     0.5f,
     {{0.1f, .1f}, {0.49f, .5f}},
     {{0.51f, .5f}}},
    {FillMethod::Horizontal,
     FillOrigin::Right,
     true,
     0.25f,
     {{0.9f, .5f}, {0.76f, .1f}},
     {{0.74f, .5f}, {.1f, .5f}}},
    {FillMethod::Horizontal, FillOrigin::Default, true, 1, {{0.01f, .5f}, {.99f, .99f}}, {}},
    {FillMethod::Vertical, FillOrigin::Default, true, 0, {}, {{.5f, .01f}}},
    {FillMethod::Vertical, FillOrigin::Default, true, 0.25f, {{.5f, .1f}}, {{.5f, .3f}}},
    {FillMethod::Vertical, FillOrigin::Top, true, 0.5f, {{.5f, .9f}, {.1f, .51f}}, {{.5f, .49f}}},
    {FillMethod::Vertical, FillOrigin::Default, true, 1, {{.5f, .01f}, {.5f, .99f}}, {}},
    // Radial from the top, clockwise: a quarter is the upper-right quadrant.
    {FillMethod::Radial360, FillOrigin::Default, true, 0, {}, {{.6f, .9f}, {.4f, .9f}}},
    {FillMethod::Radial360,
     FillOrigin::Default,
     true,
     0.25f,
     {{.6f, .9f}, {.9f, .6f}},
     {{.9f, .4f}, {.4f, .9f}, {.1f, .1f}}},
    {FillMethod::Radial360,
     FillOrigin::Default,
     true,
     0.5f,
     {{.9f, .4f}, {.6f, .1f}},
     {{.4f, .1f}, {.1f, .6f}, {.4f, .9f}}},
    {FillMethod::Radial360,
     FillOrigin::Default,
     false,
     0.25f,
     {{.4f, .9f}, {.1f, .6f}},
     {{.6f, .9f}, {.1f, .4f}}},
    {FillMethod::Radial360,
     FillOrigin::Bottom,
     true,
     0.25f,
     {{.4f, .1f}, {.1f, .4f}},
     {{.6f, .1f}, {.1f, .6f}}},
    {FillMethod::Radial360, FillOrigin::Default, true, 1, {{.4f, .9f}, {.1f, .1f}, {.5f, .5f}}, {}},
};

// An empty list skips its loop, so the rows for amounts 0 and 1 check one side alone. The failure
// message prints the row's method, origin and amount, because the table rows have no names.
TEST(ImageFill, TableOfMethodsOriginsAndAmounts) {
  for (const FillCase& c : kFills) {
    for (Vector2 p : c.filled) {
      EXPECT_TRUE(fillContains(c.method, c.origin, c.clockwise, c.amount, p))
          << int(c.method) << " origin " << int(c.origin) << " amount " << c.amount << " at " << p.x
          << ", " << p.y;
    }
    for (Vector2 p : c.empty) {
      EXPECT_FALSE(fillContains(c.method, c.origin, c.clockwise, c.amount, p))
          << int(c.method) << " origin " << int(c.origin) << " amount " << c.amount << " at " << p.x
          << ", " << p.y;
    }
  }
}

// The quads an image gives the renderer: linear fills cut the drawn part, radial fills pass
// their amount to the shader, the shape's rectangle stays whole so that corners stay round.
TEST(ImageFill, QuadsCutTheLinearFillAndCarryTheRadialOne) {
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  Image& img = test::makeImage("Bar", canvas.transform(), {0, 0}, {400, 100});
  img.setType(ImageType::Filled);
  img.setShape(ImageShape::RoundedRectangle);
  img.setCornerRadius(80);  // more than half the height: clamped
  struct Case {
    FillMethod method;
    FillOrigin origin;
    float amount;
    // A rectangle is x, y, width and height. The element spans -200 to 200 and -50 to 50, so a
    // quarter from the left is 100 wide starting at -200, and a quarter from the top is 25 high
    // starting at 50 - 25 = 25.
    Rect drawn;  // in the element's units (pivot at the centre)
    // -1 means that no cut by angle is needed. A radial fill of 1 gives -1 too, since the whole
    // shape is drawn.
    float radial;
  } cases[] = {
      {FillMethod::Horizontal, FillOrigin::Default, 0.25f, {-200, -50, 100, 100}, -1},
      {FillMethod::Horizontal, FillOrigin::Right, 0.5f, {0, -50, 200, 100}, -1},
      {FillMethod::Vertical, FillOrigin::Default, 0.5f, {-200, -50, 400, 50}, -1},
      {FillMethod::Vertical, FillOrigin::Top, 0.25f, {-200, 25, 400, 25}, -1},
      {FillMethod::Horizontal, FillOrigin::Default, 1.0f, {-200, -50, 400, 100}, -1},
      {FillMethod::Radial360, FillOrigin::Default, 0.5f, {-200, -50, 400, 100}, 0.5f},
      {FillMethod::Radial360, FillOrigin::Default, 1.0f, {-200, -50, 400, 100}, -1},
  };
  for (const Case& c : cases) {
    img.setFillMethod(c.method);
    img.setFillOrigin(c.origin);
    img.setFillAmount(c.amount);
    // A new list for each case, so that its size counts the quads of this case alone.
    std::vector<detail::UiQuad> quads;
    img.populate(quads, img.rectTransform()->rect());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].drawn, c.drawn) << int(c.method) << " " << c.amount;
    EXPECT_EQ(quads[0].shape, Rect(-200, -50, 400, 100));
    // The requested radius of 80 is limited to half the shorter side, 100 / 2 = 50. It stays 50
    // even when the drawn part is only 25 high, because it follows the whole shape.
    EXPECT_FLOAT_EQ(quads[0].radius, 50);
    EXPECT_FLOAT_EQ(quads[0].radialAmount, c.radial);
  }
  img.setFillAmount(0);
  std::vector<detail::UiQuad> none;
  img.populate(none, img.rectTransform()->rect());
  EXPECT_TRUE(none.empty()) << "an empty fill draws nothing";
  // Amounts outside 0 to 1 are clamped when they are set: 7 reads back as 1 and -1 as 0.
  img.setFillAmount(7);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1);
  img.setFillAmount(-1);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0);
}

// Twenty quads of two triangles make 20 × 6 = 120 vertices. Circles and rectangles alternate, so a
// batch that broke on a change of shape would give twenty batches instead of one.
TEST(Image, BatchesOneCanvasIntoOneRunOfVertices) {
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  for (int i = 0; i < 20; ++i) {
    Image& img = test::makeImage("Dot", canvas.transform(), {i * 10.0f, 0}, {50, 50});
    img.setShape(i % 2 ? ImageShape::Circle : ImageShape::Rectangle);
  }
  detail::UiMeshBuilder mesh;
  // A static call that fills a mesh in memory, so batching can be checked without drawing a frame.
  UIModule::buildCanvas(canvas, mesh);
  EXPECT_EQ(mesh.vertices.size(), 20u * 6u);
  EXPECT_EQ(mesh.batches.size(), 1u);
}

// A quad is left out when neither its fill nor its outline can be seen. Width alone does not keep
// an outline: 2 units at alpha 0 are dropped, and the same width at alpha 1 is kept although the
// glyph's own fill is clear. An alpha of 0.01 still counts as visible.
TEST(UiMesh, ClearQuadsAreLeftOutAndAnOutlineAloneIsKept) {
  struct Case {
    const char* what;
    detail::UiQuadKind kind;
    float alpha;
    float outlineWidth;
    float outlineAlpha;
    bool drawn;
  };
  const Case cases[] = {
      {"an opaque shape", detail::UiQuadKind::Shape, 1, 0, 0, true},
      {"a faint shape", detail::UiQuadKind::Shape, 0.01f, 0, 0, true},
      {"a clear shape (a hit area)", detail::UiQuadKind::Shape, 0, 0, 0, false},
      {"a clear sprite", detail::UiQuadKind::Sprite, 0, 0, 0, false},
      {"a clear glyph", detail::UiQuadKind::Glyph, 0, 0, 0, false},
      {"a clear glyph with a clear outline", detail::UiQuadKind::Glyph, 0, 2, 0, false},
      {"a clear glyph with a visible outline", detail::UiQuadKind::Glyph, 0, 2, 1, true},
  };
  for (const Case& c : cases) {
    detail::UiMeshBuilder mesh;
    detail::UiQuad q;
    q.kind = c.kind;
    // The drawn part equals the whole shape, so no fill cut takes part in the result.
    q.shape = q.drawn = Rect{0, 0, 40, 20};
    q.color = Color{1, 1, 1, c.alpha};
    q.outlineWidth = c.outlineWidth;
    q.outlineColor = Color{0, 0, 0, c.outlineAlpha};
    // With an identity matrix the quad keeps its place and size, so what is tested is the colours.
    mesh.add(q, Matrix3(1.0f), nullptr, nullptr);
    EXPECT_EQ(mesh.vertices.size(), c.drawn ? 6u : 0u) << c.what;
  }
}

TEST(Image, PreserveAspectAndNativeSizeFollowTheSprite) {
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  SpritePainter painter(64, 32);
  painter.fillRoundedRect({4, 4, 56, 24}, 8, Colors::white);
  auto sprite = painter.toSprite("pill");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->nativeSize(), Vector2(64, 32));
  Image& img = test::makeImage("Icon", canvas.transform(), {0, 0}, {200, 200});
  img.setSprite(sprite);
  img.setPreserveAspect(true);
  // The sprite is 64 × 32, twice as wide as high. In a box of 200 × 200 the smaller scale wins,
  // 200 / 64 = 3.125, which gives 200 × 100 centred on the pivot.
  EXPECT_EQ(img.drawnRect(img.rectTransform()->rect()), Rect(-100, -50, 200, 100));
  img.setNativeSize();
  // The size now comes from the sprite, one unit per pixel, and replaces the 200 × 200 given at
  // creation.
  EXPECT_EQ(img.rectTransform()->size(), Vector2(64, 32));
  // A sprite outside its texture is refused.
  EXPECT_EQ(Sprite::create(sprite->texture(), Rect{60, 0, 10, 10}), nullptr);
  EXPECT_EQ(Sprite::create(nullptr), nullptr);
}

TEST(SpritePainter, ShapesCoverTheirPixelsWithSoftEdges) {
  SpritePainter p(32, 32);
  p.fillCircle({16, 16}, 9.5f, Colors::red);
  auto tex = p.toTexture("dot");
  ASSERT_NE(tex, nullptr);
  auto alphaAt = [&](int x, int y) {
    // Four bytes a pixel with alpha last, rows of 32 pixels: for (25, 16) the index is (16 × 32 +
    // 25) × 4 + 3 = 2151.
    return tex->pixels()[(static_cast<size_t>(y) * 32 + x) * 4 + 3];
  };
  EXPECT_EQ(alphaAt(16, 16), 255);
  EXPECT_EQ(alphaAt(1, 1), 0);
  // The edge is at 16 + 9.5 = 25.5, and pixel 25 spans 25 to 26, so about half of it is covered.
  // Its alpha should be near 128, and the wide limits leave room for different ways of smoothing.
  int edge = alphaAt(25, 16);  // the circle's edge runs through this pixel
  EXPECT_GT(edge, 60);
  EXPECT_LT(edge, 200);
}

}  // namespace
