// SPDX-License-Identifier: MIT
#include "engine/math/color.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks hex color text in both directions: parseHexColor into four float channels, and toHexColor
// back to text.
TEST(Color, HexFormsParse) {
  struct Case {
    const char* text;
    Color expected;
  };
  // A short form doubles its digits, so 8 becomes 88, which is 136. The "#" may be missing, and
  // alpha is 1 unless given.
  const Case cases[] = {
      {"#fff", Colors::white},
      {"#F80", {1, 136 / 255.0f, 0, 1}},
      {"000000", Colors::black},
      {"#ff8000", {1, 128 / 255.0f, 0, 1}},
      {"#00FF0080", {0, 1, 0, 128 / 255.0f}},
      {"#12345678", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Color> parsed = parseHexColor(c.text);
    ASSERT_TRUE(parsed);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*parsed)[i], c.expected[i]) << i;
  }
}

TEST(Color, AnythingElseIsRefused) {
  for (const char* text : {"", "#", "#12345", "#1234567", "#123456789", "#gggggg", "#ff 800",
                           "##fff", " #fff", "#fff ", "0x123456"}) {
    EXPECT_FALSE(parseHexColor(text)) << '"' << text << '"';
  }
}

// Output has eight lower-case digits whatever form was read. A channel of 0.5 gives 127.5, which
// is rounded up to 128, or 80.
TEST(Color, PrintsWhatItParses) {
  EXPECT_EQ(toHexColor(*parseHexColor("#12345678")), "#12345678");
  EXPECT_EQ(toHexColor(*parseHexColor("#abc")), "#aabbccff");
  // Out-of-range channels are clamped, not wrapped.
  EXPECT_EQ(toHexColor({2.0f, -1.0f, 0.5f, 1.0f}), "#ff0080ff");
}

}  // namespace
}  // namespace engine
