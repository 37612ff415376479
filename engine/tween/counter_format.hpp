// SPDX-License-Identifier: MIT
// Integers as text with a locale's digit grouping ("12,345" in English, "12.345" in German).
#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace engine {

// The grouping and separator come from the locale's numpunct facet; the default "C"
// locale groups nothing.
std::string formatGrouped(int64_t value, const std::locale& locale = std::locale());

}  // namespace engine
