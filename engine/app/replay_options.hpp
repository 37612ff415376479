// SPDX-License-Identifier: MIT
// The options a replayed run takes from its recording, and what a recording says of the run
// that made it. A recording comes from another machine: its options are checked like the
// command line's, and only those that shape a run are taken from it, never one that names a
// file or folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/input/scripted_input.hpp"

namespace engine {

// The options the replay of `recording` (read from `file`) runs with: the command line's
// words `args` (parsed as `given`) and the recorded ones. Nothing, with the reason in
// `error`, when the recording may not be replayed so.
std::optional<AppOptions> replayOptions(const RecordingHeader& recording, const std::string& file,
                                        const std::vector<std::string>& args,
                                        const AppOptions& given,
                                        const std::vector<GameOption>& gameOptions,
                                        std::string& error);

// The recording of a run that lasted `frames`, so that its replay runs the same and stops
// where the session did: the run's options with its seed named, the options that make its
// input generator again (`generatorOptions`) and the advert settings it ran with. The frame
// times are the recorder's.
RecordingHeader recordingOf(const AppOptions& options,
                            const std::vector<std::string>& generatorOptions, int64_t frames,
                            const std::optional<std::string>& sdkConfig);

}  // namespace engine
