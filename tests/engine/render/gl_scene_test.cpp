// SPDX-License-Identifier: MIT
// The OpenGL renderer drawing a real scene off screen (no display needed): a lit hoop, a
// cube, fog over a long ground and a gradient sky, checked pixel by pixel at places the
// camera maths predicts, and saved as docs/render_scene.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sky.hpp"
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

// A lit surface shows its colour times one light level in [low, high] for every channel.
::testing::AssertionResult litShadeOf(const Rgb& got, const Color& base, float low, float high) {
  // The light level is read off red, so base.r must not be zero and red must stay below full
  // brightness. For the hoop colour (1, 0.30, 0.35), a red of 204 gives k = 0.8, and the other
  // channels should then be 61 and 71.
  float k = (got.r / 255.0f) / base.r;
  for (float level : {k}) {
    // The slack of 0.02 is about five of the 255 levels of a full red channel, enough to absorb
    // rounding at either bound.
    if (level < low - 0.02f || level > high + 0.02f) {
      return ::testing::AssertionFailure()
             << "light level " << level << " outside [" << low << ", " << high << "]";
    }
  }
  int g[3] = {got.r, got.g, got.b};
  // Green and blue are predicted from the same k, so a surface of another colour fails even when
  // its red gives a plausible level. The product is capped at 1 because the frame cannot store a
  // brighter channel.
  for (int i = 0; i < 3; ++i) {
    int want = int(std::lround(std::min(base[i] * k, 1.0f) * 255));
    if (std::abs(want - g[i]) > 4) {
      return ::testing::AssertionFailure() << "channel " << i << " is " << g[i]
                                           << ", the colour at level " << k << " has " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

class GlScene : public test::GlWorldTest {};

// Builds the scene, draws it, then projects known world points through the camera and checks the
// pixels found there. A fault in projection, mirroring, lighting, fog or sky therefore shows up
// under its own trace.
TEST_F(GlScene, LitHoopCubeFogAndSkyLandWhereTheCameraPutsThem) {
  // The projected pixel positions depend on the shape of the screen, so the test stops here if it
  // starts at another size.
  ASSERT_EQ(Screen::width(), 540);
  ASSERT_EQ(Screen::height(), 960);

  const Color skyTop{0.20f, 0.45f, 0.95f, 1}, horizon{1.0f, 0.85f, 0.75f, 1},
      ground{0.35f, 0.25f, 0.45f, 1};
  auto sky = std::make_shared<Material>("Sky", MaterialType::Sky);
  sky->setColor(Material::kSkyColor, skyTop);
  sky->setColor(Material::kHorizonColor, horizon);
  sky->setColor(Material::kGroundColor, ground);
  sky->setFloat(Material::kExponent, 0.6f);
  RenderSettings::setSkybox(sky);
  const Color fog{0.95f, 0.78f, 0.80f, 1};
  RenderSettings::setFog(true);
  RenderSettings::setFogColor(fog);
  // Hoop and cube stand some 8 units from the camera and the near ground sample about 13, short of
  // 20, so their colours can be tested without fog. The far sample is some 258 away, well past 60.
  RenderSettings::setFogStartDistance(20);
  RenderSettings::setFogEndDistance(60);
  // These two give the bounds passed to litShadeOf: 0.45 for a surface facing away from the sun,
  // 0.45 + 0.75 = 1.2 for one facing it head on.
  const float ambient = 0.45f, sunIntensity = 0.75f;
  RenderSettings::setAmbientLight({ambient, ambient, ambient, 1});

  GameObject* sun = world->create("Sun");
  sun->transform().setRotation(euler(50, -30, 0));
  auto& light = sun->addComponent<Light>();
  light.setColor(Colors::white);
  light.setIntensity(sunIntensity);

  GameObject* camObject = world->create("Main Camera");
  camObject->setTag("MainCamera");
  camObject->transform().setPositionAndRotation({0, 3, -8}, euler(10, 0, 0));
  Camera& cam = camObject->addComponent<Camera>();
  cam.setFieldOfView(60);
  cam.setBackgroundColor(fog);

  const Color groundColor{0.40f, 0.80f, 0.45f, 1};
  auto& floor = place("Ground", MeshFactory::plane(10, 20), groundColor, {0, 0, 150});
  // The stretch keeps ground under the far sample at z 250, where the fog must hide its green
  // completely.
  floor.transform().setLocalScale({40, 1, 40});
  // The hoop stands up facing the camera, on the left; the cube on the right.
  const float major = 0.9f, minor = 0.22f;
  const Vector3 hoopAt{-1.6f, 2.0f, 0.0f};
  const Color hoopColor{1.0f, 0.30f, 0.35f, 1};
  place("Hoop", MeshFactory::torus(major, minor, 48, 16), hoopColor, hoopAt, euler(90, 0, 0));
  const Color cubeColor{0.25f, 0.55f, 1.0f, 1};
  const Vector3 cubeAt{1.6f, 1.2f, 0.5f};
  place("Cube", MeshFactory::cube(1.4f), cubeColor, cubeAt, euler(0, 30, 0));

  world->tick(2);
  PixelImage img;
  std::string error;
  ASSERT_TRUE(renderer->readFrame(img, error)) << error;
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // A picture is written only when docsPicturePath gives a path; otherwise the pixel checks run on
  // their own.
  if (auto picture = test::docsPicturePath("render_scene.png")) {
    ASSERT_TRUE(renderer->saveScreenshot(*picture, error)) << error;
  }

  // Turns a world point into pixel indices by dropping the fraction. Rows count from the bottom,
  // which is why the top of the sky is read at height - 1 further down.
  auto at = [&](const Vector3& world) {
    Vector3 s = cam.worldToScreenPoint(world);
    return std::pair{int(s.x), int(s.y)};
  };

  {
    SCOPED_TRACE("the hoop's rim, the tube's nearest point on its left side");
    // Goes out to the ring's centre line on the left, then forward by the tube's radius towards
    // the camera, which lands on (-2.5, 2, -0.22).
    auto [x, y] = at(hoopAt + Vector3(-major, 0, -minor));
    EXPECT_LT(x, img.width / 2) << "the hoop is on the left: the image must not be mirrored";
    EXPECT_TRUE(litShadeOf(pixel(img, x, y), hoopColor, ambient, ambient + sunIntensity));
    // Through the hole of the hoop one sees what lies behind it, not the hoop.
    auto [hx, hy] = at(hoopAt);
    // The line of sight through the hoop's centre drops 1 unit in 8 and meets the ground at z 16.
    // Green outweighs red there, which no light level of the hoop's colour can produce.
    Rgb hole = pixel(img, hx, hy);
    EXPECT_FALSE(litShadeOf(hole, hoopColor, ambient, ambient + sunIntensity));
  }
  {
    SCOPED_TRACE("the cube's front, on the right");
    // The point is 0.5 in front of the centre, inside a cube whose faces are 0.7 away, so its
    // pixel is covered by the cube however the turn of 30 degrees places the faces.
    auto [x, y] = at(cubeAt + Vector3(0, 0, -0.5f));
    EXPECT_GT(x, img.width / 2);
    EXPECT_TRUE(litShadeOf(pixel(img, x, y), cubeColor, ambient, ambient + sunIntensity));
  }
  {
    SCOPED_TRACE("far ground, past the fog's end: all fog");
    auto [x, y] = at({0, 0, 250});
    EXPECT_TRUE(near(pixel(img, x, y), fog, 2));
    auto [nx, ny] = at({0, 0, 5});
    EXPECT_TRUE(litShadeOf(pixel(img, nx, ny), groundColor, ambient, ambient + sunIntensity))
        << "near ground, before the fog starts";
  }
  {
    SCOPED_TRACE("sky: top of the screen and just above the horizon");
    // The expected sky comes from skyColors and skyColor on the processor, so this block holds the
    // drawn gradient to the same formula.
    const SkyColors colors = skyColors(*sky);
    const int cx = img.width / 2;
    const int top = img.height - 1;
    // The half pixel aims the ray through the pixel's centre. The top row looks about 20 degrees
    // above the horizon: half of the 60 degree view, less the camera's tilt of 10.
    Ray up = cam.screenPointToRay({cx + 0.5f, top + 0.5f, 0});
    Color wantTop = skyColor(colors, up.direction);
    EXPECT_TRUE(near(pixel(img, cx, top), wantTop, 3));
    auto [hx, hy] = at({0, 0, 300});
    // Ground 300 units out appears a little below the true horizon, so 40 rows more reach roughly
    // 2 degrees above it. The assertion on the ray's y confirms that this is sky before the
    // colours are compared.
    int above = hy + 40;
    Ray low = cam.screenPointToRay({cx + 0.5f, above + 0.5f, 0});
    ASSERT_GT(low.direction.y, 0.0f);
    // Fog rises into the sky only just above the horizon, so this is part fog.
    Color wantLow = skyColor(colors, low.direction, fog);
    EXPECT_TRUE(near(pixel(img, cx, above), wantLow, 3));
    // The two ends of the gradient differ: blue over the top, warm near the horizon.
    EXPECT_GT(pixel(img, cx, top).b - pixel(img, cx, top).r, 60);
    EXPECT_GT(pixel(img, cx, above).r, pixel(img, cx, above).b);
  }
}

// One scene is changed step by step, and each step relies on the state left by the last. A tick
// must come between a change and readFrame, since the tick draws the frame that is read.
TEST_F(GlScene, ChangesToMeshesAndSharedMaterialsShowOnTheNextFrame) {
  Camera& cam = solidCamera();
  auto& quad = place("Quad", MeshFactory::quad(2.0f), {1, 0, 0, 1}, {0, 0, 3});
  quad.sharedMaterial()->setLit(false);
  auto& other = place("Other", MeshFactory::quad(0.5f), {1, 0, 0, 1}, {1.2f, 0, 3});
  // Both renderers now hold the same material object, so the unlit setting above and the colour
  // and double-sided changes below reach both quads.
  other.setSharedMaterial(quad.sharedMaterial());

  PixelImage img;
  std::string error;
  world->tick();
  ASSERT_TRUE(renderer->readFrame(img, error)) << error;
  const int cx = img.width / 2, cy = img.height / 2;
  EXPECT_TRUE(near(pixel(img, cx, cy), {1, 0, 0, 1}, 1));

  // One change of the shared material: both quads show it.
  quad.sharedMaterial()->setColor({0, 1, 0, 1});
  world->tick();
  ASSERT_TRUE(renderer->readFrame(img, error));
  EXPECT_TRUE(near(pixel(img, cx, cy), {0, 1, 0, 1}, 1));
  auto s = cam.worldToScreenPoint({1.2f, 0, 3});
  EXPECT_TRUE(near(pixel(img, int(s.x), int(s.y)), {0, 1, 0, 1}, 1));

  // The mesh is edited in place: a quad moved off to the left is uploaded again.
  auto mesh = quad.getComponent<MeshFilter>()->sharedMesh();
  std::vector<Vector3> moved = mesh->vertices();
  // The large quad spans x -1 to 1 and now lies between -11 and -9. The small one covers 0.95 to
  // 1.45, so the middle of the screen is left to the background.
  for (Vector3& v : moved) v.x -= 10;
  mesh->setVertices(moved);
  world->tick();
  ASSERT_TRUE(renderer->readFrame(img, error));
  EXPECT_TRUE(near(pixel(img, cx, cy), Colors::black, 1));

  // Seen from behind, a one-sided quad is not drawn; a double-sided one is.
  cam.transform().setPositionAndRotation({1.2f, 0, 6}, euler(0, 180, 0));
  world->tick();
  ASSERT_TRUE(renderer->readFrame(img, error));
  EXPECT_TRUE(near(pixel(img, cx, cy), Colors::black, 1));
  other.sharedMaterial()->setDoubleSided(true);
  world->tick();
  ASSERT_TRUE(renderer->readFrame(img, error));
  EXPECT_TRUE(near(pixel(img, cx, cy), {0, 1, 0, 1}, 1));
}

// Views share the shader programs they draw with: the second view of a frame must not draw
// through the first one's camera.
TEST_F(GlScene, EachViewOfAFrameDrawsThroughItsOwnCamera) {
  // The rectangle holds x, y, width and height as shares of the screen, so (0.5, 0, 0.5, 1) is the
  // right half.
  auto camera = [&](const char* name, const Vector4& rect, const Vector3& at, float depth) {
    Camera& c = solidCamera(Colors::black, name);
    c.setRect(rect);
    c.setDepth(depth);
    c.transform().setPosition(at);
    return &c;
  };
  camera("Left", {0, 0, 0.5f, 1}, {0, 0, 0}, 0);
  // The cameras stand 20 units apart, each facing its own quad. If this view used the left
  // camera's matrices, its half would show red instead of green.
  camera("Right", {0.5f, 0, 0.5f, 1}, {20, 0, 0}, 1);
  // The same unlit material on both, so both views use one shader variant.
  auto& red = place("Red", MeshFactory::quad(1.0f), {1, 0, 0, 1}, {0, 0, 3});
  red.sharedMaterial()->setLit(false);
  auto& green = place("Green", MeshFactory::quad(1.0f), {0, 1, 0, 1}, {20, 0, 3});
  green.sharedMaterial()->setLit(false);

  // The second frame starts after the right view was the last to draw, so a camera left over from
  // the frame before would spoil the left half.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "first frame" : "second frame");
    PixelImage img = frame();
    // A quarter and three quarters of the width are the middles of the two halves, where each
    // camera sees its quad.
    EXPECT_TRUE(near(pixel(img, img.width / 4, img.height / 2), {1, 0, 0, 1}, 1));
    EXPECT_TRUE(near(pixel(img, img.width * 3 / 4, img.height / 2), {0, 1, 0, 1}, 1));
  }
}

TEST_F(GlScene, TheFrameFollowsTheScreenSizeAndScreenshotsReportBadPaths) {
  solidCamera({0, 0, 1, 1});
  // The size changes after the renderer exists, so the next tick has to draw at the new size
  // rather than the one it began with.
  Screen::setSize(320, 200);
  world->tick();
  PixelImage img;
  std::string error;
  ASSERT_TRUE(renderer->readFrame(img, error)) << error;
  EXPECT_EQ(img.width, 320);
  EXPECT_EQ(img.height, 200);
  // Nothing but the clear colour is in view, so the match has to be exact.
  EXPECT_TRUE(near(pixel(img, 10, 10), {0, 0, 1, 1}, 0));
  // The directory does not exist, so saving has to fail and name the path in its message.
  EXPECT_FALSE(renderer->saveScreenshot("/nonexistent-dir/shot.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST_F(GlScene, TransparencyBlendsOverOpaqueAndTexturesKeepTheirOrientation) {
  Camera& cam = solidCamera();
  // The glass is nearer and listed first; it must still be drawn after the wall behind it.
  auto& glass = place("Glass", MeshFactory::quad(1.0f), {1, 1, 1, 0.5f}, {0, 0, 3});
  glass.sharedMaterial()->setTransparent(true);
  glass.sharedMaterial()->setLit(false);
  auto& wall = place("Wall", MeshFactory::quad(4.0f), {1, 0, 0, 1}, {0, 0, 5});
  wall.sharedMaterial()->setLit(false);

  // A 2 × 2 picture, rows from the top: red green / blue white.
  std::string error;
  auto picture = Texture::fromRgba8(
      2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, error);
  ASSERT_NE(picture, nullptr) << error;
  // Without blending between texels each quarter of the board is one flat colour, so a sample that
  // lands a pixel off the quarter's centre still reads the pure texel.
  picture->setFilter(TextureFilter::Nearest);
  auto& board = place("Board", MeshFactory::quad(1.0f), Colors::white, {0, 2.2f, 5});
  board.sharedMaterial()->setLit(false);
  board.sharedMaterial()->setTexture(picture);

  world->tick();
  PixelImage img;
  ASSERT_TRUE(renderer->readFrame(img, error)) << error;
  auto at = [&](const Vector3& p) {
    Vector3 s = cam.worldToScreenPoint(p);
    return pixel(img, int(s.x), int(s.y));
  };
  // Half of white plus half of red gives (1, 0.5, 0.5). Were the glass drawn first, the wall could
  // not show through it.
  EXPECT_TRUE(near(at({0, 0, 3}), {1, 0.5f, 0.5f, 1}, 2)) << "half white over red";
  EXPECT_TRUE(near(at({1.5f, 0, 5}), {1, 0, 0, 1}, 1)) << "wall beside the glass";
  EXPECT_TRUE(near(at({-0.25f, 2.45f, 5}), {1, 0, 0, 1}, 1)) << "top left";
  EXPECT_TRUE(near(at({0.25f, 2.45f, 5}), {0, 1, 0, 1}, 1)) << "top right";
  EXPECT_TRUE(near(at({-0.25f, 1.95f, 5}), {0, 0, 1, 1}, 1)) << "bottom left";
  EXPECT_TRUE(near(at({0.25f, 1.95f, 5}), {1, 1, 1, 1}, 1)) << "bottom right";
}

// Three quads share a base colour and differ in one material setting each, so any difference
// between them comes from that setting.
TEST_F(GlScene, UnlitEmissiveAndLitSurfacesTakeTheLightTheyShould) {
  Camera& cam = world->create("Camera")->addComponent<Camera>();
  cam.setClearFlags(CameraClearFlags::SolidColor);
  RenderSettings::setAmbientLight({0.2f, 0.2f, 0.2f, 1});
  // The light shines along +Z, straight at the quads' fronts.
  auto& sun = world->create("Sun")->addComponent<Light>();
  sun.setColor(Colors::white);
  sun.setIntensity(0.5f);
  const Color base{0.8f, 0.4f, 0.2f, 1};
  place("Lit", MeshFactory::quad(1.0f), base, {-1, 0, 4});
  auto& unlit = place("Unlit", MeshFactory::quad(1.0f), base, {0, 0, 4});
  unlit.sharedMaterial()->setLit(false);
  auto& glow = place("Glow", MeshFactory::quad(1.0f), base, {1, 0, 4});
  glow.sharedMaterial()->setEmission({0.1f, 0.2f, 0.3f, 1});
  world->tick();
  PixelImage img;
  std::string error;
  ASSERT_TRUE(renderer->readFrame(img, error)) << error;
  auto at = [&](const Vector3& p) {
    Vector3 s = cam.worldToScreenPoint(p);
    return pixel(img, int(s.x), int(s.y));
  };
  // Facing the light squarely, the surface takes its full 0.5, so (0.8, 0.4, 0.2) becomes (0.56,
  // 0.28, 0.14). The glowing quad adds its emission to that, giving (0.66, 0.48, 0.44).
  EXPECT_TRUE(near(at({-1, 0, 4}), base * 0.7f, 2)) << "ambient 0.2 + light 0.5 head on";
  EXPECT_TRUE(near(at({0, 0, 4}), base, 1)) << "unlit";
  EXPECT_TRUE(near(at({1, 0, 4}), base * 0.7f + Color(0.1f, 0.2f, 0.3f, 0), 2)) << "emission added";
}

}  // namespace

namespace {

// Uses a real window and SDL's own queue: events are pushed, polled and then looked for in the
// window's state. The steps run in order because the quit request comes last.
TEST(Window, HandsOverEventsAndNoticesCloseAndResize) {
  std::string error;
  auto window = test::openOffscreenWindow(error);
  if (!window) GTEST_SKIP() << "no OpenGL surface can be made here: " << error;
  EXPECT_EQ(Screen::width(), 540);
  EXPECT_EQ(Screen::height(), 960);
  EXPECT_FALSE(window->closeRequested());

  SDL_Event user{};
  user.type = SDL_USEREVENT;
  user.user.code = 42;
  SDL_PushEvent(&user);
  int seen = 0;
  // Each polled event is offered to the callback and also returned in the list, and the test
  // checks both routes. The code 42 tells this event from others, and a count of 1 rules out a
  // second delivery.
  auto events = window->pollEvents([&](const SDL_Event& e) {
    if (e.type == SDL_USEREVENT && e.user.code == 42) ++seen;
  });
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                          [](const SDL_Event& e) { return e.type == SDL_USEREVENT; }));
  EXPECT_FALSE(window->closeRequested());

  SDL_SetWindowSize(window->sdlWindow(), 300, 400);
  // Polling first lets the window system's resize events be handled, then updateScreenSize brings
  // Screen in line with the drawable size.
  window->pollEvents();
  window->updateScreenSize();
  EXPECT_EQ(Screen::width(), window->drawableWidth());
  EXPECT_EQ(window->drawableWidth(), 300);
  EXPECT_EQ(window->drawableHeight(), 400);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->pollEvents();
  EXPECT_TRUE(window->closeRequested());
  window.reset();
  // Screen's size is shared by the whole process, so it is put back for tests that expect 540 by
  // 960.
  Screen::setSize(540, 960);
}

}  // namespace

namespace {

TEST_F(GlScene, EdgeShadeDarkensTowardsTheUEdgesOnly) {
  Camera& cam = solidCamera();
  const Color color{0.8f, 0.6f, 1.0f, 1};
  auto& road = place("Road", MeshFactory::quad(2.0f), color, {0, 0, 3});
  road.sharedMaterial()->setLit(false);
  road.sharedMaterial()->setFloat(Material::kEdgeShade, 0.5f);
  PixelImage img = frame();
  auto at = [&](float x, float y) {
    Vector3 s = cam.worldToScreenPoint({x, y, 3});
    return pixel(img, int(s.x), int(s.y));
  };
  // u runs across x: the middle keeps its colour, the shade grows as |2u - 1|³.
  EXPECT_TRUE(near(at(0, 0), color, 2));
  EXPECT_TRUE(near(at(0, 0.9f), color, 2)) << "v does not matter";
  for (float x : {0.5f, 0.95f}) {
    // The quad is 2 wide and centred, so 2u - 1 equals x itself. At x = 0.5 the factor is 1 - 0.5
    // * 0.125 = 0.9375, and at 0.95 it falls to about 0.57. Testing both signs shows that the
    // shade is symmetric.
    const float k = 1 - 0.5f * std::pow(std::fabs(x), 3.0f);
    EXPECT_TRUE(near(at(x, 0), Color(Vector3(color) * k, 1), 3)) << x;
    EXPECT_TRUE(near(at(-x, 0), Color(Vector3(color) * k, 1), 3)) << -x;
  }
}

}  // namespace

namespace {

TEST_F(GlScene, AGradientAmbientLightsTopsSidesAndUndersidesByTheirFacing) {
  RenderSettings::setAmbientMode(AmbientMode::Gradient);
  const Color sky{0.9f, 0.9f, 1.0f, 1}, side{0.5f, 0.5f, 0.5f, 1}, below{0.2f, 0.15f, 0.1f, 1};
  RenderSettings::setAmbientSkyColor(sky);
  // In gradient mode the plain ambient light serves as the colour for sideways-facing surfaces,
  // between sky and ground.
  RenderSettings::setAmbientLight(side);
  RenderSettings::setAmbientGroundColor(below);
  Camera& cam = solidCamera();
  cam.transform().setPosition({0, 0, -5});
  // White surfaces and no light placed by the test mean that a pixel shows the ambient colour
  // itself.
  const Color white{1, 1, 1, 1};
  // Two cubes tilted 45° about X: the upper one shows its top and front, the lower one its
  // front and bottom, each face half turned to the camera.
  place("Upper", MeshFactory::cube(1.0f), white, {0, 1.2f, 0}, euler(-45, 0, 0));
  place("Lower", MeshFactory::cube(1.0f), white, {0, -1.2f, 0}, euler(45, 0, 0));
  PixelImage img = frame();
  auto at = [&](const Vector3& p) {
    Vector3 s = cam.worldToScreenPoint(p);
    return pixel(img, int(s.x), int(s.y));
  };
  // The sine and cosine of 45 degrees, and so the size of both the y and z parts of each tilted
  // face's normal.
  const float h = std::sqrt(0.5f);
  struct Face {
    const char* name;
    Vector3 point;
    Vector3 normal;
  };
  // The points lie just inside the cubes, and the line of sight to each crosses the named face
  // first. For the upper top, y - z from the cube's centre is 0.30, while the face lies at 0.71.
  const Face faces[] = {
      {"upper cube's top", {0, 1.2f + 0.5f * h, 0.5f * h - 0.3f}, {0, h, -h}},
      {"upper cube's front", {0, 1.2f - 0.5f * h + 0.1f, -0.5f * h}, {0, -h, -h}},
      {"lower cube's front", {0, -1.2f + 0.5f * h - 0.1f, -0.5f * h}, {0, h, -h}},
      {"lower cube's bottom", {0, -1.2f - 0.5f * h, 0.5f * h - 0.3f}, {0, -h, -h}},
  };
  for (const Face& f : faces) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(near(at(f.point), RenderSettings::ambientFor(f.normal), 3));
  }
  // Agreement with ambientFor alone would also hold if both gave one flat colour, so this demands
  // a real difference between up and down.
  EXPECT_GT(at(faces[0].point).g, at(faces[3].point).g + 60) << "up-facing is brighter";
}

}  // namespace
