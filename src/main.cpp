// SPDX-License-Identifier: MIT
// hooprunner: the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "game/flow/game_state.hpp"
#include "game/flow/launch_options.hpp"
#include "game/game_registration.hpp"
#include "game/ui/advert_overlay.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::GameHooks hooks;
  hooks.registerTypes = &game::registerGameTypes;
  hooks.applyOptions = &game::applyLaunchOptions;
  hooks.describeState = &game::describeGameState;
  hooks.makeAdvertPresenter = [] { return std::make_unique<game::AdvertOverlay>(); };
  return engine::runApplication(args, argc > 0 ? argv[0] : "hooprunner", hooks);
}
