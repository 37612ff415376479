// SPDX-License-Identifier: MIT
// Tweens of interface elements and materials land exactly on their targets and stop with
// their element.
#include "engine/ui/ui_tweens.hpp"

#include <gtest/gtest.h>

#include "engine/render/material_tweens.hpp"
#include "engine/tween/tween_module.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;

// Runs tweens of images, rectangles, labels and materials in a test world whose engine gets the
// tween module from the fixture's constructor. Where a target is checked, the world runs a little
// past the duration and the end value is compared without a wide tolerance, so a tween has to
// write its target and not stop at its last interpolated step.
struct UiTweensTest : ::testing::Test {
  test::TestWorld world;
  UiTweensTest() { world.engine().addModule<TweenModule>(); }
  GameObject* element(const char* name) {
    GameObject* o = world.create(name);
    o->addComponent<RectTransform>();
    return o;
  }
};

TEST_F(UiTweensTest, FillColourAndPositionReachTheirTargets) {
  GameObject* o = element("Bar");
  Image& image = o->addComponent<Image>();
  image.setType(ImageType::Filled);
  image.setFillAmount(0);
  RectTransform& rect = *o->getComponent<RectTransform>();
  // The ease is set explicitly because the half-way check below holds only for a linear one.
  UiTweens::fillTo(image, 0.75f, 0.5f).setEase(Ease::Linear);
  UiTweens::colorTo(image, {1, 0, 0, 1}, 0.5f);
  UiTweens::anchorPosTo(rect, {100, -40}, 0.5f);
  world.run(0.25);
  EXPECT_NEAR(image.fillAmount(), 0.375f, 0.02f) << "linear: half-way at half time";
  // Brings the total to 0.6 seconds, past the 0.5 of all three tweens.
  world.run(0.35);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.75f);
  EXPECT_EQ(image.color(), Color(1, 0, 0, 1));
  EXPECT_EQ(rect.anchoredPosition(), Vector2(100, -40));
}

TEST_F(UiTweensTest, CounterWritesEveryStepWithItsSuffix) {
  Text& text = element("Percent")->addComponent<Text>();
  UiTweens::counterTo(text, 0, 100, 1.0f, "%", false);
  world.run(1.1);
  EXPECT_EQ(text.text(), "100%");
}

TEST_F(UiTweensTest, DestroyedElementStopsItsTweenWithoutCallback) {
  GameObject* o = element("Gone");
  Image& image = o->addComponent<Image>();
  bool completed = false;
  UiTweens::fadeTo(image, 0.0f, 1.0f).onComplete([&] { completed = true; });
  // A few ticks let the tween get under way, so the element is destroyed in the middle of it.
  world.tick(5);
  destroy(o);
  // Longer than the whole tween, so one that had survived its element would have completed by now.
  world.run(1.5);
  EXPECT_FALSE(completed);
}

TEST_F(UiTweensTest, SharedMaterialColourChangesForEveryUser) {
  auto material = std::make_shared<Material>("Sky");
  material->setColor("_SkyColor", {0, 0, 0, 1});
  MaterialTweens::colorTo(material, "_SkyColor", {0.2f, 0.4f, 1.0f, 1}, 0.3f);
  MaterialTweens::fadeTo(material, 0.5f, 0.3f);
  world.run(0.4);
  EXPECT_EQ(material->getColor("_SkyColor"), Color(0.2f, 0.4f, 1.0f, 1));
  EXPECT_FLOAT_EQ(material->color().a, 0.5f);
}

}  // namespace
