// SPDX-License-Identifier: MIT
// Start-up shared by every input source.
#include "game/path/walker_character_input.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

void WalkerCharacterInput::reflect(engine::TypeBuilder<WalkerCharacterInput>& t) {
  t.base<engine::WalkerInputSource>()
      .field("_activateAtStart", &WalkerCharacterInput::_activateAtStart)
      .operation("activate", &WalkerCharacterInput::activate);
}

void WalkerCharacterInput::start() {
  if (_activateAtStart) activate(true);
  virtualStart();
}

}  // namespace game
