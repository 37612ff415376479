// SPDX-License-Identifier: MIT
// The command line of the program. Every behaviour a test or a tool checks from outside
// the process is reachable from here. The engine parses its own options; the game adds
// its options as GameOption entries, so that no game flag is known to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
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
  LogLevel logLevel = LogLevel::Info;
  // --quality; unset: the settings file's value, else high.
  std::optional<RenderQuality> quality;
  bool help = false;
};

// An option the game adds. `take` gets the value ("" for a flag) and returns what is wrong
// with it, or "" when it is taken; the parser names the option in front of the problem.
struct GameOption {
  std::string name;       // "--level"
  std::string valueName;  // shown in the usage text ("K"); empty for a flag
  std::string valueWhat;  // what a missing value should have been ("a level (a build index)")
  std::string help;
  std::function<std::string(const std::string& value)> take;
};

struct ParseResult {
  std::optional<AppOptions> options;
  std::string error;  // set when options is empty
};

ParseResult parseOptions(const std::vector<std::string>& args,
                         const std::vector<GameOption>& gameOptions = {});
// `program` names the program (and its data folder) in the text.
std::string usageText(const std::vector<GameOption>& gameOptions = {},
                      const std::string& program = "game");

}  // namespace engine
