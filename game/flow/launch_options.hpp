// SPDX-License-Identifier: MIT
// The game controller's flags as given on the command line: a process-wide record that the
// controller lays over its boot-scene values when it starts. What was not given keeps the
// scene's value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app/options.hpp"

namespace game {

struct LaunchOptions {
  std::optional<int> level;
  bool debug = false;        // only switches debug mode on
  bool firstLaunch = false;  // only forces the first-launch values
  std::optional<std::vector<int>> levelsToSkip;

  static const LaunchOptions& current();
  static void set(LaunchOptions options);
  // Back to "nothing given" (tests).
  static void clear() { set({}); }
};

// The game's options for the program's command line: --level, --debug, --first-launch,
// --levels-to-skip. They collect into `into`, which must outlive the parse.
std::vector<engine::GameOption> launchCommandLineOptions(LaunchOptions& into);

// What is wrong with the collected options for a build list of `sceneCount` scenes (index 0
// is the boot scene), or "" when they can be played.
std::string checkLaunchOptions(const LaunchOptions& options, int sceneCount);

}  // namespace game
