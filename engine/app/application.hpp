// SPDX-License-Identifier: MIT
// The program: reads the options, sets up every subsystem, runs frames until the window
// closes or --frames is reached, and returns the exit status (0 normal end, 2 bad option
// or unreadable file given on the command line, 1 any other failure).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/core/event_log.hpp"
#include "engine/platform/advert_presenter.hpp"

namespace engine {

// What the game adds to the engine: its component types (registered after the engine's,
// before any scene loads).
struct GameHooks {
  std::function<void()> registerTypes;
  // The parsed options, before the boot scene loads (the game's debug flags).
  std::function<void(const AppOptions&)> applyOptions;
  // What shows adverts and the publisher's dialogs on screen in a windowed run (headless
  // runs complete them without a click).
  std::function<std::unique_ptr<AdvertPresenter>()> makeAdvertPresenter;
  // The fields of the event log's "state" line (--state-every N).
  std::function<Json()> describeState;
};

int runApplication(const std::vector<std::string>& args, const std::string& programPath,
                   const GameHooks& hooks = {});

}  // namespace engine
