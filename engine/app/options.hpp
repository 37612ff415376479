// SPDX-License-Identifier: MIT
// The command line of the program. Every behaviour a test or a tool checks from outside
// the process is reachable from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/gl_renderer.hpp"

namespace engine {

struct AppOptions {
  bool headless = false;
  std::optional<int64_t> frames;  // stop after this many frames
  uint32_t seed = 1;
  std::string dataDir;    // empty: the XDG data directory
  std::string assetsDir;  // empty: found next to the program
  std::string inputScript;
  std::string eventLog;
  std::string sdkConfig;                // the simulated publisher SDK's behaviour
  std::optional<std::string> validate;  // --validate [DIR]: check assets and exit
  std::string screenshot;
  int64_t screenshotFrame = 1;
  int stateEvery = 0;  // 0: no state events
  // The game controller's debug flags; unset ones keep the boot scene's values.
  std::optional<int> level;
  bool debug = false;
  bool firstLaunch = false;
  std::optional<std::vector<int>> levelsToSkip;
  // --quality; unset: the settings file's value, else high.
  std::optional<RenderQuality> quality;
  bool help = false;
};

struct ParseResult {
  std::optional<AppOptions> options;
  std::string error;  // set when options is empty
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace engine
