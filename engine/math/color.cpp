// SPDX-License-Identifier: MIT
// Colour parsing and formatting.
#include "engine/math/color.hpp"

#include <fmt/format.h>

namespace engine {

namespace {
// Converts between hex text and float colours: parseHexColor checks the length and each digit
// before it builds a colour, and toHexColor goes the other way with clamping and rounding.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  int digits[8];
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    digits[i] = hexDigit(text[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  // Alpha starts at 1, so the forms without an alpha pair come out opaque.
  Color c{0, 0, 0, 1};
  if (text.size() == 3) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, the same as the pair "88", and f becomes
    // 255.
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(digits[i] * 17) / 255.0f;
    return c;
  }
  for (size_t i = 0; i < text.size() / 2; ++i) {
    c[static_cast<int>(i)] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  }
  return c;
}

std::string toHexColor(const Color& c) {
  // Clamping first keeps each channel to two hex digits; 0.5 gives 127.5, which rounds to 128 and
  // prints as 80.
  auto byte = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255.0f)); };
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color saturate(const Color& c) { return glm::clamp(c, Color(0.0f), Color(1.0f)); }

}  // namespace engine
