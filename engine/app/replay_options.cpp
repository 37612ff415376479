// SPDX-License-Identifier: MIT
#include "engine/app/replay_options.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/platform/app_info.hpp"

namespace engine {

// Merges a recording's options into the command line for a replay, and builds the header that such
// a replay reads. replayOptions works through its refusals in order (build, recorded option names
// and values, command-line conflicts, saved progress), and each one sets the error and returns
// nothing. Only after them are both word lists parsed together into the options that the run uses.
// recordingOf is the other half: the build, options and frame count it stores are what
// replayOptions later checks and applies.
std::optional<AppOptions> replayOptions(const RecordingHeader& recording, const std::string& file,
                                        const std::vector<std::string>& args,
                                        const AppOptions& given,
                                        const std::vector<GameOption>& gameOptions,
                                        std::string& error) {
  if (recording.build != buildId()) {
    if (!given.forceReplay) {
      error = fmt::format(
          "{}: recorded by build {}, and this is build {}; replay it with the build that made "
          "it, or give --force-replay",
          file, recording.build, buildId());
      return std::nullopt;
    }
    Log::warn(
        "{}: recorded by build {}, replayed by build {} (--force-replay): the run may "
        "differ",
        file, recording.build, buildId());
  }
  std::vector<std::string> allowed = engineRunOptions();
  bool needsOwnData = false;
  for (const GameOption& g : gameOptions) {
    if (g.shapesRun) allowed.push_back(g.name);
  }
  for (const std::string& word : recording.options) {
    // A word without leading dashes is passed over here as an option's value; the parse after this
    // loop judges it.
    if (word.rfind("--", 0) != 0) continue;
    // Cut at the equals sign, so --level=3 is looked up as --level; without one, find gives npos
    // and substr keeps the whole word.
    std::string name = word.substr(0, word.find('='));
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      std::string names;
      for (const auto& a : allowed) names += (names.empty() ? "" : ", ") + a;
      error = fmt::format(
          "{}: \"recording\": \"options\": {} is not an option a recording may set (only {})", file,
          name, names);
      return std::nullopt;
    }
    for (const GameOption& g : gameOptions) needsOwnData |= g.name == name && g.writesSavedData;
  }
  // Parsed alone first, so that a bad recorded value is reported against the recording file; the
  // combined parse further down reports its error without naming a file.
  ParseResult recorded = parseOptions(recording.options, gameOptions);
  if (!recorded.options) {
    error = fmt::format("{}: \"recording\": \"options\": {}", file, recorded.error);
    return std::nullopt;
  }
  for (const std::string& word : given.runArgs) {
    if (word.rfind("--", 0) == 0) {
      error = fmt::format(
          "option {}: {} is a recording, which sets the run's options itself; leave {} out to "
          "replay it",
          word, file, word);
      return std::nullopt;
    }
  }
  // A recording without advert settings was made with the defaults.
  if (!given.sdkConfig.empty()) {
    error = fmt::format(
        "option --sdk-config: {} is a recording, which carries its own advert settings; leave "
        "--sdk-config out to replay it",
        file);
    return std::nullopt;
  }
  if (needsOwnData && given.dataDir.empty()) {
    error = fmt::format(
        "{}: the recorded run reset the saved progress; replay it with --data-dir DIR (a "
        "folder of its own), so that yours is kept",
        file);
    return std::nullopt;
  }
  std::vector<std::string> combined = args;
  combined.insert(combined.end(), recording.options.begin(), recording.options.end());
  ParseResult all = parseOptions(combined, gameOptions);
  if (!all.options) {
    error = all.error;
    return std::nullopt;
  }
  AppOptions options = *all.options;
  // A frame limit among the parsed words wins; otherwise the replay takes the recording's count.
  if (!options.frames) options.frames = recording.frames;
  return options;
}

RecordingHeader recordingOf(const AppOptions& options,
                            const std::vector<std::string>& generatorOptions, int64_t frames,
                            const std::optional<std::string>& sdkConfig) {
  RecordingHeader header;
  header.build = buildId();
  header.options = options.runArgs;
  if (std::find(header.options.begin(), header.options.end(), "--seed") == header.options.end()) {
    // With no seed given, options.seed still holds its default of 1, so --seed 1 is written out
    // and the replay does not depend on that default.
    header.options.insert(header.options.begin(), {"--seed", std::to_string(options.seed)});
  }
  // A generator that the run made by default (a window's demo) is named, so that a replay,
  // in a window or not, makes it again.
  if (!generatorOptions.empty() && std::find(header.options.begin(), header.options.end(),
                                             generatorOptions.front()) == header.options.end()) {
    // Only the first generator word is looked up; when it is absent the whole list is appended, so
    // values stay behind their option.
    header.options.insert(header.options.end(), generatorOptions.begin(), generatorOptions.end());
  }
  header.frames = frames;
  header.sdkConfig = sdkConfig;
  return header;
}

}  // namespace engine
