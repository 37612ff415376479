// SPDX-License-Identifier: MIT
// The skin shop under a real game controller and advertising manager: the random unlock's
// draw and price, the advert's cash, selecting skins and their preview, the stored skin
// states, and what showing and hiding the shop does to the banner and the fog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/sprite_file.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_shop_items.hpp"
#include "game/ui/ui_shop_menu.hpp"
#include "tests/game/ui/menu_fixture.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

namespace {

using game::UIManager;
using game::test::find;

// Scene text built here is loaded by the fixture, and the tests then drive the shop as a player
// would: they write the key-value store, open the shop, click its buttons, let the world run and
// read back the store, the scene nodes and the recorded platform calls. The store is the shared
// state that carries skins, selection and cash from one step to the next. Skin keys must be
// written before the shop is shown, because the items take their state from the store on opening.
// A changed cash amount also needs menu->reset() first, or the cash display keeps its old value.
std::string item(int i) {
  const std::string n = std::to_string(i);
  return R"({"name": "Skin)" + n + R"(", "components": [{"type": "RectTransform"},
      {"type": "UIShopPanelSkinItem", "fields": {"_panelButton": {"ref": )" +
         std::to_string(100 + i) +
         R"(}, "_selectedBorderSprite": "sprites/shop_border_selected.json",
         "_notSelectedBorderSprite": "sprites/shop_border.json",
         "_lockedIconHolder": {"ref": )" +
         std::to_string(110 + i) + R"(}, "_unlockedIconHolder": {"ref": )" +
         std::to_string(120 + i) + R"(}, "_modelVisualPrefab": "Game/Player/Models/model_)" + n +
         R"("}}],
     "children": [{"name": "Button", "id": )" +
         std::to_string(100 + i) +
         R"(, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
       {"name": "Locked", "id": )" +
         std::to_string(110 + i) +
         R"(, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "Unlocked", "id": )" +
         std::to_string(120 + i) +
         R"(, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
}

// Fields refer to other nodes by "ref" number, so each id must stay unique in the scene. The items
// use 100 to 125 (100, 110 and 120 plus the index), clear of the fixed ids below 73; an eleventh
// skin would make button 110 clash with the first locked icon. Main and Shop start inactive, so
// nothing is on screen until a test shows a menu. The preview stage lies outside the UI tree and
// starts turned by 33 degrees, a value the sun test returns to.
std::string scene(int advertCost) {
  std::string items;
  // The comma goes before each item but the first, as JSON allows no trailing comma.
  for (int i = 0; i < game::shop::kSkinCount; ++i) items += (i ? "," : "") + item(i);
  return R"({"objects": [
  {"name": "GameController", "components": [
     {"type": "GameController", "fields": {"_managersHolder": {"ref": 2}}}],
   "children": [
     {"name": "Managers", "id": 2, "children": [
       {"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
         {"name": "Main", "active": false, "components": [{"type": "RectTransform"}, {"type": "UIMainMenu"}]},
         {"name": "Shop", "id": 40, "active": false, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "UIShopMenu", "fields": {"_uiCash": {"ref": 50}, "_closeButton": {"ref": 41},
               "_randomUnlockButton": {"ref": 60}, "_unlockRWButton": {"ref": 42},
               "_unlockRWButtonCost": )" +
         std::to_string(advertCost) + R"(, "_unlockRWButtonText": {"ref": 43},
               "_modelVisualHolder": {"ref": 70}, "_modelVisualLocalPosition": [0, 0.5, 0],
               "_modelVisualLocalRotation": [0, 90, 0], "_panelItemsHolder": {"ref": 44},
               "_lockedSelectorsHint": {"ref": 45}, "_selectedPs": {"ref": 71},
               "_previewStage": {"ref": 72}}}],
          "children": [
            {"name": "Close", "id": 41, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Advert", "id": 42, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [
              {"name": "Label", "id": 43, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Hint", "id": 45, "components": [{"type": "RectTransform"}]},
            {"name": "Items", "id": 44, "components": [{"type": "RectTransform"}], "children": [)" +
         items + R"(]},
            {"name": "Unlock", "id": 60, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
               {"type": "UIShopUnlockButton", "fields": {"_uiCash": {"ref": 50}, "_button": {"ref": 60},
                  "_unlockButtonSpriteOn": "sprites/button_orange.json", "_unlockButtonSpriteOff": "sprites/button_grey.json",
                  "_cashAmountText": {"ref": 61}, "_unlockCashAmount": [100, 200, 300, 400, 500, 600]}}], "children": [
              {"name": "Price", "id": 61, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Cash", "id": 50, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -100]}},
               {"type": "UICash", "fields": {"_cashText": {"ref": 51}, "_movementDurationMin": 0.2, "_movementDurationMax": 0.4,
                                             "_coinSpawnImagePrefab": "prefabs/ui/coin", "_spawnedCoinsHolder": {"ref": 52}}}],
             "children": [{"name": "Amount", "id": 51, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Coins", "id": 52, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]}]},
       {"name": "Ads", "components": [{"type": "ADManager", "fields": {"_managerID": "ad"}}]}]},
     {"name": "Preview", "id": 72, "rotation": [0, 33, 0], "children": [
       {"name": "Holder", "id": 70},
       {"name": "Burst", "id": 71, "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "looping": false, "bursts": [[0, 10]]}}]}]}]}
]})";
}

// The draw is tested without a scene: it takes the list of locked skins and a random source, so a
// seeded generator can stand in for the game's own. The lists include a single skin and ones with
// gaps, where a draw that returned a position in the list instead of the skin at that position
// would fail: for {3} it would give 0.
TEST(ShopDraw, TakesOnlyALockedSkinEachInTurnAndNoneWhenNothingIsLocked) {
  std::mt19937 gen(7);
  // uniform_int_distribution includes both its ends, so hi - 1 makes the upper bound exclusive:
  // rng(0, 5) gives 0 to 4.
  auto rng = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); };
  const std::vector<std::vector<int>> cases = {{1, 2, 3, 4, 5}, {3}, {2, 5}, {1, 4, 5}};
  for (const std::vector<int>& locked : cases) {
    SCOPED_TRACE(::testing::PrintToString(locked));
    std::set<int> seen;
    // With five locked skins and even odds, the chance that a given one is missed in 200 draws is
    // 0.8 to the power of 200, which is practically zero. A skin absent from the set therefore
    // points to the draw and not to bad luck.
    for (int k = 0; k < 200; ++k) {
      const std::optional<int> pick = game::shop::drawLocked(locked, rng);
      ASSERT_TRUE(pick);
      ASSERT_NE(std::find(locked.begin(), locked.end(), *pick), locked.end()) << *pick;
      seen.insert(*pick);
    }
    EXPECT_EQ(seen.size(), locked.size()) << "every locked skin can come up";
  }
  // An empty list gives an empty optional, so a caller has to check the result before using it as
  // an index.
  EXPECT_FALSE(game::shop::drawLocked({}, rng));
}

class ShopTest : public game::test::MenuTest {
 protected:
  // These values are handed to the base fixture as the store's starting content. No skin key is
  // among them, so an entry for skin 0 found later was written by the game.
  ShopTest()
      : MenuTest({{"globalSettingsInitialized", 1},
                  {"CashAmount", 0},
                  {"currentLevel", 1},
                  {"vibrationOn", 1}}) {}
  void SetUp() override { start(150); }
  // Loads the scene with the given advert amount and looks up the shop menu. The amount is part of
  // the scene text, so it has to be chosen before loading. Types are registered first, because the
  // scene and the model prefabs name their components by type. A failed ASSERT here, when called
  // from SetUp, keeps the test body from running with a null menu.
  void start(int advertCost) {
    // The preview models are the character's skins.
    engine::registerMovementTypes();
    game::registerPlayerTypes();
    // The qualified name is needed: start(int) hides the base class's start.
    MenuTest::start(scene(advertCost), {"Level_1"});
    ASSERT_NE(ui, nullptr);
    menu = ui->menuAs<game::UIShopMenu>(UIManager::MenuType::ShopMenu);
    ASSERT_NE(menu, nullptr);
  }

  // The tick after the call completes a frame, so that objects waiting for their end-of-frame
  // destroy are gone before a test looks.
  void showShop() {
    ui->showMenu(UIManager::MenuType::ShopMenu, true);
    world->tick();
  }
  // Paths are relative to the Shop node. The preview stage is not below it and has to be found
  // from the root, as holder() does.
  engine::GameObject* node(const std::string& path) {
    return find(root, "Managers/UI/Shop/" + path);
  }
  // The path must name an existing node with a Button, as neither pointer is checked before it is
  // dereferenced.
  engine::Button& button(const std::string& path) {
    return *node(path)->getComponent<engine::Button>();
  }
  game::UIShopPanelSkinItem& skin(int i) {
    return *node("Items/Skin" + std::to_string(i))->getComponent<game::UIShopPanelSkinItem>();
  }
  game::UIShopUnlockButton& unlock() {
    return *node("Unlock")->getComponent<game::UIShopUnlockButton>();
  }
  engine::Transform& holder() { return find(root, "Preview/Holder")->transform(); }
  // Reads the saved keys and not the items on screen, so it shows what would survive a restart.
  // The indices come out in ascending order, which lets tests compare the result with a plain
  // sorted list.
  std::vector<int> unlockedInStore() const {
    std::vector<int> out;
    for (int i = 0; i < game::shop::kSkinCount; ++i)
      if (store.getInt(game::shop::skinKey(i)) != 0) out.push_back(i);
    return out;
  }
  // Returned as a raw pointer because tests compare sprites by identity, against the pointer
  // sprite() gives for a path.
  const engine::Sprite* spriteOf(const std::string& path) {
    return node(path)->getComponent<engine::Image>()->sprite().get();
  }
  // Sprites are cached per path: the one a file names is this one.
  static const engine::Sprite* sprite(const std::string& path) {
    std::string error;
    auto s = engine::SpriteFile::load(path, error);
    EXPECT_TRUE(s) << error;
    return s.get();
  }
  // The live preview: the holder's children not waiting for their end-of-frame destroy.
  std::vector<engine::GameObject*> preview() {
    std::vector<engine::GameObject*> out;
    engine::Transform& h = holder();
    for (size_t i = 0; i < h.childCount(); ++i) {
      if (!h.getChild(i)->gameObject().isPendingDestroy())
        out.push_back(&h.getChild(i)->gameObject());
    }
    return out;
  }

  // Not owned. It is null until start() has found the menu in the loaded scene.
  game::UIShopMenu* menu = nullptr;
};

// The two keys are set after the scene has loaded but before the first opening, so the test also
// shows that items read the store when the shop is shown and not at load.
TEST_F(ShopTest, TheItemsComeFromTheStoreAndSkinZeroIsAlwaysUnlocked) {
  store.setInt("ModelSkin_3", 1);
  store.setInt("ModelSkinSelected", 3);
  showShop();
  EXPECT_EQ(unlockedInStore(), (std::vector<int>{0, 3})) << "skin 0's key is written 1";
  for (int i = 0; i < game::shop::kSkinCount; ++i) {
    SCOPED_TRACE(i);
    const bool unlocked = i == 0 || i == 3;
    EXPECT_EQ(skin(i).Index(), i);
    EXPECT_EQ(skin(i).Unlocked(), unlocked);
    EXPECT_EQ(skin(i).Selected(), i == 3);
    EXPECT_EQ(node("Items/Skin" + std::to_string(i) + "/Locked")->activeSelf(), !unlocked);
    EXPECT_EQ(node("Items/Skin" + std::to_string(i) + "/Unlocked")->activeSelf(), unlocked);
    EXPECT_EQ(spriteOf("Items/Skin" + std::to_string(i) + "/Button"),
              sprite(i == 3 ? "sprites/shop_border_selected.json" : "sprites/shop_border.json"));
  }
  EXPECT_EQ(menu->CurrentSelectedItem(), 3);
  // The preview is the selected skin's, placed and put on the interface's layer.
  ASSERT_EQ(preview().size(), 1u);
  engine::GameObject* model = preview()[0];
  EXPECT_EQ(model->name(), "model_3");
  EXPECT_EQ(model->layer(), engine::LayerMask::nameToLayer("UI"));
  // The layer has to reach the model's children too, as layers are held per object and setting the
  // root's alone would leave them behind.
  EXPECT_EQ(model->transform().getChild(0)->gameObject().layer(),
            engine::LayerMask::nameToLayer("UI"));
  EXPECT_NEAR(model->transform().localPosition().y, 0.5f, 1e-5f);
  // The angle is checked after half a second of running, so anything in the model that turned it
  // over time would be caught.
  world->run(0.5);
  EXPECT_NEAR(engine::eulerAngles(model->transform().localRotation()).y, 90.0f, 0.5f)
      << "the preview keeps the angle it is given";
  EXPECT_EQ(node("Advert/Label")->getComponent<engine::Text>()->text(), "+150");
}

// The price is the entry of _unlockCashAmount at the number of skins already unlocked, counting
// skin 0. With only skin 0 the count is 1 and entry 1 is 200; with skin 4 as well it is 2, giving
// 300; with five unlocked it is entry 5, 600. The first entry, 100, is never asked for, since skin
// 0 is always unlocked. With six unlocked no skin is left to sell and the button is hidden.
TEST_F(ShopTest, ThePriceRisesWithEverySkinUnlockedAndTheButtonGoesWithTheLast) {
  struct Case {
    std::vector<int> unlocked;  // besides skin 0
    const char* price;
    bool shown;
  };
  const Case cases[] = {{{}, "200", true},
                        {{4}, "300", true},
                        {{1, 2, 3, 4}, "600", true},
                        {{1, 2, 3, 4, 5}, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.unlocked));
    // Each key is written as 1 or 0, because the store carries over from the case before and a
    // skin left at 1 would raise the next price.
    for (int i = 1; i < game::shop::kSkinCount; ++i)
      store.setInt(game::shop::skinKey(i),
                   std::count(c.unlocked.begin(), c.unlocked.end(), i) ? 1 : 0);
    // More than the highest price, 600, so a lack of cash plays no part in these cases.
    store.setInt("CashAmount", 10000);
    menu->reset();  // the cash display reads the store again
    showShop();
    EXPECT_EQ(node("Unlock")->activeSelf(), c.shown);
    // A null price marks the case with the button hidden, where the label has no meaning.
    if (c.price) {
      EXPECT_EQ(node("Unlock/Price")->getComponent<engine::Text>()->text(), c.price);
    }
    // Undoes the hiding, so that a case which hides the button cannot affect one placed after it.
    node("Unlock")->setActive(true);
  }
}

// With only skin 0 unlocked the price is 200, and 150 in cash falls short of it. The button's look
// is one guard and the handler's own check is another; both are tested.
TEST_F(ShopTest, BelowThePriceTheButtonIsOffAndAClickThatComesAnywayUnlocksNothing) {
  store.setInt("CashAmount", 150);
  menu->reset();
  showShop();
  EXPECT_EQ(unlock().CashToUnlock(), 200);
  EXPECT_FALSE(unlock().CanUnlockItem());
  EXPECT_FALSE(button("Unlock").interactable());
  EXPECT_EQ(spriteOf("Unlock"), sprite("sprites/button_grey.json"));
  // Drops whatever opening the shop has recorded, so the empty list at the end speaks for the
  // click alone.
  haptics.clear();
  // Raised on the unlock component itself and not through Button::click(), so the event reaches
  // its listeners although the button is not interactable.
  unlock().ButtonClickEvent().raise();
  // Half a second gives an unlock or a payment that starts late the time to show up.
  world->run(0.5);
  EXPECT_EQ(unlockedInStore(), std::vector<int>{0});
  EXPECT_EQ(cash(), 150);
  EXPECT_TRUE(haptics.played().empty());
}

// Skins 0 and 2 are unlocked at the start, so the price is entry 2 of the list, 300, and 700 of
// the 1000 remains. The unlock makes the count 3, and the label moves on to 400.
TEST_F(ShopTest, ARandomUnlockTakesALockedSkinSelectsItAndPaysItsPrice) {
  store.setInt("ModelSkin_2", 1);
  store.setInt("CashAmount", 1000);
  menu->reset();
  showShop();
  EXPECT_TRUE(button("Unlock").interactable());
  EXPECT_EQ(spriteOf("Unlock"), sprite("sprites/button_orange.json"));
  button("Unlock").click();
  world->run(1.0);
  const std::vector<int> now = unlockedInStore();
  ASSERT_EQ(now.size(), 3u);
  // The draw is random, so the new skin is found by ruling out the two known ones. The size check
  // above ensures exactly one is left.
  int fresh = -1;
  for (int i : now)
    if (i != 0 && i != 2) fresh = i;
  ASSERT_GT(fresh, 0) << "a skin that was locked";
  EXPECT_TRUE(skin(fresh).Selected());
  EXPECT_FALSE(skin(2).Selected());
  EXPECT_EQ(store.getInt("ModelSkinSelected"), fresh);
  EXPECT_EQ(menu->CurrentSelectedItem(), fresh);
  EXPECT_EQ(cash(), 1000 - 300) << "two unlocked before: the third price";
  EXPECT_EQ(node("Unlock/Price")->getComponent<engine::Text>()->text(), "400");
  ASSERT_EQ(preview().size(), 1u);
  EXPECT_EQ(preview()[0]->name(), "model_" + std::to_string(fresh));
}

// Five clicks must clear five locked skins whatever the order of the draw, as an unlocked skin is
// never drawn again. The prices run from 200 to 600 and add up to 2000, which leaves 3000 of the
// 5000.
TEST_F(ShopTest, UnlockingEverySkinSpendsThePriceListAndThenTheButtonIsGone) {
  store.setInt("CashAmount", 5000);
  menu->reset();
  showShop();
  for (int k = 0; k < 5; ++k) {
    button("Unlock").click();
    // Each unlock gets time to finish before the next click, which needs the new price and the new
    // list of locked skins.
    world->run(0.7);
  }
  EXPECT_EQ(unlockedInStore(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(cash(), 5000 - (200 + 300 + 400 + 500 + 600));
  EXPECT_FALSE(node("Unlock")->activeSelf());
}

// The label says 150, which is paid as 75 coins worth 2 each, so the full 150 arrives. Starting
// from 10, a watched advert leaves 160, and the other two cases leave 10.
TEST_F(ShopTest, TheAdvertPaysHalfItsLabelInCoinsOfTwoOnlyWhenWatched) {
  struct Case {
    const char* what;
    bool ready, watched;
    int paid;
  };
  const Case cases[] = {{"watched", true, true, 150},
                        {"closed early", true, false, 0},
                        {"no advert to show", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.setInt("CashAmount", 10);
    menu->reset();
    // Readiness and outcome are set before the shop opens, and the recorded calls are cleared so
    // that a request from an earlier case is not counted again.
    publisher.setRewardedReady(c.ready);
    publisher.setRewardedWatched(c.watched);
    publisher.clear();
    showShop();
    button("Advert").click();
    world->run(1.0);  // the coins land
    EXPECT_EQ(cash(), 10 + c.paid);
    bool asked = false;
    for (const auto& call : publisher.calls())
      asked |= call.call == "showRewarded" && call.location == "ShopMenuSkinUnlock";
    // A request goes out only when an advert is ready. In the last case "watched" is true, yet
    // nothing is asked for and nothing is paid.
    EXPECT_EQ(asked, c.ready);
    EXPECT_EQ(unlockedInStore(), std::vector<int>{0}) << "an advert gives cash, never a skin";
  }
}

// Replaces SetUp because the advert amount is fixed when the scene loads, so a test body would be
// too late to change it.
class OddAdvertShopTest : public ShopTest {
 protected:
  void SetUp() override { start(151); }
};

// Half of 151 in whole numbers is 75 coins, and 75 times 2 is 150. The label still shows the full
// 151.
TEST_F(OddAdvertShopTest, AnOddPromisePaysOneLessThanItSays) {
  showShop();
  EXPECT_EQ(node("Advert/Label")->getComponent<engine::Text>()->text(), "+151");
  button("Advert").click();
  world->run(1.0);
  EXPECT_EQ(cash(), 150);
}

TEST_F(ShopTest, ALockedItemIgnoresClicksAndTheSelectedOneRebuildsItsPreview) {
  showShop();
  world->run(0.2);
  ASSERT_EQ(preview().size(), 1u);
  // Kept to tell one model from another by address: the same pointer means nothing was rebuilt.
  // After a rebuild it is only compared, never followed, as the object may be gone.
  engine::GameObject* first = preview()[0];
  button("Items/Skin4/Button").click();
  world->tick();
  EXPECT_FALSE(skin(4).Selected());
  EXPECT_EQ(store.getInt("ModelSkinSelected"), 0);
  EXPECT_EQ(preview().size(), 1u);
  EXPECT_EQ(preview()[0], first) << "nothing rebuilt for a locked item";

  auto* burst = find(root, "Preview/Burst")->getComponent<engine::ParticleSystem>();
  // Stopped first, because opening the shop may have started it; playing afterwards is then the
  // work of the click.
  burst->stop();
  haptics.clear();
  button("Items/Skin0/Button").click();
  // Checked before any tick, so the burst and the haptic have to come from within the click
  // itself.
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_EQ(haptics.played(), std::vector<engine::HapticPattern>{engine::HapticPattern::Selection});
  world->tick();
  ASSERT_EQ(preview().size(), 1u);
  EXPECT_NE(preview()[0], first) << "the preview is made again";
}

// The selection has to outlive a menu reset. The reset removes the preview model, and the next
// opening builds it again from the stored index, 5.
TEST_F(ShopTest, SelectingAnUnlockedSkinStoresItAndTheNextOpeningShowsIt) {
  store.setInt("ModelSkin_5", 1);
  showShop();
  button("Items/Skin5/Button").click();
  world->tick();
  EXPECT_EQ(store.getInt("ModelSkinSelected"), 5);
  EXPECT_TRUE(skin(5).Selected());
  EXPECT_FALSE(skin(0).Selected());
  ui->showMenu(UIManager::MenuType::MainMenu, true);
  world->tick();
  ui->resetAllMenu(true);  // a level load
  world->tick();
  EXPECT_TRUE(preview().empty()) << "a reset takes the preview away";
  showShop();
  EXPECT_TRUE(skin(5).Selected());
  ASSERT_EQ(preview().size(), 1u);
  EXPECT_EQ(preview()[0]->name(), "model_5");
}

// Both fog settings are tried, because the shop must put back the value it found: simply turning
// fog on when it closes would pass the first case and fail the second.
TEST_F(ShopTest, OnScreenTheBannerAndTheFogGoAndComeBackAsTheyWere) {
  struct Case {
    bool fog;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.fog);
    engine::RenderSettings::setFog(c.fog);
    publisher.clear();
    // Menus hide the shop at every change; a shop that is not on screen leaves both alone.
    ui->showMenu(UIManager::MenuType::MainMenu, true);
    EXPECT_EQ(engine::RenderSettings::fog(), c.fog);
    showShop();
    EXPECT_FALSE(engine::RenderSettings::fog());
    ui->showMenu(UIManager::MenuType::MainMenu, true);
    EXPECT_EQ(engine::RenderSettings::fog(), c.fog);
    // A second change while the shop is already hidden must not show the banner again, hence
    // exactly one hide and one show in the list below.
    ui->showMenu(UIManager::MenuType::MainMenu, true);
    std::vector<std::string> banner;
    for (const auto& call : publisher.calls())
      if (call.call == "showBanner" || call.call == "hideBanner") banner.push_back(call.call);
    EXPECT_EQ(banner, (std::vector<std::string>{"hideBanner", "showBanner"}));
  }
  // The render settings are global, so fog is switched off again for the tests that follow.
  engine::RenderSettings::setFog(false);
}

// The preview faces its camera; the camera must look the way the level's sun shines, or the
// skin shows the side the sun leaves to the ambient light and reads darker than in play.
TEST_F(ShopTest, OnOpeningThePreviewTurnsSoTheLevelsSunLightsTheSkinsFront) {
  engine::GameObject* sunObject = world->create("Sun");
  engine::Light* sun = &sunObject->addComponent<engine::Light>();
  engine::RenderSettings::setSun(sun);
  engine::Transform& stage = find(root, "Preview")->transform();
  struct Case {
    engine::Vector3 sunAngles;
  };
  // The pitches stay well below 90 degrees, so the sun's direction always keeps a horizontal part.
  // Straight down, that part would be zero and could not be normalized.
  for (const Case c :
       {Case{{50, -30, 0}}, Case{{35, 40, 0}}, Case{{60, 170, 0}}, Case{{20, -95, 0}}}) {
    SCOPED_TRACE(::testing::PrintToString(c.sunAngles.y));
    sunObject->transform().setRotation(engine::euler(c.sunAngles));
    showShop();
    engine::Vector3 along = sun->direction();
    // Only the heading matters, as the stage turns about the vertical. A sun at pitch 35 and yaw
    // 40 should leave the stage facing yaw 40, level.
    along.y = 0;
    along = glm::normalize(along);
    const engine::Vector3 looks = stage.forward();
    EXPECT_NEAR(looks.y, 0.0f, 1e-4f) << "turned about the vertical only";
    // A dot product of 0.9999 between unit vectors allows an error of about 0.8 degrees.
    EXPECT_GT(glm::dot(looks, along), 0.9999f) << "the camera looks the way the sun shines";
    ASSERT_EQ(preview().size(), 1u);
    // The model keeps its angle to the camera: the side it shows is the one the sun lights.
    EXPECT_NEAR(engine::eulerAngles(preview()[0]->transform().localRotation()).y, 90.0f, 1e-3f);
    // Leaves the shop so that the next case is a fresh opening, which is when the stage turns.
    ui->showMenu(UIManager::MenuType::MainMenu, true);
    world->tick();
  }
  // Without a sun there is nothing to turn to: the stage keeps the angle it has.
  engine::RenderSettings::setSun(nullptr);
  engine::destroyImmediate(sunObject);
  // The cases above have turned the stage, so it is set back to a known angle before the opening
  // without a sun.
  stage.setRotation(engine::euler({0, 33, 0}));
  showShop();
  EXPECT_NEAR(engine::eulerAngles(stage.rotation()).y, 33.0f, 1e-3f);
}

// At a time scale of 0.1 the two clocks are far apart. After 1.8 + 0.4 = 2.2 real seconds only
// 0.22 seconds of game time have gone by, so a hint timed by the game clock would still be showing
// at the end.
TEST_F(ShopTest, TheLockedHintStaysTwoSecondsOfRealTimeEvenInSlowMotion) {
  showShop();
  engine::GameObject* hint = node("Hint");
  EXPECT_FALSE(hint->activeSelf());
  engine::Time::setTimeScale(0.1f);
  menu->showLockedSelectorsHint();
  EXPECT_TRUE(hint->activeSelf());
  // The first call's feedback is dropped, so that any entry recorded after this belongs to the
  // second call.
  haptics.clear();
  menu->showLockedSelectorsHint();
  EXPECT_TRUE(haptics.played().empty()) << "already shown: nothing";
  world->run(1.8);
  EXPECT_TRUE(hint->activeSelf());
  world->run(0.4);
  EXPECT_FALSE(hint->activeSelf());
  // The time scale is global and would slow down later tests if it stayed at 0.1.
  engine::Time::setTimeScale(1.0f);
}

}  // namespace
