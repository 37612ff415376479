// SPDX-License-Identifier: MIT
// The progress bar: distance to the finish turned into a clamped fill and a marker, the
// level number, and the appear and disappear animations that must not undo each other.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/game/ui/ui_display_support.hpp"

namespace {

using game::test::DisplayTest;
using UIProgressBarTest = DisplayTest;

// The minimum is larger than the maximum here, so the range runs downward and the expected fill is
// (distance - 100) / (0 - 100). A distance of 75 gives -25 / -100 = 0.25, while 130 gives -0.3 and
// -20 gives 1.2, which clamp to 0 and 1.
TEST_F(UIProgressBarTest, TheDistanceToTheFinishFillsTheBarClampedAndMovesTheMarker) {
  showGameMenu();
  game::UIProgressBar& bar = *menu->UIProgressBar();
  // As the character sets it up: the start distance means nothing done, 0 means done.
  bar.setMinimum(100);
  bar.setMaximum(0);
  struct Case {
    float distance;
    float expected;
  };
  const Case cases[] = {
      {100, 0}, {75, 0.25f}, {50, 0.5f}, {0, 1}, {130, 0},  // behind the start point
      {-20, 1},                                             // past the finish target
  };
  auto* line = find("Progress/Holder/Line")->getComponent<engine::Image>();
  auto* cursor = find("Progress/Holder/Cursor")->getComponent<engine::RectTransform>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    bar.setProgressImmediately(c.distance);
    EXPECT_FLOAT_EQ(bar.FillAmount(), c.expected);
    EXPECT_FLOAT_EQ(line->fillAmount(), c.expected);
    // The marker travels 600 units centred on the holder, so a fill of 0.25 puts it at -300 + 150
    // = -150.
    EXPECT_FLOAT_EQ(cursor->anchoredPosition().x, -300 + 600 * c.expected);
    EXPECT_FLOAT_EQ(cursor->anchoredPosition().y, 0);
  }
  // A character that starts on the finish: no division by zero.
  bar.setMinimum(0);
  // With both ends at 0 the fraction would be 0 / 0, and a NaN would fail the comparison below.
  // The bar has to come out empty, not full.
  bar.setProgressImmediately(0);
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0);
}

TEST_F(UIProgressBarTest, ShowingWritesTheLevelNumberAndPopsTheBarIn) {
  // The two passes are recorded before the menu is shown, because the label is read straight after
  // that, without a call to show().
  game::GameController::Instance()->GameSettings()->newLevelPassed();
  game::GameController::Instance()->GameSettings()->newLevelPassed();
  showGameMenu();
  EXPECT_EQ(text("Progress/Holder/Level").text(), "3") << "levels passed + 1";

  engine::Transform& holder = find("Progress/Holder")->transform();
  menu->UIProgressBar()->show();
  EXPECT_EQ(holder.localScale(), engine::Vector3(0, 0, 0));
  float largest = 0;
  // The overshoot lasts only a few ticks, so the scale is sampled after each one; the final scale
  // alone would not reveal it.
  for (int i = 0; i < 36; ++i) {
    world->tick();
    largest = std::max(largest, holder.localScale().x);
  }
  EXPECT_GT(largest, 1.02f) << "out-back overshoots before settling";
  EXPECT_EQ(holder.localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(UIProgressBarTest, HidingShrinksItAwayThenRestoresTheScaleAndDeactivates) {
  showGameMenu();
  settle();
  game::UIProgressBar& bar = *menu->UIProgressBar();
  engine::Transform& holder = find("Progress/Holder")->transform();
  bar.hide();
  world->run(0.15);
  EXPECT_GT(holder.localScale().x, 1.0f) << "in-back first swells a little";
  // This makes 0.4 seconds since hide(), with the bar still active; the next step reaches 0.55, by
  // which time it must be gone.
  world->run(0.25);
  EXPECT_TRUE(bar.gameObject().activeSelf());
  EXPECT_LT(holder.localScale().x, 0.8f);
  world->run(0.15);
  EXPECT_FALSE(bar.gameObject().activeSelf());
  EXPECT_EQ(holder.localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(UIProgressBarTest, AShowWithinTheHideStopsItAndTheBarGrowsFromNothingAgain) {
  showGameMenu();
  settle();
  game::UIProgressBar& bar = *menu->UIProgressBar();
  engine::Transform& holder = find("Progress/Holder")->transform();
  bar.hide();
  world->run(0.2);
  bar.show();
  EXPECT_FALSE(bar.isHiding());
  // The pop-in restarts from zero, not from the partly shrunk scale the hide had reached.
  EXPECT_EQ(holder.localScale().x, 0.0f);
  world->run(1.0);  // past the moment the hide would have ended
  EXPECT_TRUE(bar.gameObject().activeSelf());
  EXPECT_EQ(holder.localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(UIProgressBarTest, ResetRewindsTheFillAndColoursTheLine) {
  showGameMenu();
  game::UIProgressBar& bar = *menu->UIProgressBar();
  bar.setMinimum(10);
  bar.setMaximum(0);
  // Gives reset() something to undo: a fill of (4 - 10) / (0 - 10) = 0.6, and below it a black
  // line and a hide that is still running.
  bar.setProgressImmediately(4);
  auto* line = find("Progress/Holder/Line")->getComponent<engine::Image>();
  line->setColor({0, 0, 0, 1});
  bar.hide();
  world->run(0.2);
  bar.reset();
  EXPECT_FALSE(bar.isHiding());
  EXPECT_FLOAT_EQ(bar.FillAmount(), 0);
  EXPECT_FLOAT_EQ(line->fillAmount(), 0);
  EXPECT_EQ(line->color(), engine::Color(1.0f, 138 / 255.0f, 31 / 255.0f, 1));
  EXPECT_EQ(find("Progress/Holder")->transform().localScale(), engine::Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(
      find("Progress/Holder/Cursor")->getComponent<engine::RectTransform>()->anchoredPosition().x,
      -300)
      << "the marker goes back with the fill";
  world->run(1.0);
  EXPECT_TRUE(bar.gameObject().activeSelf()) << "the stopped hide never deactivates it";
}

}  // namespace
