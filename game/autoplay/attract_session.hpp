// SPDX-License-Identifier: MIT
// What a demo played for nobody may change: it runs on an in-memory overlay of the player's
// saved store, so the cash, meters and progress of the demo's run are never saved, and the
// game controller knows it runs (no progression reported, no advert shown); when the player
// is back, the overlay is dropped and their level is loaded again as they left it.
#pragma once

#include <memory>

#include "engine/core/event.hpp"

namespace engine {
class KeyValueStore;
class OverlayKeyValueStore;
}  // namespace engine

namespace game {

class AttractSession {
 public:
  AttractSession();
  ~AttractSession();
  AttractSession(const AttractSession&) = delete;
  AttractSession& operator=(const AttractSession&) = delete;

  // Puts the overlay over the current store; nothing to do while a demo already runs.
  void begin();
  // Gives the game back. A demo that changed nothing (the menu was only watched) drops the
  // overlay at once; otherwise the level is loaded again, and the overlay is dropped once the
  // demo's level is gone, so that nothing it leaves behind writes to the player's store.
  // `changedOnScreen`: the demo did more than the store shows (the run was started).
  void end(bool changedOnScreen);
  // From begin until the player's store is back.
  bool Active() const { return _overlay != nullptr; }

 private:
  void restore();

  engine::KeyValueStore* _below = nullptr;
  std::unique_ptr<engine::OverlayKeyValueStore> _overlay;
  // Waiting for the demo's level to go.
  bool _handingBack = false;
  engine::ScopedConnection _unloaded;
};

}  // namespace game
