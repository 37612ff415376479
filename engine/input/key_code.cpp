// SPDX-License-Identifier: MIT
#include "engine/input/key_code.hpp"

#include <array>
#include <cctype>

namespace engine {

namespace {

// Converts between KeyCode values and their names in both directions through one table indexed by
// the enum's value, so its order must follow the KeyCode declaration: "7" sits at index 34, the
// value of Alpha7.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",      "A",   "B",    "C",     "D",  "E",    "F", "G",     "H",      "I",
    "J",         "K",   "L",    "M",     "N",  "O",    "P", "Q",     "R",      "S",
    "T",         "U",   "V",    "W",     "X",  "Y",    "Z", "0",     "1",      "2",
    "3",         "4",   "5",    "6",     "7",  "8",    "9", "Space", "Return", "Escape",
    "Backspace", "Tab", "Left", "Right", "Up", "Down",
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
  // Starts at 1 so that "None" is never matched.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    if (sameIgnoringCase(name, kNames[static_cast<size_t>(i)])) return static_cast<KeyCode>(i);
  }
  return std::nullopt;
}

std::string_view keyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  // A value cast from an out-of-range integer must not index the table.
  if (i < 0 || i >= kKeyCodeCount) return "None";
  return kNames[static_cast<size_t>(i)];
}

}  // namespace engine
