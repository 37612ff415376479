// SPDX-License-Identifier: MIT
// The game-flow types in scene files, and the level objects that the flow sets up.
#include "engine/data/type_registry.hpp"
#include "game/flow/ad_manager.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/global_game_settings.hpp"
#include "game/flow/manager.hpp"
#include "game/game_registration.hpp"
#include "game/level/level_registration.hpp"

namespace game {

// Gives the engine's type registry the enums and components of the game flow, so that scene data
// can refer to them by text. Enums go in first, then the components, with the base Manager beside
// its subclass ADManager, and the last call passes on to the level types. Each string is paired
// with its enumerator by hand: data depends on the string, so an enumerator can be renamed in C++
// as long as its string stays.
void registerFlowTypes() {
  engine::registerEnum<Manager::Status>("Manager.Status",
                                        {{"NotReady", Manager::Status::NotReady},
                                         {"Initialization", Manager::Status::Initialization},
                                         {"Ready", Manager::Status::Ready}});
  engine::registerEnum<ADManager::ADInterLocations>(
      "ADManager.ADInterLocations", {{"LevelFailed", ADManager::ADInterLocations::LevelFailed},
                                     {"LevelEnded", ADManager::ADInterLocations::LevelEnded}});
  engine::registerEnum<ADManager::ADRewardedLocations>(
      "ADManager.ADRewardedLocations",
      {{"LevelEndedClaimButton", ADManager::ADRewardedLocations::LevelEndedClaimButton},
       {"LevelEndedGiftButton", ADManager::ADRewardedLocations::LevelEndedGiftButton},
       {"ShopMenuSkinUnlock", ADManager::ADRewardedLocations::ShopMenuSkinUnlock}});
  engine::registerComponent<Manager>();
  engine::registerComponent<ADManager>();
  engine::registerComponent<GlobalGameSettings>();
  engine::registerComponent<GameController>();
  registerLevelTypes();
}

}  // namespace game
