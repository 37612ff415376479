// SPDX-License-Identifier: MIT
#include "engine/audio/wav_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// WAV is little-endian whatever the machine is.
void put16(std::string& b, uint16_t v) {
  // Low byte first: 0x1234 is stored as 0x34, 0x12.
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string& error) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string b;
  b.reserve(44 + dataBytes);
  b += "RIFF";
  // The RIFF size leaves out its own 8-byte start, so of the 44 header bytes 36 count.
  put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<uint32_t>(sampleRate));
  // Bytes per second, then bytes per sample frame and bits per sample; all three must agree with
  // the 16-bit mono data.
  put32(b, static_cast<uint32_t>(sampleRate) * 2);
  put16(b, 2);
  put16(b, 16);
  b += "data";
  put32(b, dataBytes);
  for (float s : samples) {
    // Clamping comes before rounding, as a larger value would not fit 16 bits; NaN and infinities
    // become silence.
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  // Flushing here brings a failed write to light while it can still be reported; the destructor
  // would drop it.
  if (!out.flush()) {
    error = path + ": writing failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace engine
