// SPDX-License-Identifier: MIT
// Mono samples to a 16-bit PCM WAV file, so that the synthesised sounds can be heard and
// measured with ordinary tools.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Samples beyond ±1 are clamped. False with a reason when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error);

}  // namespace engine
