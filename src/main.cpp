// SPDX-License-Identifier: MIT
// hooprunner: the game.
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "src/game_hooks.hpp"

// Turns the arguments after the program's name into strings and keeps both option sets on this
// stack frame until the run ends.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  game::LaunchOptions launch;
  game::AutoplayOptions autoplay;
  engine::GameHooks hooks = game::makeGameHooks(launch, autoplay);
  return engine::runApplication(args, argc > 0 ? argv[0] : "hooprunner", hooks);
}
