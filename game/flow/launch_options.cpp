// SPDX-License-Identifier: MIT
#include "game/flow/launch_options.hpp"

#include "engine/app/options.hpp"

namespace game {

namespace {
LaunchOptions& record() {
  static LaunchOptions options;
  return options;
}
}  // namespace

const LaunchOptions& LaunchOptions::current() { return record(); }

void LaunchOptions::set(LaunchOptions options) { record() = std::move(options); }

void applyLaunchOptions(const engine::AppOptions& options) {
  LaunchOptions::set({options.level, options.debug, options.firstLaunch, options.levelsToSkip});
}

}  // namespace game
