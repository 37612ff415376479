// SPDX-License-Identifier: MIT
#include "game/flow/game_state.hpp"

#include <string>

#include "engine/storage/key_value_store.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

engine::Json describeGameState() {
  engine::Json state;
  state["player"] = nullptr;
  engine::KeyValueStore* store = engine::KeyValueStore::current();
  state["cash"] = store ? store->getInt("CashAmount") : 0;
  state["level"] = nullptr;
  state["menu"] = nullptr;
  if (GameController* gc = GameController::Instance()) {
    if (GameSettings* settings = gc->GameSettings()) {
      state["level"] = settings->CurrentSavedLevelIndex();
    }
    if (UIManager* ui = gc->UIManagerObject()) {
      if (UIBaseMenu* menu = ui->shownMenu()) {
        state["menu"] = std::string(UIManager::menuTypeName(menu->MenuType()));
      }
    }
  }
  return state;
}

}  // namespace game
