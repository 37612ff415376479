// SPDX-License-Identifier: MIT
#include "game/flow/game_state.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_settings.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

namespace {

// The main player of the level (the first player when none is marked main), or null.
engine::Json describePlayer() {
  std::vector<Player*> players = engine::findObjectsOfType<Player>();
  // Gives a JSON null, not an object with empty fields, so a reader can tell that there is no
  // character.
  if (players.empty()) return nullptr;
  Player* player = players.front();
  for (Player* p : players) {
    if (p->IsMainPlayer) {
      player = p;
      break;
    }
  }
  const engine::Vector3 p = player->transform().position();
  const HoopsController* hoops = player->HoopsController();
  const PlayerInputController* input = player->InputController();
  engine::Json out;
  out["position"] = {p.x, p.y, p.z};
  // A player without a hoops controller reads as 0, the same as an empty stack; likewise a missing
  // input controller reads as inactive.
  out["hoops"] = hoops ? hoops->HoopsCount() : 0;
  out["inAction"] = player->InAction();
  out["fever"] = player->InFeverMode();
  out["input"] = input && input->IsActive();
  out["mode"] = std::string(Player::modeName(player->CurrentMode()));
  out["progress"] = player->Progress();
  out["skin"] = player->SkinIndex();
  return out;
}

}  // namespace

// Can be called at any time during start-up, since the store, controller, settings, UI manager and
// menu are each tested before use.
engine::Json describeGameState() {
  engine::Json state;
  state["player"] = describePlayer();
  engine::KeyValueStore* store = engine::KeyValueStore::current();
  state["cash"] = store ? store->getInt("CashAmount") : 0;
  // Both keys are set to null first, so they are present even when the blocks below are skipped.
  state["level"] = nullptr;
  state["menu"] = nullptr;
  if (GameController* gc = GameController::Instance()) {
    if (GameSettings* settings = gc->GameSettings()) {
      // This is the saved index, so before the first level has loaded it still shows the value
      // from the last session, or 0 after first-launch values.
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
