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
  std::string record;        // --record FILE: write the session as a replayable script
  bool forceReplay = false;  // replay a recording made by another build
  bool watch = false;        // reload the current level when its files change (window only)
  bool fixedStep = false;    // windowed frames advance 1/60 s each, like headless ones
  int frameRate = 60;        // what a window is paced to; 0: not paced
  // The options given that shape the run (seed, level, ...), as command-line words: what
  // a recording carries so that its replay plays the same run.
  std::vector<std::string> runArgs;
  std::string eventLog;
  std::string sdkConfig;                // the simulated publisher SDK's behaviour
  std::optional<std::string> validate;  // --validate [DIR]: check assets and exit
  std::string screenshot;
  int64_t screenshotFrame = 1;
  int64_t screenshotEvery = 0;  // 0: one screenshot only
  int stateEvery = 0;           // 0: no state events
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
  // It changes what the run does (a level, a mode), so a recording carries it.
  bool shapesRun = false;
  // It changes the saved progress: a replay of a recording with it needs a --data-dir of its
  // own, so that the tester's progress is left alone.
  bool writesSavedData = false;
  // The value may be left out (`take` then gets ""): the next word is taken only when it
  // is not an option itself. The usage text shows it in brackets.
  bool optionalValue = false;
};

// The engine's options that shape a run: what a recording may carry besides the game's.
const std::vector<std::string>& engineRunOptions();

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
