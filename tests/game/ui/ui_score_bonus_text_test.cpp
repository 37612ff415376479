// SPDX-License-Identifier: MIT
// The floating texts: their words, where they appear (over a point of the world or the
// templates' own places), how they move, and that each removes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/game/ui/ui_display_support.hpp"

namespace {

using game::test::DisplayTest;

class UIScoreBonusTextTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    showGameMenu();
    bonus = menu->UIScoreBonusText();
  }
  engine::Transform& labels() { return bonus->transform(); }
  engine::GameObject& label(size_t i) { return labels().getChild(i)->gameObject(); }
  engine::RectTransform& rect(size_t i) { return *label(i).getComponent<engine::RectTransform>(); }
  // A camera at the origin looking along +Z, as a level's main camera.
  engine::Camera& addCamera(const engine::Vector3& at = {0, 0, 0}) {
    engine::GameObject* o = world->create("Main Camera");
    o->setTag("MainCamera");
    o->transform().setPosition(at);
    return o->addComponent<engine::Camera>();
  }
  game::UIScoreBonusText* bonus = nullptr;
};

TEST_F(UIScoreBonusTextTest, EachCallShowsItsWords) {
  struct Case {
    const char* what;
    std::function<void(game::UIScoreBonusText&)> call;
    std::vector<std::string> allowed;  // empty: no text at all
  };
  const Case cases[] = {
      {"a hoop picked up", [](auto& b) { b.addHoopScore(); }, {"+1"}},
      {"a score", [](auto& b) { b.addScore(25); }, {"+25"}},
      {"one bonus hoop", [](auto& b) { b.addExtraHoopsScore(1); }, {"+1 bonus hoop"}},
      {"four bonus hoops", [](auto& b) { b.addExtraHoopsScore(4); }, {"+4 bonus hoops"}},
      {"no bonus hoops", [](auto& b) { b.addExtraHoopsScore(0); }, {}},
      {"praise", [](auto& b) { b.addGreatText(); }, {"GREAT!", "WOW!"}},
      {"any words", [](auto& b) { b.addText("NICE!"); }, {"NICE!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call(*bonus);
    if (c.allowed.empty()) {
      EXPECT_EQ(labels().childCount(), 0u);
    } else {
      ASSERT_EQ(labels().childCount(), 1u);
      const std::string& shown = label(0).getComponent<engine::Text>()->text();
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), shown), c.allowed.end()) << shown;
    }
    world->run(1.1);  // every text is gone after its second
    EXPECT_EQ(labels().childCount(), 0u);
  }
}

TEST_F(UIScoreBonusTextTest, AHoopScoreRisesFromTheTemplatesPlaceAndShrinks) {
  bonus->addHoopScore();
  const engine::Vector2 start = rect(0).anchoredPosition();
  EXPECT_EQ(start, engine::Vector2(0, -200)) << "the template's own position";
  world->run(0.5);
  EXPECT_GT(rect(0).anchoredPosition().y, start.y + 20);
  EXPECT_LT(label(0).transform().localScale().x, 1.0f);
  world->tick(28);  // just before the end of its second
  EXPECT_NEAR(rect(0).anchoredPosition().y, start.y + 300, 12);
  EXPECT_NEAR(label(0).transform().localScale().x, 0.75f, 0.02f);
}

TEST_F(UIScoreBonusTextTest, QuickPickupsStayALineApartAndEachFadesOnItsOwn) {
  // Five hoops a tenth of a second apart: each rises only 30 units before the next appears.
  for (int i = 0; i < 5; ++i) {
    bonus->addHoopScore();
    world->run(0.1);
  }
  ASSERT_EQ(labels().childCount(), 5u);
  const float line = std::max(rect(0).size().y, label(0).getComponent<engine::Text>()->fontSize());
  ASSERT_GT(line, 30.0f) << "the fixture only shows the fault when a line is taller than that";
  for (size_t i = 0; i + 1 < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(rect(i).anchoredPosition().y - rect(i + 1).anchoredPosition().y, line - 1e-3f)
        << "older texts stay above newer ones by a line";
  }
  EXPECT_NEAR(rect(4).anchoredPosition().y, -200 + 30, 12) << "the newest rises from its place";
  // The oldest is in its fade, the newest not yet.
  world->run(0.35);
  const engine::Text& oldest = *label(0).getComponent<engine::Text>();
  const engine::Text& newest = *label(4).getComponent<engine::Text>();
  EXPECT_LT(oldest.color().a, 0.5f);
  EXPECT_GT(newest.color().a, 0.99f);
  // The outline and the shadow fade with the letters: a faded score leaves no ring behind.
  ASSERT_TRUE(oldest.outline());
  EXPECT_NEAR(oldest.outlineColor().a, oldest.color().a * newest.outlineColor().a, 1e-4f);
  if (oldest.shadow()) {
    EXPECT_NEAR(oldest.shadowColor().a, oldest.color().a * newest.shadowColor().a, 1e-4f);
  }
  // They go one by one, each after its own second, and none is left behind.
  world->run(0.2);
  EXPECT_EQ(labels().childCount(), 4u);
  world->run(0.45);
  EXPECT_EQ(labels().childCount(), 0u);
}

TEST_F(UIScoreBonusTextTest, AScoreOverTheWorldStartsWhereTheCameraSeesIt) {
  engine::Camera& camera = addCamera();
  const engine::Vector3 point{2, 1, 10};
  engine::Vector3 v = camera.worldToViewportPoint(point);
  engine::Vector2 canvas = find("")->getComponent<engine::RectTransform>()->size();
  engine::Vector2 expected{v.x * canvas.x - canvas.x / 2, v.y * canvas.y - canvas.y / 2};
  EXPECT_GT(expected.x, 0) << "right of the centre";
  EXPECT_GT(expected.y, 0) << "above it";
  EXPECT_EQ(bonus->worldToCanvasPosition({0, 0, 10}), engine::Vector2(0, 0)) << "straight ahead";

  bonus->addScore(6, point);
  EXPECT_LT(glm::length(rect(0).anchoredPosition() - expected), 1e-3f);
  world->run(0.98);
  EXPECT_NEAR(rect(0).anchoredPosition().y, expected.y + 200, 10);
  EXPECT_NEAR(label(0).transform().localScale().x, 0.5f, 0.02f);
}

TEST_F(UIScoreBonusTextTest, PraiseWordsPopUpTiltedInTheirBandAndWobbleBackStraight) {
  for (int i = 0; i < 20; ++i) bonus->addGreatText();
  ASSERT_EQ(labels().childCount(), 20u);
  std::vector<float> tilts;
  for (size_t i = 0; i < 20; ++i) {
    engine::Vector2 p = rect(i).anchoredPosition();
    EXPECT_GE(p.x, -100);
    EXPECT_LE(p.x, 100);
    EXPECT_GE(p.y, 300);
    EXPECT_LE(p.y, 400);
    float tilt = rect(i).localRotationDegrees();
    if (tilt > 180) tilt -= 360;
    EXPECT_LE(std::abs(tilt), 20.0f + 1e-3f);
    tilts.push_back(tilt);
    EXPECT_EQ(label(i).transform().localScale(), engine::Vector3(1, 1, 1));
  }
  EXPECT_NE(tilts.front(), tilts.back()) << "each its own tilt";
  world->run(1.1);
  EXPECT_EQ(labels().childCount(), 0u);
}

TEST_F(UIScoreBonusTextTest, AfterALevelReloadTheNewLevelsCameraIsUsed) {
  // A display created over the first level's camera; then the level and its camera go.
  engine::Camera& first = addCamera({0, 0, 0});
  engine::GameObject* copy = engine::instantiate(bonus->gameObject(), bonus->transform().parent());
  auto* display = copy->getComponent<game::UIScoreBonusText>();
  EXPECT_LT(glm::length(display->worldToCanvasPosition({0, 0, 10})), 1e-3f);
  engine::destroy(&first.gameObject());
  world->tick();
  engine::Camera& second = addCamera({5, 0, 0});
  // Right of and above the new camera's centre; no camera at all would give the centre.
  const engine::Vector3 point{7, 1, 10};
  engine::Vector3 v = second.worldToViewportPoint(point);
  engine::Vector2 canvas = find("")->getComponent<engine::RectTransform>()->size();
  engine::Vector2 expected{v.x * canvas.x - canvas.x / 2, v.y * canvas.y - canvas.y / 2};
  ASSERT_GT(expected.x, 10);
  EXPECT_LT(glm::length(display->worldToCanvasPosition(point) - expected), 1e-3f);
}

}  // namespace
