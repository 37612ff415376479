// SPDX-License-Identifier: MIT
// The base of every full-screen menu: tagged with its menu type, shown and hidden by
// switching its object, and set up the first time its object becomes active.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/component_macro.hpp"
#include "game/ui/ui_element.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

class UIBaseMenu : public engine::Component, public IUIElement {
  HR_COMPONENT(UIBaseMenu)

 public:
  UIManager::MenuType MenuType() const { return _menuType; }
  void setMenuType(UIManager::MenuType type) { _menuType = type; }

  // Slot order: initializeVirtual, destroyVirtual, show, hide, reset.
  virtual void initializeVirtual() {}
  virtual void destroyVirtual() {}
  void show() override;
  void hide() override;
  void reset() override {}

 protected:
  UIBaseMenu() = default;

  void awake() override;
  void onDestroy() override;

  UIManager* uiManager() const { return _uiManager.get(); }

  UIManager::MenuType _menuType = UIManager::MenuType::BaseMenu;
  engine::Ref<UIManager> _uiManager;
};

}  // namespace game
