// SPDX-License-Identifier: MIT
// The advert overlay drawn by OpenGL off screen over a plain scene: the scrim darkens
// everything around the card, the banner strip runs along the bottom, and the close button
// of an interstitial appears only after its wait. `make docs` saves the
// frame as docs/menus_advert.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/render_module.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_module.hpp"
#include "game/ui/advert_overlay.hpp"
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

class GlAdvertOverlay : public test::GlWorldTest {
 protected:
  void SetUp() override {
    GlWorldTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    world->engine().addModule<UIModule>();
    solidCamera(kSky, "Main Camera").gameObject().setTag("MainCamera");
  }
  void TearDown() override {
    overlay.reset();
    GlWorldTest::TearDown();
  }
  PixelImage frame() {
    world->tick();
    overlay->update();
    PixelImage img;
    std::string error;
    EXPECT_TRUE(renderer->readFrame(img, error)) << error;
    return img;
  }

  static constexpr Color kSky{0.6f, 0.8f, 1.0f, 1};
  std::unique_ptr<game::AdvertOverlay> overlay = std::make_unique<game::AdvertOverlay>();
};

TEST_F(GlAdvertOverlay, ScrimCardBannerAndTheLateCloseButton) {
  if (!Font::defaultFont())
    GTEST_FAIL() << "DejaVu Sans Bold is missing: install fonts-dejavu-core";
  PixelImage clear = frame();
  Rgb sky = pixel(clear, 20, 480);
  EXPECT_GT(sky.b, 240);

  overlay->showBanner(true);
  overlay->showInterstitial("LevelEnded", 1.0, [] {});
  PixelImage early = frame();
  // Around the card the scene shows darkened through the scrim.
  Rgb dim = pixel(early, 10, 480);
  EXPECT_LT(dim.b, sky.b / 2);
  // The card, beside its artwork, is white.
  Rgb card = pixel(early, 60, 510);
  EXPECT_GT(card.r, 240);
  EXPECT_GT(card.g, 240);
  // The banner: a dark strip over the bottom 75 pixels (150 canvas units).
  Rgb banner = pixel(early, 270, 20);
  EXPECT_LT(banner.r, 60);
  // The close button's place is still card white.
  Rgb closeEarly = pixel(early, 200, 285);
  EXPECT_GT(closeEarly.r, 240);

  for (int i = 0; i < 60; ++i) frame();
  PixelImage late = frame();
  ASSERT_TRUE(overlay->closeAvailable());
  Rgb closeLate = pixel(late, 200, 285);
  EXPECT_LT(closeLate.r, 100);  // the dark button
  if (auto picture = engine::test::docsPicturePath("menus_advert.png")) {
    std::string error;
    EXPECT_TRUE(renderer->saveScreenshot(*picture, error)) << error;
  }
}

}  // namespace
