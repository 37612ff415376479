// SPDX-License-Identifier: MIT
// The program: reads the options, sets up every subsystem, runs frames until the window
// closes or --frames is reached, and returns the exit status (0 normal end, 2 bad option
// or unreadable file given on the command line, 1 any other failure).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/core/event_log.hpp"
#include "engine/input/input_generator.hpp"
#include "engine/platform/advert_presenter.hpp"

namespace engine {

// What the game adds to the engine. The engine knows no game name, option or text.
struct GameHooks {
  // The folder of the saved data under the XDG data directory, and the prefix of the
  // program's messages.
  std::string programName = "game";
  std::string windowTitle = "Game";
  // The desktop publisher SDK's rate-us dialog.
  std::string rateUsTitle = "Enjoying the game?";
  std::string rateUsMessage = "Tell other players what you think of it.";
  // The game's sounds: a sound bank under the assets folder ("audio/sounds"); empty for none.
  std::string soundBank;
  // The game's own command-line options (parsed with the engine's, listed by --help).
  std::vector<GameOption> options;
  // Names an input script's "after" may wait for: the menus whose menu_shown lines the
  // game writes. Empty: any name.
  std::vector<std::string> scriptMarks;
  // Component types, registered after the engine's, before any scene loads.
  std::function<void()> registerTypes;
  // After the content is installed and before the boot scene loads: takes the values the
  // game options collected. Returns what is wrong with them (a bad option: exit 2), or "".
  std::function<std::string()> applyOptions;
  // What shows adverts and the publisher's dialogs on screen in a windowed run (headless
  // runs complete them without a click).
  std::function<std::unique_ptr<AdvertPresenter>()> makeAdvertPresenter;
  // Restarts the current level as the player's restart does (--watch reloads a level so);
  // empty: the scene is loaded again.
  std::function<void()> restartLevel;
  // Something that plays in place of a person (a bot), asked for once the engine is built;
  // null: nobody. `headless` and `scripted` (an input script or a recording plays) say what
  // kind of run it joins.
  std::function<std::unique_ptr<InputGenerator>(bool headless, bool scripted)> makeInputGenerator;
  // The fields of the event log's "state" line (--state-every N).
  std::function<Json()> describeState;
};

// One run of the program in its three phases. runApplication is setUp, then step until it
// returns false, then shutDown; a host that owns the frame loop (a browser page) calls
// step once per frame of its own instead.
class Application {
 public:
  Application(std::vector<std::string> args, std::string programPath, GameHooks hooks);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Reads the options and builds every subsystem up to the loaded boot scene. An exit
  // status when the program ends here (--help, --validate, a bad option, no display).
  std::optional<int> setUp();
  // One frame: input, the engine's tick, the state line, the screenshot. False once the
  // run is over (window closed, --frames reached, quit requested, event log failed).
  bool step();
  // Tears the subsystems down in reverse order and returns the exit status.
  int shutDown();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

int runApplication(const std::vector<std::string>& args, const std::string& programPath,
                   const GameHooks& hooks = {});

}  // namespace engine
