// SPDX-License-Identifier: MIT
// JSON text written straight into a caller's string, byte for byte as the JSON library's compact
// dump() writes it (its shortest round-trip numbers, its escapes, invalid UTF-8 replaced by
// U+FFFD), but through nothing of the library's internals and with no allocation of its own:
// a string that has grown to a line's size takes the next line for free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

void appendJsonNumber(std::string& out, std::int64_t value);
void appendJsonNumber(std::string& out, std::uint64_t value);
// Not finite: null, as the library writes it.
void appendJsonNumber(std::string& out, double value);
void appendJsonString(std::string& out, std::string_view text);
void appendJson(std::string& out, const Json& value);

}  // namespace engine
