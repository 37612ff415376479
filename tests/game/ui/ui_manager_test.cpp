// SPDX-License-Identifier: MIT
// The menu registry: registration of the menus below it (inactive ones too, one per type),
// the loading menu when ready, showing with and without hiding the others, hiding and
// resetting everything, destroyed menus, and the menu_shown / menu_hidden lines.
#include "game/ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_loading_menu.hpp"
#include "game/ui/ui_main_menu.hpp"
#include "game/ui/ui_restart_level_menu.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using game::UIBaseMenu;
using game::UIManager;
using MenuType = UIManager::MenuType;

namespace {

// A menu of any type that records what the registry asks of it.
class ProbeMenu : public UIBaseMenu {
 public:
  void configure(UIManager::MenuType type, std::vector<std::string>* log) {
    _menuType = type;
    _log = log;
  }
  void initializeVirtual() override { add("init"); }
  void show() override {
    add("show");
    UIBaseMenu::show();
  }
  void hide() override {
    add("hide");
    UIBaseMenu::hide();
  }
  void reset() override { add("reset"); }
  UIManager* manager() const { return uiManager(); }

 private:
  void add(const char* what) {
    if (_log) _log->push_back(std::string(UIManager::menuTypeName(_menuType)) + "." + what);
  }
  std::vector<std::string>* _log = nullptr;
};

struct UIManagerTest : ::testing::Test {
  engine::test::TestWorld world;
  std::vector<std::string> calls;
  std::vector<std::string> lines;  // "menu_shown LoadingMenu"
  int listener = 0;
  UIManager* manager = nullptr;
  std::map<MenuType, ProbeMenu*> menus;

  void SetUp() override {
    world.engine().addModule<engine::TweenModule>();
    listener = engine::EventLog::addListener([this](const engine::EventLine& entry) { const engine::Json& j = entry.json();
      std::string event = j["event"];
      if (event == "menu_shown" || event == "menu_hidden")
        lines.push_back(event + " " + j["menu"].get<std::string>());
    });
    engine::GameObject* root = world.create("UIManager");
    manager = &root->addComponent<UIManager>();
    // As in the boot scene: every menu but the loading menu starts inactive.
    for (MenuType type : {MenuType::LoadingMenu, MenuType::MainMenu, MenuType::GameMenu,
                          MenuType::RestartMenu, MenuType::EndLevelMenu}) {
      engine::GameObject* o =
          world.create(std::string(UIManager::menuTypeName(type)), &root->transform());
      if (type != MenuType::LoadingMenu) o->setActive(false);
      ProbeMenu& m = o->addComponent<ProbeMenu>();
      m.configure(type, &calls);
      menus[type] = &m;
    }
  }
  void TearDown() override { engine::EventLog::removeListener(listener); }

  bool shown(MenuType type) const { return menus.at(type)->gameObject().activeSelf(); }
  std::vector<MenuType> visibleMenus() const {
    std::vector<MenuType> out;
    for (auto& [type, m] : menus)
      if (m->gameObject().activeSelf()) out.push_back(type);
    return out;
  }
};

TEST_F(UIManagerTest, ReadyRegistersEveryMenuInOrderAndShowsOnlyTheLoadingMenu) {
  EXPECT_EQ(manager->ID(), "ui");
  EXPECT_EQ(manager->CurrentStatus(), game::Manager::Status::NotReady);
  manager->initializeVirtual();
  EXPECT_EQ(manager->CurrentStatus(), game::Manager::Status::Ready);
  ASSERT_EQ(manager->menus().size(), 5u);
  EXPECT_EQ(manager->menus()[0].get(), menus[MenuType::LoadingMenu]);
  EXPECT_EQ(manager->menus()[4].get(), menus[MenuType::EndLevelMenu]);
  EXPECT_EQ(visibleMenus(), std::vector<MenuType>{MenuType::LoadingMenu});
  // The loading menu was on screen, so hiding it before the show is written too.
  EXPECT_EQ(lines, (std::vector<std::string>{"menu_hidden LoadingMenu", "menu_shown LoadingMenu"}));
  // Menus that were never active still find their registry once they first show.
  manager->showMenu(MenuType::GameMenu, true);
  EXPECT_EQ(menus[MenuType::GameMenu]->manager(), manager);
}

TEST_F(UIManagerTest, ShowMenuWithHideOthersLeavesOneMenuAndHidesTheRequestedOneFirst) {
  manager->initializeVirtual();
  calls.clear();
  lines.clear();
  manager->showMenu(MenuType::MainMenu, true);
  EXPECT_EQ(visibleMenus(), std::vector<MenuType>{MenuType::MainMenu});
  // Every menu is hidden in list order, the requested one too, and only then shown; its
  // creation step runs inside its first show.
  EXPECT_EQ(calls, (std::vector<std::string>{"LoadingMenu.hide", "MainMenu.hide", "GameMenu.hide",
                                             "RestartMenu.hide", "EndLevelMenu.hide",
                                             "MainMenu.show", "MainMenu.init"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"menu_hidden LoadingMenu", "menu_shown MainMenu"}));

  // Shown again over itself: hidden, then shown.
  lines.clear();
  manager->showMenu(MenuType::MainMenu, true);
  EXPECT_EQ(lines, (std::vector<std::string>{"menu_hidden MainMenu", "menu_shown MainMenu"}));

  EXPECT_EQ(manager->shownMenu(), menus[MenuType::MainMenu]);

  // Without hide-others the menus pile up; the first in list order counts as shown.
  manager->showMenu(MenuType::RestartMenu, false);
  EXPECT_EQ(visibleMenus(), (std::vector<MenuType>{MenuType::MainMenu, MenuType::RestartMenu}));
  EXPECT_EQ(manager->shownMenu(), menus[MenuType::MainMenu]);
  manager->hideAllMenu(false);
  EXPECT_EQ(manager->shownMenu(), nullptr);
}

TEST_F(UIManagerTest, TypesWithoutAMenuAreIgnored) {
  manager->initializeVirtual();
  manager->showMenu(MenuType::MainMenu, true);
  calls.clear();
  lines.clear();
  manager->showMenu(MenuType::ShopMenu, true);  // no shop in this tree
  manager->hideMenu(MenuType::ShopMenu, true);
  manager->showMenu(MenuType::BaseMenu, true);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(visibleMenus(), std::vector<MenuType>{MenuType::MainMenu});
}

TEST_F(UIManagerTest, ResetAllMenuResetsEachThenHidesEverything) {
  manager->initializeVirtual();
  manager->showMenu(MenuType::GameMenu, true);
  manager->showMenu(MenuType::RestartMenu, false);
  calls.clear();
  lines.clear();
  manager->resetAllMenu(true);
  EXPECT_TRUE(visibleMenus().empty());
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "LoadingMenu.reset", "LoadingMenu.hide", "MainMenu.reset", "MainMenu.hide",
                       "GameMenu.reset", "GameMenu.hide", "RestartMenu.reset", "RestartMenu.hide",
                       "EndLevelMenu.reset", "EndLevelMenu.hide"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"menu_hidden GameMenu", "menu_hidden RestartMenu"}));

  // Without hide-after nothing leaves the screen.
  manager->showMenu(MenuType::MainMenu, true);
  calls.clear();
  manager->resetAllMenu(false);
  EXPECT_EQ(visibleMenus(), std::vector<MenuType>{MenuType::MainMenu});
  EXPECT_EQ(calls.size(), 5u);
}

TEST_F(UIManagerTest, HideAllMenuResetsFirstOnlyWhenAsked) {
  manager->initializeVirtual();
  calls.clear();
  manager->hideAllMenu(false);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.ends_with(".reset"); }),
            0);
  calls.clear();
  manager->hideAllMenu(true);
  EXPECT_EQ(calls[0], "LoadingMenu.reset");
  EXPECT_EQ(calls[1], "LoadingMenu.hide");
  EXPECT_TRUE(visibleMenus().empty());
}

TEST_F(UIManagerTest, DestroyedMenusAreSkipped) {
  manager->initializeVirtual();
  engine::destroyImmediate(&menus[MenuType::GameMenu]->gameObject());
  menus.erase(MenuType::GameMenu);
  calls.clear();
  manager->showMenu(MenuType::GameMenu, true);  // registered, but gone: only the hides run
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(manager->GameMenu(), nullptr);
  manager->resetAllMenu(true);
  EXPECT_TRUE(visibleMenus().empty());
}

TEST_F(UIManagerTest, ASecondMenuOfATypeIsRefusedWithAnError) {
  engine::test::LogCapture log;
  engine::GameObject* extra = world.create("SecondMain", &manager->transform());
  ProbeMenu& second = extra->addComponent<ProbeMenu>();
  second.configure(MenuType::MainMenu, &calls);
  manager->initializeVirtual();
  EXPECT_EQ(manager->menus().size(), 5u);
  EXPECT_EQ(manager->menu(MenuType::MainMenu), menus[MenuType::MainMenu]);
  EXPECT_TRUE(log.contains("SecondMain"));
  ASSERT_EQ(log.problems().size(), 1u);
}

TEST(UIManagerTypes, TypedPropertiesViewTheRegisteredMenuAsItsClass) {
  engine::test::TestWorld world;
  world.engine().addModule<engine::TweenModule>();
  engine::GameObject* root = world.create("UIManager");
  UIManager& manager = root->addComponent<UIManager>();
  auto& loading = world.create("Loading", &root->transform())->addComponent<game::UILoadingMenu>();
  auto& main = world.create("Main", &root->transform())->addComponent<game::UIMainMenu>();
  auto& gameMenu = world.create("Game", &root->transform())->addComponent<game::UIGameMenu>();
  auto& restart =
      world.create("Restart", &root->transform())->addComponent<game::UIRestartLevelMenu>();
  // A menu tagged with a type its class does not serve is registered, but no typed view.
  ProbeMenu& odd = world.create("Odd", &root->transform())->addComponent<ProbeMenu>();
  odd.configure(MenuType::EndLevelMenu, nullptr);
  manager.initializeVirtual();
  EXPECT_EQ(manager.UILoadingMenu(), &loading);
  EXPECT_EQ(manager.MainMenu(), &main);
  EXPECT_EQ(manager.GameMenu(), &gameMenu);
  EXPECT_EQ(manager.RestartLevelMenu(), &restart);
  EXPECT_EQ(manager.menu(MenuType::EndLevelMenu), &odd);
  EXPECT_EQ(manager.menuAs<game::UIGameMenu>(MenuType::EndLevelMenu), nullptr);
  EXPECT_EQ(UIManager::menuTypeName(MenuType::RestartMenu), "RestartMenu");
}

}  // namespace
