// SPDX-License-Identifier: MIT
#include "game/flow/manager.hpp"

#include "engine/data/type_registry.hpp"

namespace game {

// Exposes the manager's ID, but not its status, to the data layer.
void Manager::reflect(engine::TypeBuilder<Manager>& t) {
  t.field("_managerID", &Manager::_managerID);
}

}  // namespace game
