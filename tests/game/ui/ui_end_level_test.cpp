// SPDX-License-Identifier: MIT
// The end-of-level screen: what a claim pays and when the next level follows, the bonus
// claim behind a rewarded advert, the title and emoji, and the gift and silhouette meters
// with their stored percent, all under a real game controller and advertising manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_manager.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/sprite_file.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_end_level_menu.hpp"
#include "game/ui/ui_end_level_meters.hpp"
#include "game/ui/ui_end_level_rewards.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_theme_unlocker.hpp"
#include "tests/game/ui/menu_fixture.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::UIManager;
using game::test::find;

const char* kScene = R"({"objects": [
  {"name": "GameController", "components": [
     {"type": "GameController", "fields": {"_managersHolder": {"ref": 2}}}],
   "children": [
     {"name": "Managers", "id": 2, "children": [
       {"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
         {"name": "End", "id": 40, "active": false, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "UIEndLevelMenu", "fields": {"_nextLevelDelay": 2, "_uiCash": {"ref": 50}, "_uiEndLevelGift": {"ref": 60},
               "_textLabel": {"ref": 41}, "_diamondsToSpawnMax": 1,
               "_claimButton": {"ref": 42}, "_claimButtonLabel": {"ref": 43},
               "_claimBonusButton": {"ref": 44}, "_claimBonusButtonLabel": {"ref": 45},
               "_goodEmojiArray": [{"ref": 46}], "_badEmojiArray": [{"ref": 47}, {"ref": 48}]}}],
          "children": [
            {"name": "Title", "id": 41, "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "?"}}]},
            {"name": "Claim", "id": 42, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [
              {"name": "Label", "id": 43, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Bonus", "id": 44, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [
              {"name": "Label", "id": 45, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Good", "id": 46, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Bad1", "id": 47, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Bad2", "id": 48, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Cash", "id": 50, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100]}},
               {"type": "UICash", "fields": {"_cashText": {"ref": 51}, "_movementDurationMin": 0.2, "_movementDurationMax": 0.4,
                                             "_coinSpawnImagePrefab": "prefabs/ui/coin", "_spawnedCoinsHolder": {"ref": 52}}}],
             "children": [{"name": "Amount", "id": 51, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Gift", "id": 60, "components": [
               {"type": "RectTransform"},
               {"type": "UIEndLevelGift", "fields": {"_fillAnimationDuration": 0.5, "_foregroundVisual": {"ref": 61},
                  "_openGiftButton": {"ref": 62}, "_filledPercentLabel": {"ref": 63}, "_rvIcon": {"ref": 64},
                  "_spawnCount": 4, "_spawnedCashAmount": 5}}],
             "children": [
               {"name": "Fill", "id": 61, "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"type": "Filled"}}]},
               {"name": "Open", "id": 62, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
               {"name": "Percent", "id": 63, "components": [{"type": "RectTransform"}, {"type": "Text"}]},
               {"name": "Ad", "id": 64, "components": [{"type": "RectTransform"}]}]},
            {"name": "Coins", "id": 52, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]}]},
       {"name": "Ads", "components": [{"type": "ADManager", "fields": {"_managerID": "ad"}}]}]}]}
]})";

// Starts with 100 cash and no stored meter values, so the cash sums below count up from 100 and
// the gift meter from 0 unless a test stores something else.
class EndLevelTest : public game::test::MenuTest {
 protected:
  // With the store marked as initialised, the controller keeps these values instead of writing
  // first-launch ones. `currentLevel` 1 is why the first load is build index 1.
  EndLevelTest()
      : MenuTest({{"globalSettingsInitialized", 1}, {"CashAmount", 100}, {"currentLevel", 1}}) {}
  void SetUp() override {
    start(kScene, {"Level_1", "Level_2"});
    // An ASSERT that fails inside `start` leaves only `start`, not this function, so the pointer
    // is checked again before it is used.
    ASSERT_NE(ui, nullptr);
    menu = ui->menuAs<game::UIEndLevelMenu>(UIManager::MenuType::EndLevelMenu);
    ASSERT_NE(menu, nullptr);
    // Index 0 is the boot scene "Main", so 1 is "Level_1". One entry shows that the start loaded a
    // single level, which the later comparisons of `loaded` build on.
    ASSERT_EQ(loaded, std::vector<int>{1});
  }

  // Uses the same call the game menu's fixture does for its own screen, then lets one frame pass
  // before a test clicks anything.
  void showMenu() {
    ui->showMenu(UIManager::MenuType::EndLevelMenu, true);
    world->tick();
  }
  // Paths are relative to the `End` node: "Gift/Open" looks up "Managers/UI/End/Gift/Open".
  engine::GameObject* node(const std::string& path) {
    return find(root, "Managers/UI/End/" + path);
  }
  // Dereferences both lookups, so the path must name a node that carries a `Button`.
  engine::Button& button(const std::string& path) {
    return *node(path)->getComponent<engine::Button>();
  }
  std::string text(const std::string& path) {
    return node(path)->getComponent<engine::Text>()->text();
  }
  game::UIEndLevelMenu* menu = nullptr;
};

TEST(EndLevelRewards, AClaimFliesAtMostTheCoinCapAndPaysTheRestAtOnce) {
  struct Case {
    // `coins` fly and are worth 1 apiece; `atOnce` is the rest. For a positive reward the two add
    // up to it: 15 with a cap of 10 gives 10 + 5, and 3 with the same cap gives 3 + 0.
    int reward, maxCoins, coins, atOnce;
  };
  const Case cases[] = {
      {15, 1, 1, 14}, {45, 1, 1, 44}, {15, 10, 10, 5},
      {3, 10, 3, 0},  {1, 0, 1, 0},   // a cap below one still flies a coin
      {0, 5, 0, 0},   {-7, 5, 0, 0},  // nothing to pay, nothing flies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reward) + " capped at " + std::to_string(c.maxCoins));
    const game::end_level::ClaimSplit s = game::end_level::splitClaim(c.reward, c.maxCoins);
    EXPECT_EQ(s.coins, c.coins);
    EXPECT_EQ(s.atOnce, c.atOnce);
  }
}

TEST(EndLevelRewards, AMeterStepsByItsDeltaStopsAtAHundredAndThenStartsAgain) {
  struct Case {
    // `from` and `to` are the ends of the fill on screen, while `next` is what gets stored for the
    // following level.
    int stored, delta, from, to;
    bool full;
    int next;
  };
  // Worked through: 90 + 25 would be 115, so the fill stops at 100, counts as full and stores 0. A
  // stored 250 is first pulled down to 100 and a stored -40 up to 0, and the step is applied after
  // that. In the last row 10 + 2147483647 would not fit an int.
  const Case cases[] = {
      {0, 25, 0, 25, false, 25},          {50, 25, 50, 75, false, 75},
      {75, 25, 75, 100, true, 0},         {90, 25, 90, 100, true, 0},   // never above 100
      {250, 25, 100, 100, true, 0},       {-40, 25, 0, 25, false, 25},  // damaged stored values
      {10, 2147483647, 10, 100, true, 0},                               // no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.delta));
    const game::end_level::MeterStep s = game::end_level::stepMeter(c.stored, c.delta);
    EXPECT_EQ(s.from, c.from);
    EXPECT_EQ(s.to, c.to);
    EXPECT_EQ(s.full, c.full);
    // Differs from `to` only when the meter is full: the screen ends on 100 while the stored value
    // already starts over at 0.
    EXPECT_EQ(s.stored, c.next);
  }
}

TEST_F(EndLevelTest, ClaimsPayWhatTheButtonsShowAndOnlyAWatchedAdvertPaysTheBonus) {
  struct Case {
    const char* what;
    bool bonus;
    bool rewardedReady;
    bool watched;
    int paid;
    bool nextLevel;
  };
  // The bonus is three times the plain claim, 45 against 15. The last row keeps `watched` true, so
  // only the missing advert can be the reason that nothing is paid.
  const Case cases[] = {
      {"plain claim", false, true, true, 15, true},
      {"bonus, advert watched", true, true, true, 45, true},
      {"bonus, advert closed early", true, true, false, 0, false},
      {"bonus, no advert to show", true, false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One fixture serves all four rows, so cash, the load record and the publisher's answers are
    // set again before each.
    store.setInt("CashAmount", 100);
    loaded.clear();
    publisher.setRewardedReady(c.rewardedReady);
    publisher.setRewardedWatched(c.watched);
    showMenu();
    EXPECT_EQ(text("Claim/Label"), "15");
    EXPECT_EQ(text("Bonus/Label"), "45");
    button(c.bonus ? "Bonus" : "Claim").click();
    // One second is longer than the 0.4 a coin may fly but shorter than the 2 of the next-level
    // delay, so the payment can be checked before any level loads.
    world->run(1.0);  // the coin lands
    EXPECT_EQ(cash(), 100 + c.paid);
    // Paid or not, the buttons come back only when nothing was paid.
    EXPECT_EQ(node("Claim")->activeSelf(), c.paid == 0);
    EXPECT_EQ(node("Bonus")->activeSelf(), c.paid == 0);
    EXPECT_TRUE(loaded.empty()) << "the next level waits for its delay";
    // Brings the total to 2.2 seconds, just past the delay of 2.
    world->run(1.2);
    // Two levels in the build list: the next one after either is the other.
    EXPECT_EQ(loaded.size(), c.nextLevel ? 1u : 0u);
    // Gives the level that was just loaded time to settle before the next row shows the menu
    // again.
    if (c.nextLevel) world->run(0.5);
  }
}

TEST_F(EndLevelTest, ASecondTapDuringTheDelayPaysNothingMore) {
  showMenu();
  button("Claim").click();
  // A tap that lands before the buttons hide (or a scripted click) must not pay twice.
  node("Claim")->setActive(true);
  // Undoes by hand what the first claim did to the button, so the second click reaches the claim
  // code and is not stopped by the button itself.
  button("Claim").setInteractable(true);
  button("Claim").click();
  world->run(2.2);
  // 100 + 15; a second payment would make it 130.
  EXPECT_EQ(cash(), 115);
  // The 1 is from the start of the test and the 2 from the claim. A second tap that queued its own
  // load would add a third entry.
  EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
}

TEST_F(EndLevelTest, MoreHoopsThanTheThresholdEarnTheGoodTitleAndOneEmojiOfItsPool) {
  struct Case {
    int hoops;
    const char* title;
    bool good;
  };
  // The rows 3 and 4 mark the edge: three hoops still give the plain title, and the good one needs
  // more than three.
  const Case cases[] = {{0, "NICE WORK", false},
                        {3, "NICE WORK", false},
                        {4, "SUPER COOL", true},
                        {40, "SUPER COOL", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hoops);
    menu->selectEmoji(c.hoops);
    EXPECT_EQ(text("Title"), c.title);
    const bool good = node("Good")->activeSelf();
    // Adds two bools into a count. Either of the two bad emojis may be chosen, so the test asks
    // how many are on and not which.
    const int bad = node("Bad1")->activeSelf() + node("Bad2")->activeSelf();
    EXPECT_EQ(good, c.good);
    EXPECT_EQ(bad, c.good ? 0 : 1) << "exactly one emoji is on";
  }
}

TEST_F(EndLevelTest, TheGiftMeterFillsEveryLevelAndOffersItsGiftOnTheFourth) {
  // The percent the label shows when the screen opens, before the fill moves. The value for the
  // fourth level, 75, is used only for the final fill, since the label then carries the gift text
  // from the start.
  const int shown[] = {0, 25, 50, 75};
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    const bool full = level == 3;
    // Calls the manager directly and not `showMenu`, which would run a frame and could move the
    // label off its starting percent before it is read.
    ui->showMenu(UIManager::MenuType::EndLevelMenu, true);
    game::UIEndLevelGift* gift = menu->UIEndLevelGift();
    EXPECT_EQ(text("Gift/Percent"), full ? "Tap to Open GIFT" : std::to_string(shown[level]) + "%");
    // Outlasts the fill animation of 0.5 seconds, so the values below are final.
    world->run(0.6);
    EXPECT_EQ(gift->CanOpenGift(), full);
    EXPECT_EQ(node("Gift/Ad")->activeSelf(), full);
    EXPECT_EQ(text("Gift/Percent"),
              full ? "Tap to Open GIFT" : std::to_string(shown[level] + 25) + "%");
    // On the fourth level 75 + 25 reaches 100: the store goes back to 0 while the image checked
    // next stays completely filled.
    EXPECT_EQ(store.getInt("GiftFilledPercent"), full ? 0 : shown[level] + 25);
    EXPECT_FLOAT_EQ(node("Gift/Fill")->getComponent<engine::Image>()->fillAmount(),
                    (shown[level] + 25) / 100.0f);
  }
}

TEST_F(EndLevelTest, AFailedGiftAdvertLeavesTheGiftOpenableAndAWatchedOnePaysItsCoins) {
  // One step from 90 is enough to fill the meter, so the gift is on offer after a single showing.
  store.setInt("GiftFilledPercent", 90);
  showMenu();
  world->run(0.6);
  game::UIEndLevelGift* gift = menu->UIEndLevelGift();
  ASSERT_TRUE(gift->CanOpenGift());

  // The advert is still ready but ends without a reward. Nothing is paid, and the checks below
  // require that the gift can be tried again.
  publisher.setRewardedWatched(false);
  button("Gift/Open").click();
  world->run(1.0);
  EXPECT_EQ(cash(), 100);
  EXPECT_TRUE(gift->CanOpenGift());
  EXPECT_TRUE(node("Gift/Percent")->activeSelf());
  EXPECT_TRUE(button("Gift/Open").interactable());

  publisher.setRewardedWatched(true);
  button("Gift/Open").click();
  // Checked before any frame runs: the gift has to close within the click, not when its coins
  // land, or the next click could open it again.
  EXPECT_FALSE(gift->CanOpenGift());
  button("Gift/Open").click();  // the button is off; a second advert is never asked for
  world->run(1.0);
  EXPECT_EQ(cash(), 100 + 4 * 5);
  int rewarded = 0;
  // Counts the requests made to the publisher: one for the advert that failed and one for the
  // watched one. The third click must add none.
  for (const auto& call : publisher.calls()) rewarded += call.call == "showRewarded";
  EXPECT_EQ(rewarded, 2);
}

TEST_F(EndLevelTest, TheSilhouetteMeterMovesToTheNextSilhouetteWhenFullAndWrapsRound) {
  // Each update adds 50 percent, so a silhouette takes two updates to fill, and the fill animation
  // lasts 0.2 seconds.
  const char* kSilhouettes = R"({"objects": [
    {"name": "Silhouettes", "components": [
       {"type": "RectTransform"},
       {"type": "UIPlayerSilhouettes", "fields": {"_fillPercentDelta": 50, "_fillAnimationDuration": 0.2,
          "_backgroundSilhouette": {"ref": 2}, "_foregroundSilhouette": {"ref": 3},
          "_silhouetteSprites": ["sprites/skin_1.json", "sprites/lock.json"]}}],
     "children": [{"name": "Back", "id": 2, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                  {"name": "Front", "id": 3, "components": [{"type": "RectTransform"},
                     {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Vertical"}}]}]}]})";
  engine::GameObject* s = game::test::loadScene(kSilhouettes);
  auto* meter = s->getComponent<game::UIPlayerSilhouettes>();
  auto* back = find(s, "Back")->getComponent<engine::Image>();
  auto* front = find(s, "Front")->getComponent<engine::Image>();
  std::string error;
  const auto a = engine::SpriteFile::load("sprites/skin_1.json", error);
  const auto b = engine::SpriteFile::load("sprites/lock.json", error);
  ASSERT_TRUE(a && b) << error;
  // `aShown` and `fill` describe the screen after the step; `index` and `percent` are what is
  // stored for the next one.
  struct Step {
    bool aShown;
    int index, percent;
    float fill;
  };
  // Two silhouettes, two levels each: A, A, B, B, then A again.
  const Step steps[] = {{true, 0, 50, 0.5f},
                        {true, 1, 0, 1.0f},
                        {false, 1, 50, 0.5f},
                        {false, 2, 0, 1.0f},
                        {true, 2, 50, 0.5f}};
  for (const Step& step : steps) {
    meter->updateSilhouette();
    // Longer than the 0.2 second animation, so the fill is read at its end.
    world->run(0.3);
    // The store runs ahead of the picture. The second step goes from 50 to 100, so A stays up at
    // full fill while index 1 and percent 0 are already stored; B appears only with the third
    // step.
    const auto& shown = step.aShown ? a : b;
    EXPECT_EQ(back->sprite(), shown);
    EXPECT_EQ(front->sprite(), shown);
    // The two sprites come from different files, so the size has to follow the picture whenever it
    // changes.
    EXPECT_EQ(front->rectTransform()->rect().size(), shown->nativeSize()) << "at its native size";
    EXPECT_NEAR(front->fillAmount(), step.fill, 1e-4f);
    EXPECT_EQ(store.getInt("SilhouetteIndex"), step.index);
    EXPECT_EQ(store.getInt("SilhouetteFilledPercent"), step.percent);
  }
  // The index keeps counting and is not wrapped itself: 2 with two sprites means the first again,
  // as 2 mod 2 is 0.
  EXPECT_EQ(meter->silhouetteIndex(), 2);
}

}  // namespace
