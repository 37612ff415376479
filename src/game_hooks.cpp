// SPDX-License-Identifier: MIT
#include "src/game_hooks.hpp"

#include <memory>

#include "engine/core/scene_manager.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/game_state.hpp"
#include "game/game_registration.hpp"
#include "game/ui/advert_overlay.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

// Fills one hooks value with the game's names, command line options and callbacks, which the
// engine's program then calls at its own moments. The lambdas hold `launch` and `autoplay` by
// reference, so they see what parsing wrote there after this function returned. Applying the
// options comes after parsing.
engine::GameHooks makeGameHooks(LaunchOptions& launch, AutoplayOptions& autoplay) {
  engine::GameHooks hooks;
  hooks.programName = "hooprunner";
  hooks.windowTitle = "Hoop Runner";
  hooks.rateUsTitle = "Enjoying Hoop Runner?";
  hooks.soundBank = "audio/sounds";
  hooks.options = launchCommandLineOptions(launch);
  for (engine::GameOption& option : autoplayCommandLineOptions(autoplay)) {
    hooks.options.push_back(std::move(option));
  }
  for (auto type : UIManager::availableMenuTypes({UIManager::MenuType::BaseMenu})) {
    hooks.scriptMarks.emplace_back(UIManager::menuTypeName(type));
  }
  hooks.registerTypes = &registerGameTypes;
  // Returns the first problem found, or an empty string when all is well. The launch options are
  // published only after both checks pass, so a bad autoplay option keeps them from taking effect
  // too.
  hooks.applyOptions = [&launch, &autoplay] {
    std::string problem =
        checkLaunchOptions(launch, engine::SceneManager::sceneCountInBuildSettings());
    if (problem.empty()) problem = checkAutoplayOptions(autoplay);
    if (problem.empty()) LaunchOptions::set(launch);
    return problem;
  };
  hooks.makeInputGenerator = [&autoplay](bool headless, bool scripted) {
    return makeAutoplayBot(autoplay, headless, scripted);
  };
  hooks.describeState = &describeGameState;
  hooks.restartLevel = [] {
    // Without a controller instance a restart request does nothing.
    if (GameController* controller = GameController::Instance()) controller->restartLevel();
  };
  hooks.makeAdvertPresenter = [] { return std::make_unique<AdvertOverlay>(); };
  return hooks;
}

}  // namespace game
