// SPDX-License-Identifier: MIT
#include "game/ui/ui_base_menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"

namespace game {

// Finds the UIManager among the parents before calling initializeVirtual, so a derived menu can
// already use uiManager() in its set-up; onDestroy passes on to destroyVirtual.
void UIBaseMenu::reflect(engine::TypeBuilder<UIBaseMenu>& t) {
  t.field("_menuType", &UIBaseMenu::_menuType);
}

void UIBaseMenu::awake() {
  _uiManager = getComponentInParent<UIManager>(true);
  initializeVirtual();
}

void UIBaseMenu::onDestroy() { destroyVirtual(); }

void UIBaseMenu::show() { gameObject().setActive(true); }

void UIBaseMenu::hide() { gameObject().setActive(false); }

}  // namespace game
