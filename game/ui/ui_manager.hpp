// SPDX-License-Identifier: MIT
// The menu registry: every full-screen menu below it, shown and hidden by type.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "game/flow/manager.hpp"

namespace game {

class UIBaseMenu;
class UILoadingMenu;
class UIMainMenu;
class UIGameMenu;
class UIRestartLevelMenu;

class UIManager : public Manager {
  HR_COMPONENT(UIManager)

 public:
  enum class MenuType {
    BaseMenu = 0,
    LoadingMenu = 1,
    MainMenu = 2,
    GameMenu = 3,
    RestartMenu = 4,
    EndLevelMenu = 5,
    ShopMenu = 6
  };

  // The enumeration's own name of a type ("MainMenu"); "" for a value outside it.
  static std::string_view menuTypeName(MenuType type);

  UIManager() { _managerID = "ui"; }

  // Registers every menu in the subtree (inactive ones too), then shows the loading menu.
  void initializeVirtual() override;

  // Nothing happens for a type without a registered menu. With hideOther every menu,
  // this one included, is hidden first, so the shown menu is the only one on screen.
  void showMenu(MenuType type, bool hideOther);
  void hideMenu(MenuType type, bool hideOther);
  void hideAllMenu(bool resetBefore);
  void resetAllMenu(bool hideAfter);

  // The registered menu of a type, or null (none registered, or its object is gone).
  UIBaseMenu* menu(MenuType type) const;
  // The same viewed as a menu class; null when the registered menu is of another class.
  template <class T>
  T* menuAs(MenuType type) const {
    return dynamic_cast<T*>(menu(type));
  }

  ::game::UILoadingMenu* UILoadingMenu() const;
  UIMainMenu* MainMenu() const;
  UIGameMenu* GameMenu() const;
  UIRestartLevelMenu* RestartLevelMenu() const;

  // The first registered menu on screen, in list order, or null: what a "state" line of
  // the event log reports as `menu`.
  UIBaseMenu* shownMenu() const;

  // Registered menus in hierarchy order (entries read null once a menu is destroyed).
  const std::vector<engine::Ref<UIBaseMenu>>& menus() const { return _menuList; }

  // Every menu type in the enumeration's order, but those in `except`.
  static std::vector<MenuType> availableMenuTypes(const std::vector<MenuType>& except);

 private:
  std::vector<engine::Ref<UIBaseMenu>> _menuList;
  std::map<MenuType, engine::Ref<UIBaseMenu>> _menuDictionary;
};

}  // namespace game
