// SPDX-License-Identifier: MIT
#include "game/ui/ui_manager.hpp"

#include <algorithm>

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_loading_menu.hpp"
#include "game/ui/ui_main_menu.hpp"
#include "game/ui/ui_restart_level_menu.hpp"

namespace game {

namespace {

// Finds the menus below its object, keeps one per type, and shows, hides or resets them.
// initializeVirtual puts the same menus in a list, in hierarchy order, and in a map by type;
// requests by type use the map, while hide-all, reset-all and shownMenu walk the list. Both hold
// references that read null once a menu is destroyed, so they are tested before use and again
// after a call into a menu. Changes on screen go to the event log, from showMenu for a shown menu
// and through logChange for a hidden one.
constexpr UIManager::MenuType kAllMenuTypes[] = {
    UIManager::MenuType::BaseMenu,    UIManager::MenuType::LoadingMenu,
    UIManager::MenuType::MainMenu,    UIManager::MenuType::GameMenu,
    UIManager::MenuType::RestartMenu, UIManager::MenuType::EndLevelMenu,
    UIManager::MenuType::ShopMenu};

// Menus switch their own objects; a hide is written only for a menu that was on screen,
// so a hide-all over hidden menus writes nothing.
bool visible(const UIBaseMenu& menu) { return menu.gameObject().activeSelf(); }

// Compares the state before a hide with the state after it. A menu that was visible and is now off
// writes one line; one whose hide leaves its object active writes nothing.
void logChange(const UIBaseMenu& menu, bool wasVisible) {
  if (!wasVisible || visible(menu)) return;
  engine::EventLog::write("menu_hidden",
                          {{"menu", std::string(UIManager::menuTypeName(menu.MenuType()))}});
}

}  // namespace

void UIManager::reflect(engine::TypeBuilder<UIManager>& t) { t.base<Manager>(); }

std::string_view UIManager::menuTypeName(MenuType type) {
  switch (type) {
    case MenuType::BaseMenu:
      return "BaseMenu";
    case MenuType::LoadingMenu:
      return "LoadingMenu";
    case MenuType::MainMenu:
      return "MainMenu";
    case MenuType::GameMenu:
      return "GameMenu";
    case MenuType::RestartMenu:
      return "RestartMenu";
    case MenuType::EndLevelMenu:
      return "EndLevelMenu";
    case MenuType::ShopMenu:
      return "ShopMenu";
  }
  // The switch has no default case, so a compiler can warn when a new type is not handled above.
  return "";
}

std::vector<UIManager::MenuType> UIManager::availableMenuTypes(
    const std::vector<MenuType>& except) {
  std::vector<MenuType> out;
  for (MenuType type : kAllMenuTypes) {
    if (std::find(except.begin(), except.end(), type) == except.end()) out.push_back(type);
  }
  return out;
}

void UIManager::initializeVirtual() {
  Manager::initializeVirtual();
  // Menus of type BaseMenu stay out of both the list and the map, so no request by type and no
  // hide-all reaches them.
  const std::vector<MenuType> allowed = availableMenuTypes({MenuType::BaseMenu});
  _menuList.clear();
  _menuDictionary.clear();
  for (UIBaseMenu* menu : gameObject().getComponentsInChildren<UIBaseMenu>(true)) {
    MenuType type = menu->MenuType();
    if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) continue;
    // The first menu in hierarchy order wins. The test on it->second lets a later menu take the
    // type when the earlier holder is already gone.
    if (auto it = _menuDictionary.find(type); it != _menuDictionary.end() && it->second) {
      engine::Log::error("UIManager: a second {} menu on \"{}\" is ignored; \"{}\" keeps the type",
                         menuTypeName(type), menu->gameObject().name(),
                         it->second->gameObject().name());
      continue;
    }
    _menuList.emplace_back(menu);
    _menuDictionary[type] = menu;
  }
  setStatus(Status::Ready);
  // Has to follow the loop above, since showMenu looks the type up in the map.
  showMenu(MenuType::LoadingMenu, true);
}

UIBaseMenu* UIManager::menu(MenuType type) const {
  auto it = _menuDictionary.find(type);
  return it == _menuDictionary.end() ? nullptr : it->second.get();
}

UIBaseMenu* UIManager::shownMenu() const {
  for (const engine::Ref<UIBaseMenu>& ref : _menuList) {
    if (ref && visible(*ref)) return ref.get();
  }
  return nullptr;
}

void UIManager::showMenu(MenuType type, bool hideOther) {
  // Tested before the hide-all: a request for an unregistered type leaves the current menu up
  // instead of clearing the screen.
  if (_menuDictionary.find(type) == _menuDictionary.end()) return;
  if (hideOther) hideAllMenu(false);
  if (UIBaseMenu* m = menu(type)) {
    m->show();
    // Every honoured show request is written, a menu shown again over itself included.
    if (m->isAlive() && visible(*m))
      engine::EventLog::write("menu_shown", {{"menu", std::string(menuTypeName(type))}});
  }
}

void UIManager::hideMenu(MenuType type, bool hideOther) {
  if (_menuDictionary.find(type) == _menuDictionary.end()) return;
  if (hideOther) hideAllMenu(false);
  if (UIBaseMenu* m = menu(type)) {
    // Read after the hide-all: a menu that it has already switched off gives false here, so the
    // second hide is not logged again.
    bool was = visible(*m);
    m->hide();
    if (m->isAlive()) logChange(*m, was);
  }
}

void UIManager::hideAllMenu(bool resetBefore) {
  // A menu's hide may reach back into the registry; walk a copy.
  std::vector<engine::Ref<UIBaseMenu>> menus = _menuList;
  for (const engine::Ref<UIBaseMenu>& ref : menus) {
    UIBaseMenu* m = ref.get();
    if (!m) continue;
    if (resetBefore) m->reset();
    // reset may have destroyed the menu; m would then be stale, while ref reads null.
    if (!ref) continue;
    bool was = visible(*m);
    m->hide();
    if (ref) logChange(*m, was);
  }
}

void UIManager::resetAllMenu(bool hideAfter) {
  std::vector<engine::Ref<UIBaseMenu>> menus = _menuList;
  for (const engine::Ref<UIBaseMenu>& ref : menus) {
    UIBaseMenu* m = ref.get();
    if (!m) continue;
    m->reset();
    // With hideAfter false the manager hides nothing, and each menu only gets its reset.
    if (!hideAfter || !ref) continue;
    bool was = visible(*m);
    m->hide();
    if (ref) logChange(*m, was);
  }
}

::game::UILoadingMenu* UIManager::UILoadingMenu() const {
  return menuAs<::game::UILoadingMenu>(MenuType::LoadingMenu);
}
UIMainMenu* UIManager::MainMenu() const { return menuAs<UIMainMenu>(MenuType::MainMenu); }
UIGameMenu* UIManager::GameMenu() const { return menuAs<UIGameMenu>(MenuType::GameMenu); }
UIRestartLevelMenu* UIManager::RestartLevelMenu() const {
  return menuAs<UIRestartLevelMenu>(MenuType::RestartMenu);
}

}  // namespace game
