// SPDX-License-Identifier: MIT
// The fever display: the countdown hint over the last hoops before fever mode, and the
// meter that drains while it lasts.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/game/ui/ui_display_support.hpp"

namespace {

using game::test::DisplayTest;

// Drives the display by hand inside a loaded game menu. manualInitialization gives it the fever
// settings, updateHoopsCount passes it the hoop total, and activateFever starts a drain that moves
// only as the test world runs. The order matters: a count given before manualInitialization
// changes nothing.
class UIFeverModeTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would go on with a menu that was never set up.
    if (HasFatalFailure()) return;
    showGameMenu();
    display = menu->UIFeverMode();
    // A marker text, so a test can tell a hint the display never wrote from one it did.
    text("Fever/Hint").setText("untouched");
  }
  bool shown() const { return display->gameObject().activeSelf(); }
  float meter() { return find("Fever/Meter")->getComponent<engine::Image>()->fillAmount(); }
  game::UIFeverMode* display = nullptr;
};

TEST_F(UIFeverModeTest, TheGameMenuKeepsItHiddenUntilTheHint) {
  EXPECT_FALSE(shown()) << "hidden when the game menu is created";
  ui->showMenu(game::UIManager::MenuType::GameMenu, true);
  EXPECT_FALSE(shown()) << "showing the game menu does not bring it";
}

TEST_F(UIFeverModeTest, TheHintCountsDownTheLastThreeHoops) {
  display->manualInitialization(fever);  // fever at 10 hoops, hint 3 before
  struct Step {
    int hoops;
    bool shown;
    const char* hint;
  };
  // The hint starts at 10 - 3 = 7 hoops. From 10 on there is nothing left to count, so the last
  // text stays and the display remains up.
  const Step steps[] = {
      {5, false, "untouched"},     {6, false, "untouched"},    {7, true, "3 more hoops!"},
      {8, true, "2 more hoops!"},  {9, true, "1 more hoops!"}, {10, true, "1 more hoops!"},
      {12, true, "1 more hoops!"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.hoops);
    display->updateHoopsCount(s.hoops);
    EXPECT_EQ(shown(), s.shown);
    EXPECT_EQ(text("Fever/Hint").text(), s.hint);
    if (s.shown) {
      EXPECT_TRUE(find("Fever/Hint")->activeSelf());
      EXPECT_TRUE(display->isHintPulsing());
    }
  }
}

TEST_F(UIFeverModeTest, WithoutTheCharactersFeverSettingsNothingHappens) {
  display->updateHoopsCount(7);
  EXPECT_FALSE(shown());
  EXPECT_EQ(text("Fever/Hint").text(), "untouched");
}

TEST_F(UIFeverModeTest, TheHintPulsesBetweenItsSizeAndAQuarterMore) {
  display->manualInitialization(fever);
  display->updateHoopsCount(7);
  engine::Transform& hint = find("Fever/Hint")->transform();
  // Both start outside the range the scale can take, so the first tick replaces them.
  float smallest = 10, largest = 0;
  for (int i = 0; i < 90; ++i) {
    world->tick();
    smallest = std::min(smallest, hint.localScale().x);
    largest = std::max(largest, hint.localScale().x);
  }
  EXPECT_NEAR(largest, 1.25f, 0.02f);
  EXPECT_NEAR(smallest, 1.0f, 0.05f);
}

TEST_F(UIFeverModeTest, FeverDrainsTheMeterInItsDurationThenHidesTheDisplay) {
  display->manualInitialization(fever);
  display->updateHoopsCount(7);
  display->activateFever(2.0f);
  EXPECT_FALSE(find("Fever/Hint")->activeSelf());
  EXPECT_FLOAT_EQ(meter(), 1);
  world->run(1.0);
  EXPECT_NEAR(meter(), 0.5f, 0.02f) << "linear";
  EXPECT_TRUE(shown());
  // Together with the first second this makes 2.1 s, just past the end of the 2 s drain.
  world->run(1.1);
  EXPECT_FLOAT_EQ(meter(), 0);
  EXPECT_FALSE(shown());
}

TEST_F(UIFeverModeTest, ResetStopsTheDrainRefillsAndPausesThePulse) {
  display->manualInitialization(fever);
  display->updateHoopsCount(7);
  display->activateFever(2.0f);
  world->run(0.5);
  display->reset();
  EXPECT_FLOAT_EQ(meter(), 1);
  EXPECT_FALSE(display->isDraining());
  EXPECT_FALSE(display->isHintPulsing());
  // The drain had 1.5 s left when it was reset, so these 2 s would have emptied the meter and
  // hidden the display had it gone on.
  world->run(2.0);
  EXPECT_FLOAT_EQ(meter(), 1);
  EXPECT_TRUE(shown()) << "the stopped drain never hides it";
}

}  // namespace
