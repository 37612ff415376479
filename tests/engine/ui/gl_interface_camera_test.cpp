// SPDX-License-Identifier: MIT
// A camera over the interface: a 3-D model drawn into its rectangle of the screen between
// the canvases below its interface order and those above it, with nothing of it outside the
// rectangle or in the main camera's view.
#include <gtest/gtest.h>

#include "engine/core/screen.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

using engine::test::near;
using engine::test::pixel;

constexpr int kPreviewLayer = 5;

class GlInterfaceCamera : public test::GlWorldTest {
 protected:
  void SetUp() override {
    GlWorldTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    world->engine().addModule<UIModule>();
    RenderSettings::setFog(false);
    RenderSettings::setAmbientLight({1, 1, 1, 1});

    GameObject* mainObject = world->create("Main Camera");
    mainObject->setTag("MainCamera");
    mainObject->transform().setPosition({0, 0, -10});
    Camera& main = mainObject->addComponent<Camera>();
    main.setClearFlags(CameraClearFlags::SolidColor);
    main.setBackgroundColor(sky);
    main.setCullingMask(~(1u << kPreviewLayer));

    // Far from the main camera's view, on the preview's layer.
    GameObject* cube = world->create("Cube");
    cube->setLayer(kPreviewLayer);
    cube->transform().setPosition({0, -500, 0});
    cube->addComponent<MeshFilter>().setSharedMesh(MeshFactory::cube(1.0f));
    auto material = std::make_shared<Material>("Cube");
    material->setColor(cubeColour);
    material->setLit(false);
    cube->addComponent<MeshRenderer>().setSharedMaterial(material);

    GameObject* previewObject = world->create("Preview Camera");
    previewObject->transform().setPosition({0, -500, -4});
    preview = &previewObject->addComponent<Camera>();
    preview->setClearFlags(CameraClearFlags::Depth);
    preview->setCullingMask(1u << kPreviewLayer);
    preview->setOverInterface(true);
    preview->setInterfaceOrder(10);
    // The upper-right quarter of the screen.
    preview->setRect({0.5f, 0.5f, 0.5f, 0.5f});

    // A menu's full-screen background under it, and a strip of a higher canvas over it.
    Canvas& menu = test::makeCanvas("Menu", 10);
    test::makeImage("Background", menu.transform(), {0, 0}, {4000, 4000}).setColor(menuColour);
    Canvas& top = test::makeCanvas("Advert", 20);
    Image& strip =
        test::makeElement("Strip", top.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, 80})
            .gameObject()
            .addComponent<Image>();
    strip.setColor(stripColour);
  }

  // The middle of the camera's rectangle, and points of the screen around it.
  Vector2 at(float fx, float fy) const {
    return {fx * static_cast<float>(Screen::width()), fy * static_cast<float>(Screen::height())};
  }

  const Color sky{0.2f, 0.4f, 0.9f, 1}, cubeColour{1.0f, 0.5f, 0.0f, 1},
      menuColour{0.3f, 0.1f, 0.6f, 1}, stripColour{0.1f, 0.9f, 0.3f, 1};
  Camera* preview = nullptr;
};

TEST_F(GlInterfaceCamera, DrawsInItsRectangleOverTheLowerCanvasesAndUnderTheHigherOnes) {
  PixelImage img = frame();
  // The cube in the middle of the camera's rectangle, the menu's background around it.
  EXPECT_TRUE(near(pixel(img, at(0.75f, 0.75f)), cubeColour)) << pixel(img, at(0.75f, 0.75f));
  for (Vector2 p : {at(0.52f, 0.52f), at(0.25f, 0.75f), at(0.75f, 0.25f), at(0.25f, 0.25f)}) {
    EXPECT_TRUE(near(pixel(img, p), menuColour)) << p.x << ", " << p.y << ": " << pixel(img, p);
  }
  // The higher canvas's strip along the top covers the camera's picture.
  EXPECT_TRUE(near(pixel(img, at(0.75f, 1.0f) - Vector2(0, 30)), stripColour));
  // The cube keeps its square shape: the camera's aspect is its rectangle's.
  const Vector3 screen = preview->worldToScreenPoint({0, -500, 0});
  EXPECT_NEAR(screen.x, 0.75f * Screen::width(), 1.0f);
  EXPECT_NEAR(screen.y, 0.75f * Screen::height(), 1.0f);
}

TEST_F(GlInterfaceCamera, WithoutAnyCanvasItStillDrawsOverTheScene) {
  for (Canvas* c : Canvas::drawOrder()) c->gameObject().setActive(false);
  PixelImage img = frame();
  EXPECT_TRUE(near(pixel(img, at(0.75f, 0.75f)), cubeColour));
  EXPECT_TRUE(near(pixel(img, at(0.25f, 0.25f)), sky)) << "the main camera's view elsewhere";
  EXPECT_TRUE(near(pixel(img, at(0.55f, 0.55f)), sky)) << "only depth is cleared in the rectangle";
  preview->setEnabled(false);
  img = frame();
  EXPECT_TRUE(near(pixel(img, at(0.75f, 0.75f)), sky));
}

}  // namespace
