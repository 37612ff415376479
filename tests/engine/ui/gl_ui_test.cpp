// SPDX-License-Identifier: MIT
// The interface drawn by OpenGL over a 3-D scene, off screen: a half-filled bar, a button
// with its label, a line of text, a radial meter and a world-space label over a cube,
// checked pixel by pixel against the same frame without the interface, and saved as
// docs/ui_screenshot.png.
#include <gtest/gtest.h>

#include "engine/render/particle_system.hpp"

#include <filesystem>

#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_conversions.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/docs_picture.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

using engine::test::near;
using engine::test::pixel;
using engine::test::Rgb;

// Adds the interface module to the base fixture's GL world, so that canvases are drawn in the
// frames a test takes. A test builds its objects through world, renders, and then checks the
// pixels or the module's statistics.
class GlUi : public test::GlWorldTest {
 protected:
  void SetUp() override {
    GlWorldTest::SetUp();
    // GTEST_SKIP and fatal assertions in the base SetUp return from that function alone, so
    // control comes back here even without a usable world. The check keeps the next line from
    // going through a world that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    ui = &world->engine().addModule<UIModule>();
  }

  // Borrowed from the engine. It stays null when the base set-up was skipped or failed.
  UIModule* ui = nullptr;
};

// The scene is rendered twice, first with both canvases inactive and then with them active, so a
// pixel can be compared with what lies behind it. Where the interface must leave the scene alone
// the checks ask for exact equality; where it draws, they compare with the element's colour within
// a tolerance. Layout numbers are in canvas units, and screenRect() turns them into pixels for the
// checks.
TEST_F(GlUi, InterfaceOverTheSceneLandsWhereTheLayoutSays) {
  // The search windows below are fixed numbers of pixels, such as 30 to either side of a point, so
  // another window size would change how much of the picture they cover.
  ASSERT_EQ(Screen::width(), 540);
  // GTEST_FAIL is fatal, so the test ends here and does not go on to count letter pixels that no
  // font could draw.
  if (!Font::defaultFont())
    GTEST_FAIL() << "DejaVu Sans Bold is missing: install fonts-dejavu-core";

  // [SECTION] The scene: a lit cube before a plain background.
  RenderSettings::setAmbientLight({0.5f, 0.5f, 0.5f, 1});
  GameObject* sun = world->create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  sun->addComponent<Light>().setIntensity(0.6f);
  Camera& cam = solidCamera({0.55f, 0.75f, 0.95f, 1}, "Main Camera");
  cam.gameObject().setTag("MainCamera");
  cam.transform().setPositionAndRotation({0, 2.5f, -10}, euler(8, 0, 0));
  place("Cube", MeshFactory::cube(2.0f), {0.95f, 0.45f, 0.25f, 1}, {0, 1, 0}, euler(0, 35, 0));

  // A burst of sparks at the left, held still so that both frames show the same particles.
  const Vector3 sparksAt{-2.7f, 2.2f, 0};
  const Color spark{1.0f, 0.85f, 0.1f, 1};
  GameObject* sparks = world->create("Sparks");
  sparks->transform().setPosition(sparksAt);
  ParticleSystem& burst = sparks->addComponent<ParticleSystem>();
  burst.setPlayOnAwake(false);
  burst.setLooping(false);
  // A fixed seed gives the same directions in each run, which the pixel count near the burst
  // relies on.
  burst.setRandomSeed(7);
  burst.setStartLifetime(MinMaxFloat(10.0f));
  burst.setStartSpeed(MinMaxFloat(1.0f));
  burst.setStartSize(MinMaxFloat(0.25f));
  burst.setStartColor(MinMaxColor(spark));
  burst.setGravityModifier(0);
  burst.setShape(ParticleShape::Sphere);
  burst.setRadius(0.1f);
  burst.setColorOverLifetime({});
  burst.emit(40);
  // At speed 1 without gravity, 0.3 seconds carry a particle 0.3 units from a sphere of radius
  // 0.1, so the burst stays within about 0.4 units of its centre. The lifetime of 10 keeps the
  // particles alive. Pausing must come after this step, or the burst would go on moving between
  // the two frames.
  burst.simulate(0.3f);
  burst.pause();

  // [SECTION] The interface.
  Canvas& canvas = test::makeCanvas("HUD");
  Transform& root = canvas.transform();
  const Color track{0.15f, 0.17f, 0.25f, 1}, fill{0.30f, 0.85f, 0.40f, 1};
  // A progress bar along the top: a dark rounded track with a half green fill over it.
  RectTransform& barRect =
      test::makeElement("Bar", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -160}, {800, 70});
  Image& barBack = barRect.gameObject().addComponent<Image>();
  barBack.setShape(ImageShape::RoundedRectangle);
  // Half the bar's height of 70, which makes its ends full half circles.
  barBack.setCornerRadius(35);
  barBack.setColor(track);
  // Stretched over the bar and 16 units smaller both ways, the fill is 784 × 54 and leaves 8 units
  // of track on each side. Its corner radius of 27 is the bar's 35 less those 8, so the two
  // outlines stay parallel.
  RectTransform& fillRect = test::makeElement("Fill", barRect.transform(), {0, 0}, {1, 1},
                                              {.5f, .5f}, {0, 0}, {-16, -16});
  Image& barFill = fillRect.gameObject().addComponent<Image>();
  barFill.setShape(ImageShape::RoundedRectangle);
  barFill.setCornerRadius(27);
  barFill.setColor(fill);
  barFill.setType(ImageType::Filled);
  barFill.setFillAmount(0.5f);
  // Anchored to the bar's lower edge with the pivot at its own top, the label hangs 20 units below
  // the bar. Its box therefore holds no track pixels, which matters because the outline has the
  // track's colour and is counted later.
  Text& level = test::makeElement("Level", barRect.transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 1},
                                  {0, -20}, {800, 80})
                    .gameObject()
                    .addComponent<Text>();
  level.setText("LEVEL 12");
  level.setFontSize(56);
  level.setColor(Colors::white);
  level.setOutline(true);
  level.setOutlineColor(track);
  level.setOutlineWidth(5);

  // A half-filled image beside the scene: the left half shows the image, the right half the scene.
  Image& half = test::makeImage("Half", root, {0, 120}, {600, 160});
  half.setColor({0.85f, 0.20f, 0.55f, 1});
  half.setType(ImageType::Filled);
  half.setFillAmount(0.5f);
  // A radial meter filled a quarter, clockwise from the top, in the upper-right corner.
  Image& dial = test::makeElement("Dial", root, {1, 1}, {1, 1}, {1, 1}, {-40, -320}, {180, 180})
                    .gameObject()
                    .addComponent<Image>();
  dial.setShape(ImageShape::Circle);
  dial.setColor({0, 0, 0, 0.35f});
  // Stretched over the dial with no inset, so the parts of the meter that are not filled reveal
  // the dial behind them.
  Image& meter =
      test::makeElement("Meter", dial.transform(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
          .gameObject()
          .addComponent<Image>();
  meter.setShape(ImageShape::Circle);
  meter.setColor({1.0f, 0.80f, 0.10f, 1});
  meter.setType(ImageType::Filled);
  meter.setFillMethod(FillMethod::Radial360);
  meter.setFillAmount(0.25f);

  // A button at the bottom with its label.
  RectTransform& buttonRect =
      test::makeElement("Play", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220}, {560, 160});
  Image& buttonImage = buttonRect.gameObject().addComponent<Image>();
  buttonImage.setShape(ImageShape::RoundedRectangle);
  buttonImage.setCornerRadius(60);
  buttonImage.setColor({0.20f, 0.60f, 1.0f, 1});
  buttonRect.gameObject().addComponent<Button>();
  Text& label =
      test::makeElement("Label", buttonRect.transform(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
          .gameObject()
          .addComponent<Text>();
  label.setText("TAP TO PLAY");
  label.setFontSize(64);
  label.setColor(Colors::white);
  label.setShadow(true);
  label.setShadowOffset({4, -4});

  // A line of text in a box in the lower middle, with Latin-1 letters.
  RectTransform& lineRect =
      test::makeElement("Line", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {.5f, .5f}, {0, -280}, {900, 90});
  Text& line = lineRect.gameObject().addComponent<Text>();
  line.setText("Très bien! +250 Ü");
  line.setFontSize(64);
  const Color ink{0.10f, 0.10f, 0.30f, 1};
  line.setColor(ink);

  // A label in the world over the cube, turned to the camera.
  GameObject* labelObject = world->create("World label");
  labelObject->transform().setPosition({0, 2.7f, 0});
  labelObject->transform().setLocalScale({0.01f, 0.01f, 0.01f});
  Canvas& worldCanvas = labelObject->addComponent<Canvas>();
  worldCanvas.setRenderMode(CanvasRenderMode::WorldSpace);
  // Canvas units are scaled by the object's 0.01, so 300 × 80 becomes 3 × 0.8 units in the world.
  worldCanvas.setWorldSize({300, 80});
  worldCanvas.setFaceCamera(true);
  Text& x3 =
      test::makeElement("x3", labelObject->transform(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})
          .gameObject()
          .addComponent<Text>();
  x3.setText("x3");
  x3.setFontSize(60);
  x3.setColor(Colors::white);
  x3.setOutline(true);
  x3.setOutlineWidth(6);

  // [SECTION] The scene alone, then with the interface.
  canvas.gameObject().setActive(false);
  // The label is an object of its own outside the HUD, so turning the HUD off does not hide it.
  labelObject->setActive(false);
  // Nothing in the scene may change between this frame and the next, since later checks compare
  // pixels of the two for exact equality.
  PixelImage scene = frame();
  canvas.gameObject().setActive(true);
  labelObject->setActive(true);
  PixelImage img = frame();
  std::string error;
  // The picture is written only when a path is given; the checks below run either way.
  if (auto picture = test::docsPicturePath("ui_screenshot.png")) {
    ASSERT_TRUE(renderer->saveScreenshot(*picture, error)) << error;
  }
  // The statistics describe the latest frame, so they are read before anything else is rendered.
  EXPECT_GE(ui->lastFrameStats().canvases, 2);
  EXPECT_LE(ui->lastFrameStats().drawCalls, 2) << "one batch a canvas (the world label's too)";

  {
    SCOPED_TRACE("the half-filled image: image colour on the left, the scene on the right");
    Rect r = half.rectTransform()->screenRect();
    // The fill ends at 0.5 of the width. With 600 units, the samples at 0.45 and 0.55 lie 30 units
    // to either side of that edge, clear of its smoothing.
    for (float fx : {0.05f, 0.25f, 0.45f}) {
      Vector2 p = r.pointAt({fx, 0.5f});
      EXPECT_TRUE(near(pixel(img, p), half.color())) << fx << ": " << pixel(img, p);
    }
    for (float fx : {0.55f, 0.75f, 0.95f}) {
      Vector2 p = r.pointAt({fx, 0.5f});
      // Exact equality, because the part that is cut away must not be blended over the scene at
      // all.
      EXPECT_EQ(pixel(img, p), pixel(scene, p)) << fx;
    }
  }
  {
    SCOPED_TRACE("the bar's fill ends at its middle, over the dark track");
    Rect r = barFill.rectTransform()->screenRect();
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.25f, 0.5f})), fill));
    // On a fill 784 units wide, 0.47 and 0.53 are about 23.5 units from the middle, near enough to
    // catch a fill that stops at the wrong place.
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.47f, 0.5f})), fill));
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.53f, 0.5f})), track));
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.90f, 0.5f})), track));
    // Rounded corners: the bar's very corner shows the scene.
    Rect b = barBack.rectTransform()->screenRect();
    // This point is 4 units in and 1.4 units up from the corner. The rounding circle is centred 35
    // units in and up, about 45.7 units away, which is more than its radius of 35, so the point is
    // outside the shape.
    EXPECT_EQ(pixel(img, b.pointAt({0.005f, 0.02f})), pixel(scene, b.pointAt({0.005f, 0.02f})));
  }
  {
    SCOPED_TRACE("the radial meter: the upper-right quarter only");
    Rect r = meter.rectTransform()->screenRect();
    // The point is 0.2 right of and 0.2 above the centre, about 0.28 away, so it is inside the
    // circle's radius of 0.5 and in the first quarter clockwise from the top.
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.7f, 0.7f})), meter.color()));
    for (Vector2 n : {Vector2(0.3f, 0.7f), Vector2(0.7f, 0.3f), Vector2(0.3f, 0.3f)}) {
      // The translucent dial shows there, darkening the scene.
      Rgb got = pixel(img, r.pointAt(n)), behind = pixel(scene, r.pointAt(n));
      EXPECT_FALSE(near(got, meter.color(), 40)) << n.x << ", " << n.y;
      // Black at an alpha of 0.35 lowers the blue behind it, which tells a dial that is drawn from
      // one that is missing.
      EXPECT_LT(got.b, behind.b) << n.x << ", " << n.y;
    }
    // Outside the circle, at the square's corner, the scene alone.
    EXPECT_EQ(pixel(img, r.pointAt({0.03f, 0.03f})), pixel(scene, r.pointAt({0.03f, 0.03f})));
  }
  {
    SCOPED_TRACE("text: some pixels of the box in the ink, none outside the text's bounds");
    Rect box = lineRect.screenRect();
    int inked = 0, changedOutside = 0;
    Rect bounds = line.layout().bounds;
    // The layout's bounds are in canvas units from the box's lower-left corner. At a scale of 0.5,
    // for example, a bound 100 units in lies 50 pixels from the box's left edge.
    Rect textPx = Rect::minMax(lineRect.screenRect().min() + bounds.min() * canvas.scaleFactor(),
                               lineRect.screenRect().min() + bounds.max() * canvas.scaleFactor());
    for (int y = int(box.yMin()) - 20; y < int(box.yMax()) + 20; ++y) {
      // The scan covers the full width of the picture, so no other element may be placed in these
      // rows, or its pixels would count as changes outside the text.
      for (int x = 0; x < img.width; ++x) {
        // Half a pixel is added to sample at the pixel's centre rather than on the border between
        // two pixels.
        Vector2 p(x + 0.5f, y + 0.5f);
        if (near(pixel(img, p), ink, 6)) ++inked;
        // Six pixels of margin allow for the soft edges of letters around the computed bounds.
        bool inside = p.x >= textPx.xMin() - 6 && p.x <= textPx.xMax() + 6 &&
                      p.y >= textPx.yMin() - 6 && p.y <= textPx.yMax() + 6;
        if (!inside && !(pixel(img, p) == pixel(scene, p))) ++changedOutside;
      }
    }
    EXPECT_GT(inked, 300);
    EXPECT_EQ(changedOutside, 0);
  }
  {
    SCOPED_TRACE("the outlined level label: white letters ringed in the track's colour");
    Rect r = level.rectTransform()->screenRect();
    int white = 0, ringed = 0;
    for (int y = int(r.yMin()); y < int(r.yMax()); ++y) {
      for (int x = int(r.xMin()); x < int(r.xMax()); ++x) {
        Rgb got = pixel(img, {x + 0.5f, y + 0.5f});
        white += near(got, Colors::white, 8);
        // The second condition leaves out pixels where the scene already had the track's colour,
        // so the count rests on what the outline added.
        ringed += near(got, track, 8) && !near(pixel(scene, {x + 0.5f, y + 0.5f}), track, 8);
      }
    }
    EXPECT_GT(white, 200);
    EXPECT_GT(ringed, 200);
  }
  {
    SCOPED_TRACE("the button: its colour around the label, white letters in the middle");
    Rect r = buttonRect.screenRect();
    // At mid-height the left edge is straight: the corners take 60 units from the top and bottom
    // of 160, leaving 40 between them. The sample is about 22 units inside that edge.
    EXPECT_TRUE(near(pixel(img, r.pointAt({0.04f, 0.5f})), buttonImage.color()));
    int white = 0;
    // A single row of pixels through the middle, where it crosses the strokes of the letters.
    for (int x = int(r.xMin()); x < int(r.xMax()); ++x)
      if (near(pixel(img, {x + 0.5f, r.center().y}), Colors::white, 8)) ++white;
    EXPECT_GT(white, 20);
  }
  {
    SCOPED_TRACE("the particle burst shows its colour where the particles are, under the UI");
    Vector2 at;
    ASSERT_TRUE(worldToScreenPoint(cam, sparksAt, at));
    int lit = 0;
    for (int dy = -30; dy <= 30; ++dy) {
      for (int dx = -30; dx <= 30; ++dx) {
        Vector2 p = at + Vector2(dx, dy);
        // The burst is near the left edge of the view, so the search window may reach past column
        // 0.
        if (p.x < 0) continue;
        if (near(pixel(img, p), spark, 60)) ++lit;
      }
    }
    EXPECT_GT(lit, 30);
  }
  {
    SCOPED_TRACE("the world label sits over the cube's top, where the camera projects it");
    Vector2 at;
    ASSERT_TRUE(worldToScreenPoint(cam, {0, 2.7f, 0}, at));
    int changed = 0;
    for (int dy = -10; dy <= 10; ++dy) {
      // The window holds 61 × 21 = 1281 samples, of which more than 60 must differ from the plain
      // scene.
      for (int dx = -30; dx <= 30; ++dx)
        changed += !(pixel(img, at + Vector2(dx, dy)) == pixel(scene, at + Vector2(dx, dy)));
    }
    EXPECT_GT(changed, 60);
  }
}

// An element placed over a world point through worldToAnchoredPosition sits on the point's
// screen position under any parent.
TEST_F(GlUi, WorldPointsConvertToAnchoredPositions) {
  GameObject* camObject = world->create("Main Camera");
  camObject->transform().setPositionAndRotation({1, 3, -7}, euler(15, -10, 0));
  Camera& cam = camObject->addComponent<Camera>();
  Canvas& canvas = test::makeCanvas();
  RectTransform& panel = test::makeElement("Panel", canvas.transform(), {0, 0}, {1, 1},
                                           {0.3f, 0.6f}, {40, -20}, {-100, -100});
  panel.setLocalRotationDegrees(12);
  // Anchored to the panel's upper-left corner while the panel itself is turned and has an
  // off-centre pivot, so a conversion that left out the anchor, the pivot or the rotation would
  // miss the point.
  RectTransform& score = test::makeElement("Score", panel.transform(), {0, 1}, {0, 1}, {0.5f, 0.5f},
                                           {0, 0}, {100, 50});
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(2, 1, 5), Vector3(-1, 0.5f, 2)}) {
    // From the second point on, the element starts where the previous one left it, so the result
    // must not depend on its current position.
    score.setAnchoredPosition(worldToAnchoredPosition(cam, score, p));
    Vector3 expected = cam.worldToScreenPoint(p);
    EXPECT_NEAR(score.screenPosition().x, expected.x, 0.05f);
    EXPECT_NEAR(score.screenPosition().y, expected.y, 0.05f);
  }
  Vector2 behind;
  // The camera stands at z = -7 and looks towards greater z, so a point at z = -20 is behind it.
  // The conversion must report failure there instead of giving a mirrored position.
  EXPECT_FALSE(worldToScreenPoint(cam, {1, 3, -20}, behind));
}

}  // namespace
