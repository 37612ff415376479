// SPDX-License-Identifier: MIT
// The game-flow types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/flow/manager.hpp"
#include "game/game_registration.hpp"

namespace game {

void registerFlowTypes() {
  engine::registerEnum<Manager::Status>("Manager.Status",
                                        {{"NotReady", Manager::Status::NotReady},
                                         {"Initialization", Manager::Status::Initialization},
                                         {"Ready", Manager::Status::Ready}});
  engine::registerComponent<Manager>();
}

}  // namespace game
