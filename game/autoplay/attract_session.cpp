// SPDX-License-Identifier: MIT
#include "game/autoplay/attract_session.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/overlay_key_value_store.hpp"
#include "game/flow/game_controller.hpp"

namespace game {

AttractSession::AttractSession() = default;

// The program ends with the demo on screen: its changes go with it.
AttractSession::~AttractSession() { restore(); }

void AttractSession::begin() {
  if (_overlay) return;
  engine::KeyValueStore* below = engine::KeyValueStore::current();
  if (!below) return;
  _below = below;
  _overlay = std::make_unique<engine::OverlayKeyValueStore>(*below);
  engine::KeyValueStore::setCurrent(_overlay.get());
  if (GameController* controller = GameController::Instance()) controller->setDemoRunning(true);
}

void AttractSession::end(bool changedOnScreen) {
  if (!_overlay || _handingBack) return;
  GameController* controller = GameController::Instance();
  if ((!_overlay->changed() && !changedOnScreen) || !controller) {
    restore();
    return;
  }
  // The old level's objects (a coin still landing, a dancer's routine) write until the level
  // is unloaded; the new one reads the player's values from its first awake.
  _handingBack = true;
  _unloaded = engine::SceneManager::sceneUnloaded().connect([this](engine::Scene&) { restore(); });
  controller->reloadLevel();
}

void AttractSession::restore() {
  _unloaded = {};
  _handingBack = false;
  if (!_overlay) return;
  if (GameController* controller = GameController::Instance()) controller->setDemoRunning(false);
  if (engine::KeyValueStore::current() == _overlay.get()) {
    engine::KeyValueStore::setCurrent(_below);
  } else {
    engine::Log::error("The store was replaced during a demo; the demo's overlay is dropped");
  }
  _overlay.reset();
  _below = nullptr;
}

}  // namespace game
