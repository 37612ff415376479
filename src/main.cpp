// SPDX-License-Identifier: MIT
// hooprunner: the game.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.hpp"
#include "engine/core/scene_manager.hpp"
#include "game/autoplay/autoplay_options.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_state.hpp"
#include "game/flow/launch_options.hpp"
#include "game/game_registration.hpp"
#include "game/ui/advert_overlay.hpp"
#include "game/ui/ui_manager.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  game::LaunchOptions launch;
  game::AutoplayOptions autoplay;
  engine::GameHooks hooks;
  hooks.programName = "hooprunner";
  hooks.windowTitle = "Hoop Runner";
  hooks.rateUsTitle = "Enjoying Hoop Runner?";
  hooks.soundBank = "audio/sounds";
  hooks.options = game::launchCommandLineOptions(launch);
  for (engine::GameOption& option : game::autoplayCommandLineOptions(autoplay)) {
    hooks.options.push_back(std::move(option));
  }
  for (auto type : game::UIManager::availableMenuTypes({game::UIManager::MenuType::BaseMenu})) {
    hooks.scriptMarks.emplace_back(game::UIManager::menuTypeName(type));
  }
  hooks.registerTypes = &game::registerGameTypes;
  hooks.applyOptions = [&launch, &autoplay] {
    std::string problem =
        game::checkLaunchOptions(launch, engine::SceneManager::sceneCountInBuildSettings());
    if (problem.empty()) problem = game::checkAutoplayOptions(autoplay);
    if (problem.empty()) game::LaunchOptions::set(launch);
    return problem;
  };
  hooks.makeInputGenerator = [&autoplay](bool headless, bool scripted) {
    return game::makeAutoplayBot(autoplay, headless, scripted);
  };
  hooks.describeState = &game::describeGameState;
  hooks.restartLevel = [] {
    if (game::GameController* controller = game::GameController::Instance()) {
      controller->restartLevel();
    }
  };
  hooks.makeAdvertPresenter = [] { return std::make_unique<game::AdvertOverlay>(); };
  return engine::runApplication(args, argc > 0 ? argv[0] : "hooprunner", hooks);
}
