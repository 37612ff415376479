// SPDX-License-Identifier: MIT
// The game controller's flags as given on the command line: a process-wide record that the
// controller lays over its boot-scene values when it starts. What was not given keeps the
// scene's value.
#pragma once

#include <optional>
#include <vector>

namespace engine {
struct AppOptions;
}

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

// For the program's GameHooks::applyOptions.
void applyLaunchOptions(const engine::AppOptions& options);

}  // namespace game
