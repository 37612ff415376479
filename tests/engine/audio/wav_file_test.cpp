// SPDX-License-Identifier: MIT
// The WAV writer: a header other tools accept, little-endian 16-bit samples, clamping.
#include "engine/audio/wav_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "tests/engine/platform/platform_test_support.hpp"

namespace engine {
namespace {

// Writes a few samples to a scratch file, reads the raw bytes back and checks the header fields
// and then the samples; a second test checks the message for a path that cannot be opened. Numbers
// are put together byte by byte, lowest first, so the checks hold on a host of either byte order.
uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

TEST(WavFile, WritesMono16BitPcmWithClampedSamples) {
  test::ScratchDir dir;
  std::string error;
  const std::string path = dir.file("t.wav");
  ASSERT_TRUE(writeWav(path, {0.0f, 0.5f, -1.0f, 2.0f, -3.0f, NAN}, 22050, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes: 44 + 12 - 8 = 48.
  EXPECT_EQ(le(b, 4, 4), 36u + 12u);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(b, 20, 2), 1u) << "PCM";
  EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
  EXPECT_EQ(le(b, 24, 4), 22050u);
  EXPECT_EQ(le(b, 28, 4), 44100u) << "bytes a second";
  EXPECT_EQ(le(b, 34, 2), 16u);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(le(b, 40, 4), 12u);
  // The scale is 32767: 0.5 gives 16383.5, rounded to 16384, and -1 gives -32767, not -32768. 2
  // and -3 are clamped to the ends, and NAN becomes 0.
  const int16_t expected[] = {0, 16384, -32767, 32767, -32767, 0};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<int16_t>(le(b, 44 + 2 * i, 2)), expected[i]) << i;
}

TEST(WavFile, AnUnwritablePathIsReported) {
  std::string error;
  EXPECT_FALSE(writeWav("/nonexistent-dir/x.wav", {0.0f}, 8000, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav: cannot be written"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
