// SPDX-License-Identifier: MIT
// Start-up shared by every input source.
#include "game/path/walker_character_input.hpp"

#include "engine/core/game_object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/walker_controller.hpp"

namespace game {

// Activates an input source at start when asked to, and converts world directions into the
// walker's right and forward axes.
void WalkerCharacterInput::reflect(engine::TypeBuilder<WalkerCharacterInput>& t) {
  t.base<engine::WalkerInputSource>()
      .field("_activateAtStart", &WalkerCharacterInput::_activateAtStart)
      .operation("activate", &WalkerCharacterInput::activate);
}

void WalkerCharacterInput::start() {
  // Comes before virtualStart() so that an override there finds the source already switched on.
  if (_activateAtStart) activate(true);
  virtualStart();
}

engine::Vector2 WalkerCharacterInput::inMovementAxes(const engine::Vector3& world) {
  // The search repeats on later calls until a walker is found, then the result is kept.
  if (!_walker) _walker = getComponentInParent<engine::WalkerController>(true);
  engine::WalkerController* walker = _walker.get();
  if (!walker) return {world.x, world.z};
  engine::Vector3 forward, right;
  walker->movementAxes(forward, right);
  return {glm::dot(world, right), glm::dot(world, forward)};
}

}  // namespace game
