// SPDX-License-Identifier: MIT
#include "game/ui/ui_restart_level_menu.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/ui/ui_game_access.hpp"

namespace game {

// Passes the restart button's press on to ui_access::restartLevel; initializeVirtual adds the
// handler and destroyVirtual removes it through the token kept between them.
void UIRestartLevelMenu::reflect(engine::TypeBuilder<UIRestartLevelMenu>& t) {
  t.base<UIBaseMenu>().field("_restartLevelButton", &UIRestartLevelMenu::_restartLevelButton);
}

void UIRestartLevelMenu::initializeVirtual() {
  if (_restartLevelButton)
    _restartToken = _restartLevelButton->onClick().add(*this, &UIRestartLevelMenu::restartLevel);
}

void UIRestartLevelMenu::destroyVirtual() {
  if (_restartLevelButton && _restartToken) _restartLevelButton->onClick().remove(_restartToken);
  // Cleared so that a second destroyVirtual finds no token and removes nothing.
  _restartToken = {};
}

void UIRestartLevelMenu::restartLevel() { ui_access::restartLevel(); }

}  // namespace game
