// SPDX-License-Identifier: MIT
#include "game/flow/manager.hpp"

namespace game {

void Manager::reflect(engine::TypeBuilder<Manager>& t) {
  t.field("_managerID", &Manager::_managerID);
}

}  // namespace game
