// SPDX-License-Identifier: MIT
// The four simple menus as the boot scene wires them: the main menu's hint, settings panel
// and shop button; the game menu's continue button; and the boot scene file itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/event_log.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_loading_menu.hpp"
#include "game/ui/ui_main_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_restart_level_menu.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "game/ui/ui_settings_panel.hpp"
#include "game/ui/ui_swipe_hint.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

using game::UIManager;
using game::test::find;
using MenuType = UIManager::MenuType;

namespace {

// Every menu starts inactive under the object with the UIManager, and refs connect fields to
// objects by id. A menu's type comes from its _menuType field, so two plain UILoadingMenu objects
// can serve as the shop and end-of-level menus that the buttons lead to.
const char* kMenusScene = R"({"objects": [
  {"name": "UI", "id": 1, "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
    {"name": "Loading", "active": false, "components": [{"type": "RectTransform"},
                                                        {"type": "UILoadingMenu"}]},
    {"name": "Main", "active": false, "components": [
       {"type": "RectTransform"},
       {"type": "UIMainMenu", "fields": {"_uiSwipeHint": {"ref": 11}, "_uiSettingsPanel": {"ref": 12},
                                         "_showShopMenuButton": {"ref": 13}}}],
     "children": [
       {"name": "Hint", "id": 11, "components": [
          {"type": "RectTransform"},
          {"type": "UISwipeHint", "fields": {"_blinkTransform": {"ref": 14}}}],
        "children": [{"name": "Marker", "id": 14, "components": [{"type": "RectTransform"}]}]},
       {"name": "Settings", "id": 12, "components": [
          {"type": "RectTransform"},
          {"type": "UISettingsPanel", "fields": {"_openButton": {"ref": 15}, "_panel": {"ref": 16}}}],
        "children": [
          {"name": "Open", "id": 15, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                   {"type": "Button"}]},
          {"name": "Panel", "id": 16, "active": false, "components": [{"type": "RectTransform"}]}]},
       {"name": "Shop", "id": 13, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                {"type": "Button"}]}]},
    {"name": "Game", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "UIGameMenu", "fields": {"_continueButton": {"ref": 21}}}],
     "children": [{"name": "Continue", "id": 21, "components": [{"type": "RectTransform"},
                                                               {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Restart", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "UIRestartLevelMenu", "fields": {"_restartLevelButton": {"ref": 31}}}],
     "children": [{"name": "Button", "id": 31, "components": [{"type": "RectTransform"},
                                                             {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Shop menu", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "UILoadingMenu", "fields": {"_menuType": "ShopMenu"}}]},
    {"name": "End menu", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "UILoadingMenu", "fields": {"_menuType": "EndLevelMenu"}}]}
  ]}
]})";

// Loads the scene above and readies the manager, without a game controller. The tests then change
// menus through the manager or click buttons found by path, and look at which objects are active.
struct MenusTest : ::testing::Test {
  engine::test::TestWorld world;
  engine::GameObject* root = nullptr;
  UIManager* manager = nullptr;
  void SetUp() override {
    world.engine().addModule<engine::TweenModule>();
    root = game::test::loadScene(kMenusScene);
    manager = root->getComponent<UIManager>();
    // With no controller in the scene to start the manager, the fixture does it by hand. This
    // registers the menus and puts the loading menu on screen, and showMenu relies on that
    // registration.
    manager->initializeVirtual();
  }
  // Paths start below the UI root. The result is the object's own active flag, whatever the state
  // of its parents.
  bool active(const char* path) { return find(root, path)->activeSelf(); }
  // The path must name an existing object with a Button, because the result is dereferenced at
  // once.
  engine::Button& button(const char* path) {
    return *find(root, path)->getComponent<engine::Button>();
  }
};

TEST_F(MenusTest, TheMainMenuBringsItsHintPanelAndShopButtonWithIt) {
  game::UIMainMenu* main = manager->MainMenu();
  // Stops the test here if the menu was not registered, before the pointer is used below.
  ASSERT_NE(main, nullptr);
  // Shows that ref 11 in the scene was resolved to the component on the Hint object.
  EXPECT_EQ(main->UISwipeHint(), find(root, "Main/Hint")->getComponent<game::UISwipeHint>());
  manager->showMenu(MenuType::MainMenu, true);
  EXPECT_TRUE(active("Main/Hint"));
  EXPECT_TRUE(main->UISwipeHint()->isPlaying());
  EXPECT_TRUE(active("Main/Settings"));
  EXPECT_TRUE(active("Main/Shop"));

  // Opens the panel, so the reset that follows has something to close.
  button("Main/Settings/Open").click();
  EXPECT_TRUE(main->UISettingsPanel()->isPanelOpen());
  // A reset (restart or next level) closes the inner panel and parks the hint.
  manager->resetAllMenu(false);
  EXPECT_FALSE(main->UISettingsPanel()->isPanelOpen());
  EXPECT_FALSE(main->UISwipeHint()->isPlaying());
  // resetAllMenu(false) resets the menus without hiding them, so the main menu stays on screen.
  EXPECT_TRUE(active("Main"));

  manager->showMenu(MenuType::GameMenu, true);
  EXPECT_FALSE(active("Main"));
  // An inactive parent would not clear its children's own flags, so these checks hold only because
  // the menu hides its hint, settings and shop button one by one.
  EXPECT_FALSE(active("Main/Hint"));
  EXPECT_FALSE(active("Main/Settings"));
  EXPECT_FALSE(active("Main/Shop"));
}

TEST_F(MenusTest, TheShopButtonShowsTheShopMenuAlone) {
  manager->showMenu(MenuType::MainMenu, true);
  // The click needs no controller: it goes from the menu to the manager, which hides the others
  // and shows the menu registered as ShopMenu.
  button("Main/Shop").click();
  EXPECT_TRUE(active("Shop menu"));
  EXPECT_FALSE(active("Main"));
}

TEST_F(MenusTest, TheContinueButtonAppearsOnlyWhenAskedAndGoesWithTheMenu) {
  manager->showMenu(MenuType::GameMenu, true);
  game::UIGameMenu* menu = manager->GameMenu();
  ASSERT_NE(menu, nullptr);
  // Checked after the show, since showing the game menu must not bring the button along.
  EXPECT_FALSE(menu->ContinueButtonShown());
  menu->showContinueButton();
  EXPECT_TRUE(menu->ContinueButtonShown());
  // Shown again over itself, the game menu is hidden first: the button goes.
  manager->showMenu(MenuType::GameMenu, true);
  EXPECT_FALSE(menu->ContinueButtonShown());
  menu->showContinueButton();
  // With false no menu is hidden first, so the hide that would take the button away does not run.
  manager->showMenu(MenuType::GameMenu, false);  // a show alone leaves it
  EXPECT_TRUE(menu->ContinueButtonShown());
}

TEST_F(MenusTest, ContinueLeadsToTheEndOfLevelMenu) {
  // No game controller here, so no advert to wait for: the end menu comes at once.
  manager->showMenu(MenuType::GameMenu, true);
  manager->GameMenu()->showContinueButton();
  button("Game/Continue").click();
  EXPECT_TRUE(active("End menu"));
  EXPECT_FALSE(active("Game"));
}

TEST_F(MenusTest, TheRestartButtonWithoutAControllerChangesNothing) {
  manager->showMenu(MenuType::RestartMenu, true);
  ASSERT_NE(manager->RestartLevelMenu(), nullptr);
  // A restart goes through the game controller, and none exists here, so the click leaves the
  // restart menu where it was.
  button("Restart/Button").click();
  EXPECT_TRUE(active("Restart"));
}

// The boot scene's controller over a holder with the menus and the settings panel; levels
// are built empty, so the whole round trip runs in the test.
const char* kControllerScene = R"({"objects": [
  {"name": "GameController", "id": 1, "components": [
     {"type": "GameController", "fields": {"_debugMode": true, "_managersHolder": {"ref": 2}}}],
   "children": [
     {"name": "Managers", "id": 2, "children": [
       {"name": "UI", "id": 3, "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
         {"name": "Main", "active": false, "components": [
            {"type": "RectTransform"},
            {"type": "UIMainMenu", "fields": {"_uiSettingsPanel": {"ref": 12}}}],
          "children": [
            {"name": "Settings", "id": 12, "components": [
               {"type": "RectTransform"},
               {"type": "UISettingsPanel", "fields": {"_openButton": {"ref": 15}, "_panel": {"ref": 16},
                                                      "_vibrationChecker": {"ref": 17}}}],
             "children": [
               {"name": "Open", "id": 15, "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                        {"type": "Button"}]},
               {"name": "Panel", "id": 16, "active": false, "components": [{"type": "RectTransform"}],
                "children": [
                  {"name": "Vibration", "id": 17, "components": [
                     {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
                     {"type": "UISettingsChecker", "fields": {"_checkButton": {"ref": 17}}}]}]}]}]},
         {"name": "Restart", "active": false, "components": [
            {"type": "RectTransform"},
            {"type": "UIRestartLevelMenu", "fields": {"_restartLevelButton": {"ref": 31}}}],
          "children": [{"name": "Button", "id": 31, "components": [
             {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]}
]})";

// Runs the whole chain from a click to the controller and back. The store and the haptics stand
// outside the inner block so that they outlive the world, whose objects may still use them while
// it is torn down.
TEST(MenusWithTheController, RestartAndSettingsGoThroughTheGameController) {
  engine::MemoryKeyValueStore store;
  // The store is set by pointer before the world exists, so the controller's settings are read
  // from it and written to it from the start.
  engine::KeyValueStore::setCurrent(&store);
  engine::RecordingHaptics haptics;
  engine::ScopedCurrent<engine::Haptics> currentHaptics(haptics);
  {
    engine::test::TestWorld world;
    world.engine().addModule<engine::TweenModule>();
    // The two entries have no scene file behind them; the builder set below supplies their
    // content.
    engine::SceneManager::setBuildList({{"Main", ""}, {"Level_1", ""}});
    int loads = 0;
    // The builder catches the local counter by reference, so it has to be removed again before
    // this block ends.
    engine::SceneManager::setSceneBuilder(
        [&](int, const engine::SceneInfo&, std::vector<std::unique_ptr<engine::GameObject>>& roots,
            std::string&) {
          // Counting the builds shows how often a level was really loaded. The boot objects do not
          // add to it, as loadScene brings them in by another way.
          ++loads;
          roots.push_back(engine::GameObject::createDetached("LevelRoot"));
          return true;
        });
    engine::GameObject* root = game::test::loadScene(kControllerScene);
    world.run(0.5);  // managers ready, the level loaded, the main menu on screen
    // Exactly one level load so far, which gives the restart below a known starting count.
    ASSERT_EQ(loads, 1);
    game::GameController* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    UIManager* ui = controller->UIManagerObject();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->shownMenu(), ui->MainMenu());

    // The panel reads and writes the controller's settings, and taps through it.
    controller->GameSettings()->setVibration(false);
    find(root, "Managers/UI/Main/Settings/Open")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(haptics.played().empty());
    // The checker's _checkButton refers to its own object, so clicking that object flips the
    // setting. From off it goes to on, the store then holds 1, and this same click already plays
    // one heavy impact.
    find(root, "Managers/UI/Main/Settings/Panel/Vibration")
        ->getComponent<engine::Button>()
        ->click();
    EXPECT_TRUE(controller->GameSettings()->Vibration());
    EXPECT_EQ(store.getInt("vibrationOn"), 1);
    EXPECT_EQ(haptics.played(),
              std::vector<engine::HapticPattern>{engine::HapticPattern::HeavyImpact});

    // The restart button reloads the level: every menu reset and hidden, then the main
    // menu again once the level is back.
    ui->showMenu(MenuType::RestartMenu, true);
    find(root, "Managers/UI/Restart/Button")->getComponent<engine::Button>()->click();
    // Read before any tick: the menus are hidden within the click itself, while the level comes
    // back only as frames run.
    EXPECT_EQ(ui->shownMenu(), nullptr);
    // Two ticks are enough for the reload, which raises the build count from 1 to 2 and brings the
    // main menu back.
    world.tick(2);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(ui->shownMenu(), ui->MainMenu());
    engine::SceneManager::setSceneBuilder({});
  }
  // The store is a local of this test, so the pointer to it is withdrawn before it goes out of
  // scope.
  engine::KeyValueStore::setCurrent(nullptr);
}

// The assets folder: ctest names it; a direct run finds it in the source tree.
std::string assetsDir() {
  // getenv gives null only when the variable is absent, so one that is set but empty still wins
  // over the source tree.
  if (const char* env = std::getenv("HR_ASSETS")) return env;
  return (std::filesystem::path(HR_TEST_SOURCE_DIR) / "assets").string();
}

// Loads the real scene file and looks at the objects without running a frame, so what it checks is
// the wiring written in the file and not what the managers do at start.
TEST(BootScene, HoldsTheControllerManagersAndEveryMenuWired) {
  engine::test::TestWorld world;
  game::test::registerTypes();
  // The loader creates components from their type names, so the game's types must be registered
  // before the file is read.
  game::registerGameTypes();
  std::string error;
  // The data layer is installed first because the scene is then asked for by a path relative to
  // the assets folder.
  ASSERT_TRUE(engine::installDataLayer(assetsDir(), error)) << error;
  // This vector owns the loaded tree. The raw pointers taken from it below are good only while it
  // lives, and being declared after the world it is destroyed before it.
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  ASSERT_TRUE(engine::SceneLoader::loadFile("scenes/main.json", roots, error)) << error;
  // The file must have a single root, since everything below is looked up under the first one.
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject* controller = roots[0].get();
  engine::GameObject* ui = find(controller, "Managers/UIManager");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->getComponent<UIManager>()->ID(), "ui");
  EXPECT_NE(find(controller, "Managers/ADManager"), nullptr);
  EXPECT_NE(find(controller, "Managers/CameraManager"), nullptr);
  // One menu of each type up to the shop, which comes with the shop itself.
  std::map<MenuType, int> count;
  // The true argument includes inactive objects, which matters because menus may start inactive. A
  // type met for the first time starts at zero in the map, so a missing menu reads as 0 and fails
  // the check for 1.
  for (auto* menu : ui->getComponentsInChildren<game::UIBaseMenu>(true)) ++count[menu->MenuType()];
  for (MenuType type :
       {MenuType::LoadingMenu, MenuType::MainMenu, MenuType::GameMenu, MenuType::RestartMenu})
    EXPECT_EQ(count[type], 1) << UIManager::menuTypeName(type);
  // The typed lookup also shows that the main menu has the right class, which the count by type
  // alone does not.
  auto* main = ui->getComponentInChildren<game::UIMainMenu>(true);
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main->UISwipeHint(), nullptr);
  EXPECT_NE(main->UISettingsPanel(), nullptr);
  auto* game = ui->getComponentInChildren<game::UIGameMenu>(true);
  ASSERT_NE(game, nullptr);
  // A null here would mean that the game menu's field for that element refers to nothing in the
  // scene file.
  EXPECT_NE(game->UICash(), nullptr);
  EXPECT_NE(game->UIProgressBar(), nullptr);
  EXPECT_NE(game->UIScoreBonusText(), nullptr);
  EXPECT_NE(game->UIFeverMode(), nullptr);
}

}  // namespace
