// SPDX-License-Identifier: MIT
#include "game/level/local_game_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "game/flow/game_controller.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

// Sets a level's sky and fog, starts its player and listens for the two level keys. On waking it
// stores a reference to the GameController singleton, which startLocalGame uses to reach the fever
// display and update uses to change levels. Both tolerate an empty reference, so a level without a
// GameController can still start its player. The start and the colouring are also scene
// operations.
void LocalGameController::reflect(engine::TypeBuilder<LocalGameController>& t) {
  t.field("_startAutomatically", &LocalGameController::_startAutomatically)
      .field("_fog", &LocalGameController::_fog)
      .field("_fogStart", &LocalGameController::_fogStart)
      .field("_fogEnd", &LocalGameController::_fogEnd)
      .color("_fogColor", &LocalGameController::_fogColor)
      .field("_skyboxMaterial", &LocalGameController::_skyboxMaterial)
      .operation("startLocalGame", &LocalGameController::startLocalGame)
      .operation("changeColor", &LocalGameController::changeColor);
}

void LocalGameController::awake() { _gameController = GameController::Instance(); }

// The colours are applied whether or not the run starts here, even when startLocalGame finds no
// player.
void LocalGameController::start() {
  if (_startAutomatically) startLocalGame();
  changeColor();
}

void LocalGameController::startLocalGame() {
  // Counted before the player is looked up, so a start that fails for want of a player still
  // raises StartCount().
  ++_startCount;
  Player* player = engine::findObjectOfType<Player>();
  if (!player) {
    engine::Log::error("LocalGameController on \"{}\": the level has no Player to start",
                       gameObject().name());
    return;
  }
  GameController* controller = _gameController.get();
  UIManager* ui = controller ? controller->UIManagerObject() : nullptr;
  UIGameMenu* menu = ui ? ui->GameMenu() : nullptr;
  // Any link from controller to fever display may be missing; the display is then skipped and the
  // player is still activated. When present, it is given the player's fever mode before
  // activation.
  if (UIFeverMode* fever = menu ? menu->UIFeverMode() : nullptr) {
    fever->manualInitialization(player->PlayerFeverMode());
  }
  player->activate();
}

// Fog, fog mesh and camera background share one colour, so that distant geometry fades into the
// backdrop without a visible edge.
void LocalGameController::changeColor() {
  engine::RenderSettings::setSkybox(_skyboxMaterial.shared());
  engine::RenderSettings::setFogColor(_fogColor);
  engine::RenderSettings::setFogStartDistance(_fogStart);
  engine::RenderSettings::setFogEndDistance(_fogEnd);
  if (engine::MeshRenderer* fog = _fog.get()) {
    // The wall's own copy: the asset keeps its colour for the next level.
    if (auto material = fog->material()) material->setColor(_fogColor);
  }
  if (engine::Camera* camera = engine::Camera::main()) camera->setBackgroundColor(_fogColor);
}

void LocalGameController::update() {
  GameController* controller = _gameController.get();
  if (!controller) return;
  if (engine::Input::getKeyDown(engine::KeyCode::R)) controller->restartLevel();
  if (engine::Input::getKeyDown(engine::KeyCode::N)) controller->nextLevel();
}

}  // namespace game
