// SPDX-License-Identifier: MIT
// The game menu with its in-level display: what showing, hiding and resetting the menu do
// to the four elements.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "tests/game/ui/ui_display_support.hpp"

namespace {

using game::test::DisplayTest;
using UIGameMenuDisplay = DisplayTest;
using MenuType = game::UIManager::MenuType;

// The first second lets the bar finish appearing, so the zero scale seen after the second showMenu
// comes from a new appearance and not from the first one.
TEST_F(UIGameMenuDisplay, ShowingTheMenuOverItselfRestartsTheBarsAppearance) {
  showGameMenu();
  world->run(1.0);
  // showMenu hides every menu first: the bar's hide starts and the show stops it at once.
  ui->showMenu(MenuType::GameMenu, true);
  game::UIProgressBar& bar = *menu->UIProgressBar();
  EXPECT_FALSE(bar.isHiding());
  EXPECT_TRUE(bar.isShowing());
  // No tick has run since the show, so the holder is still exactly at its starting scale.
  EXPECT_EQ(find("Progress/Holder")->transform().localScale().x, 0.0f);
  // Long enough for the bar's hide to have finished too: had it not been stopped, the bar would be
  // inactive by now.
  world->run(1.0);
  EXPECT_TRUE(bar.gameObject().activeSelf());
  EXPECT_TRUE(menu->UICash()->gameObject().activeSelf());
  EXPECT_TRUE(menu->UIScoreBonusText()->gameObject().activeSelf());
}

TEST_F(UIGameMenuDisplay, HidingTheMenuTakesTheWholeDisplayWithIt) {
  showGameMenu();
  menu->UIFeverMode()->manualInitialization(fever);
  // A count inside the hint's range brings the fever display up, so the check after the hide has
  // something to prove.
  menu->UIFeverMode()->updateHoopsCount(7);
  ASSERT_TRUE(menu->UIFeverMode()->gameObject().activeSelf());
  ui->hideAllMenu(false);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_FALSE(menu->UICash()->gameObject().activeSelf());
  EXPECT_FALSE(menu->UIScoreBonusText()->gameObject().activeSelf());
  EXPECT_FALSE(menu->UIFeverMode()->gameObject().activeSelf());
  // The bar shrinks before it goes inactive, while the other three elements go at once.
  world->run(0.6);
  EXPECT_FALSE(menu->UIProgressBar()->gameObject().activeSelf()) << "once it has shrunk away";
}

TEST_F(UIGameMenuDisplay, ResettingEveryMenuClearsCoinsAndRewindsBarAndMeter) {
  showGameMenu();
  menu->UIProgressBar()->setMinimum(10);
  menu->UIProgressBar()->setMaximum(0);
  // The range runs from 10 down to 0 and 5 lies halfway, so an empty bar later is the work of the
  // reset.
  menu->UIProgressBar()->setProgressImmediately(5);
  menu->UIFeverMode()->manualInitialization(fever);
  menu->UIFeverMode()->updateHoopsCount(7);
  menu->UIFeverMode()->activateFever(1.0f);
  // The meter has lost about 0.3 of its 1 s drain here, so a full one afterwards means it was
  // refilled.
  world->run(0.3);
  menu->UIScoreBonusText()->addHoopScore();
  menu->UICash()->spawnCashScreen({50, 50}, 4, 3);
  world->tick(3);

  ui->resetAllMenu(true);
  world->tick();
  EXPECT_EQ(find("Coins")->transform().childCount(), 0u);
  EXPECT_FLOAT_EQ(menu->UIProgressBar()->FillAmount(), 0);
  EXPECT_FLOAT_EQ(find("Fever/Meter")->getComponent<engine::Image>()->fillAmount(), 1);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  // Floating texts are not reset: they finish their flight.
  EXPECT_EQ(find("Bonus")->transform().childCount(), 1u);
  world->run(1.1);
  EXPECT_EQ(menu->UICash()->CurrentCash(), 300) << "no coin landed after the reset";
  EXPECT_EQ(find("Bonus")->transform().childCount(), 0u);
}

}  // namespace
