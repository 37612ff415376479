// SPDX-License-Identifier: MIT
// The cash display: its arithmetic, the stored amount written through on every change, the
// light tap once it knows the controller, and coins credited one by one as they land.
#include <gtest/gtest.h>

#include <climits>

#include "engine/render/camera.hpp"
#include "engine/tween/counter_format.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/game/ui/ui_display_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using game::test::DisplayTest;
using UICashTest = DisplayTest;

// Drives the cash display through the game menu and compares four traces of a change: the amount
// it reports, the stored amount, the ordered list of stored writes and the count of light taps.
// Apart from the first-show test, the tests go through `showGameMenu`, which empties the write and
// tap records, so what they count comes from the action under test. Amounts are checked straight
// after a call, while the text and flying coins need `settle` or a run of the world first.
TEST_F(UICashTest, AddAndTakeKeepCashAtZeroOrAboveAndWriteEveryChange) {
  struct Case {
    const char* what;
    int stored;
    bool add;
    int amount;
    int expected;
    bool changes;
  };
  // The overflow row has room for only 5 of its 100: INT_MAX - 5 + 100 does not fit a signed int,
  // so the result is held at INT_MAX and still counts as a change.
  const Case cases[] = {
      {"add 50", 300, true, 50, 350, true},
      {"add 0 does nothing", 300, true, 0, 300, false},
      {"add a negative amount does nothing", 300, true, -5, 300, false},
      {"a huge credit stops at the largest amount", INT_MAX - 5, true, 100, INT_MAX, true},
      {"take 100", 300, false, 100, 200, true},
      {"take more than there is gives 0", 300, false, 500, 0, true},
      {"take 0 does nothing", 300, false, 0, 300, false},
      // Subtracting a negative amount would add cash.
      {"take a negative amount does nothing", 300, false, -5, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded before the menu is shown, because showing is what makes the display take up the
    // stored amount.
    store.setInt("CashAmount", c.stored);
    showGameMenu();
    game::UICash& cash = *menu->UICash();
    ASSERT_EQ(cash.CurrentCash(), c.stored);
    if (c.add) {
      cash.addCash(c.amount);
    } else {
      cash.takeCash(c.amount);
    }
    EXPECT_EQ(cash.CurrentCash(), c.expected);
    EXPECT_EQ(store.getInt("CashAmount"), c.expected);
    // Comparing the whole list also catches a second write or one with an intermediate value,
    // which a look at the stored amount alone would miss.
    EXPECT_EQ(cashWrites, c.changes ? std::vector<int>{c.expected} : std::vector<int>{});
    EXPECT_EQ(taps(), c.changes ? 1 : 0);
    settle();
    EXPECT_EQ(text("Cash/Amount").text(), engine::formatGrouped(c.expected));
  }
}

TEST_F(UICashTest, ShowingWritesTheStoredAmountAndTapsOnlyOnceTheDisplayHadAFrame) {
  // The first show creates the display: it writes what is stored but cannot tap yet.
  ui->showMenu(game::UIManager::MenuType::GameMenu, true);
  EXPECT_EQ(menu->UICash()->CurrentCash(), 300);
  // How many writes the first show makes is left open; the loop below only requires that they all
  // carry 300.
  EXPECT_FALSE(cashWrites.empty());
  for (int v : cashWrites) EXPECT_EQ(v, 300);
  EXPECT_EQ(taps(), 0);
  world->tick();

  // Another display changed the store: showing again takes it up, writes and taps.
  store.setInt("CashAmount", 450);
  cashWrites.clear();
  menu->UICash()->show();
  EXPECT_EQ(menu->UICash()->CurrentCash(), 450);
  EXPECT_EQ(cashWrites, std::vector<int>{450});
  EXPECT_EQ(taps(), 1);

  // With vibration off the write still happens, the tap does not.
  game::GameController::Instance()->GameSettings()->setVibration(false);
  // Drops the tap from the `show` above, so the 0 below speaks for `reset` alone.
  haptics.clear();
  cashWrites.clear();
  menu->UICash()->reset();
  EXPECT_EQ(cashWrites, std::vector<int>{450});
  EXPECT_EQ(taps(), 0);
}

TEST_F(UICashTest, ManualRefreshesReadWithoutWritingAndTheDebugOneSetsItsAmount) {
  showGameMenu();
  game::UICash& cash = *menu->UICash();
  store.setInt("CashAmount", 999);
  // Discards anything the direct store write logged, so an empty list afterwards means the refresh
  // itself wrote nothing.
  cashWrites.clear();
  cash.manualUpdateCashValue();
  EXPECT_EQ(cash.CurrentCash(), 999);
  EXPECT_TRUE(cashWrites.empty());
  EXPECT_EQ(taps(), 0);
  settle();
  EXPECT_EQ(text("Cash/Amount").text(), engine::formatGrouped(999));

  cash.manualUpdateDebugCashValue();
  EXPECT_EQ(cash.CurrentCash(), 9999);
  EXPECT_EQ(cashWrites, std::vector<int>{9999});
  EXPECT_EQ(taps(), 1);
}

TEST_F(UICashTest, CreditsAddToWhatAnotherDisplayStoredMeanwhile) {
  // The game menu's coins land while another display (the end of the level, the theme
  // unlocker) pays into the same stored amount: neither credit may overwrite the other.
  showGameMenu();
  game::UICash& cash = *menu->UICash();
  cash.spawnCashScreen({120, 200}, 3, 5);
  store.setInt("CashAmount", 400);  // the other display's payment, written while they fly
  // Half a second outlasts the longest flight of 0.4. Three coins of 5 bring 15 on top of the
  // stored 400; adding to the 300 the display held at the spawn would give 315 and lose the other
  // payment.
  world->run(0.5);
  EXPECT_EQ(store.getInt("CashAmount"), 415);
  EXPECT_EQ(cash.CurrentCash(), 415);

  store.setInt("CashAmount", 100);
  // The same rule when taking: 100 - 30 = 70, where the display's own earlier 415 would have given
  // 385.
  cash.takeCash(30);
  EXPECT_EQ(store.getInt("CashAmount"), 70);
  EXPECT_EQ(cash.CurrentCash(), 70);
}

TEST_F(UICashTest, TenCoinsOfTwoCreditTwentyInTenStepsAsTheyLand) {
  engine::test::EventCapture sounds("sound");
  showGameMenu();
  game::UICash& cash = *menu->UICash();
  engine::Transform& coins = find("Coins")->transform();
  const engine::Vector2 from{120, 200};
  cash.spawnCashScreen(from, 10, 2);
  ASSERT_EQ(coins.childCount(), 10u);
  for (size_t i = 0; i < coins.childCount(); ++i) {
    auto* rect = coins.getChild(i)->gameObject().getComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // The limit of 20 is the scene's `_spawnRadius`, plus a little for float rounding.
    EXPECT_LE(glm::length(rect->screenPosition() - from), 20.0f + 1e-3f)
        << "scattered in the radius";
  }
  // Nothing is credited before a coin lands.
  EXPECT_EQ(cash.CurrentCash(), 300);
  EXPECT_TRUE(cashWrites.empty());

  world->run(0.5);  // flights last 0.2 to 0.4 seconds
  EXPECT_EQ(cash.CurrentCash(), 320);
  std::vector<int> steps;
  // Expects 302, 304 and so on to 320: ten writes in rising order, not one write of the total.
  for (int v = 302; v <= 320; v += 2) steps.push_back(v);
  EXPECT_EQ(cashWrites, steps);
  EXPECT_EQ(taps(), 10);
  EXPECT_EQ(sounds.lines(), std::vector<engine::Json>(10, {{"name", "coin"}})) << "one per landing";
  EXPECT_EQ(coins.childCount(), 0u) << "every coin removed on landing";
}

TEST_F(UICashTest, CoinsLandOnTheCounter) {
  showGameMenu();
  game::UICash& cash = *menu->UICash();
  const engine::Vector2 target =
      find("Cash")->getComponent<engine::RectTransform>()->screenPosition();
  cash.spawnCashScreen({100, 100}, 1, 5);
  engine::RectTransform* coin =
      find("Coins")->transform().getChild(0)->gameObject().getComponent<engine::RectTransform>();
  // The reference turns false once the coin is removed, which ends the loop. The position is
  // therefore copied before each tick, while the coin can still be asked for it.
  engine::Ref<engine::RectTransform> ref(coin);
  engine::Vector2 last{};
  while (ref) {
    last = ref->screenPosition();
    world->tick();
  }
  EXPECT_LT(glm::length(last - target), 40.0f) << "the last frame of flight is next to the counter";
  EXPECT_EQ(cash.CurrentCash(), 305);
}

TEST_F(UICashTest, ResetDropsCoinsInFlightWithoutCreditingThem) {
  engine::test::EventCapture sounds("sound");
  showGameMenu();
  game::UICash& cash = *menu->UICash();
  cash.spawnCashScreen({100, 100}, 5, 10);
  world->tick(3);
  cash.reset();
  EXPECT_EQ(cashWrites, std::vector<int>{300}) << "the reset writes the stored amount again";
  settle();
  EXPECT_EQ(cash.CurrentCash(), 300);
  EXPECT_EQ(store.getInt("CashAmount"), 300);
  // Still one write after the flights would have ended: no dropped coin pays its 10 later.
  EXPECT_EQ(cashWrites.size(), 1u);
  EXPECT_EQ(find("Coins")->transform().childCount(), 0u);
  EXPECT_TRUE(sounds.lines().empty()) << "no coin landed";
}

TEST_F(UICashTest, CoinsFromTheWorldStartWhereTheCameraSeesThePoint) {
  showGameMenu();
  engine::GameObject* camObject = world->create("Camera");
  camObject->transform().setPosition({0, 2, -10});
  auto& camera = camObject->addComponent<engine::Camera>();
  const engine::Vector3 point{1.5f, 0.5f, 4};
  // The expected centre comes from the same camera that is handed to the spawn; only x and y count
  // on the screen.
  engine::Vector3 screen = camera.worldToScreenPoint(point);
  menu->UICash()->spawnCashWorld(point, 3, 1, &camera);
  engine::Transform& coins = find("Coins")->transform();
  ASSERT_EQ(coins.childCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* rect = coins.getChild(i)->gameObject().getComponent<engine::RectTransform>();
    EXPECT_LE(glm::length(rect->screenPosition() - engine::Vector2{screen.x, screen.y}), 20.01f);
  }
  settle();
  EXPECT_EQ(menu->UICash()->CurrentCash(), 303);
}

TEST_F(UICashTest, WithNoCameraToPlaceThemCoinsAreCreditedAtOnceNotLost) {
  showGameMenu();
  engine::test::LogCapture log;
  menu->UICash()->spawnCashWorld({0, 0, 5}, 4, 5);
  EXPECT_TRUE(log.contains("no camera")) << "the level has no main camera";
  // No frame runs between the call and this check, so the credit has to happen inside the call. It
  // still goes coin by coin: 4 times 5 gives the four writes below.
  EXPECT_EQ(menu->UICash()->CurrentCash(), 320);
  EXPECT_EQ(cashWrites, (std::vector<int>{305, 310, 315, 320}));
  EXPECT_EQ(find("Coins")->transform().childCount(), 0u);
}

}  // namespace
