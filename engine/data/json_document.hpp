// SPDX-License-Identifier: MIT
// JSON text to a document, refusing nesting deeper than any content file needs: the
// ordered document copies its values recursively when a key is inserted after a deep one,
// so a hostile file would otherwise overflow the stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/data/data_context.hpp"

namespace engine {

// Objects nest two levels a step (an object and its "children" list) and the loader allows
// 200 steps, so real scenes stay well inside this.
inline constexpr size_t kMaxJsonDepth = 512;

// An empty `file` leaves the name out of messages, for callers that add it themselves.
// False with "<file>: line L, column C: lists and objects nest deeper than N levels" when
// `text` nests past `maxDepth`. Counts brackets outside strings only; it does not validate.
bool checkJsonNesting(std::string_view text, const std::string& file, std::string& error,
                      size_t maxDepth = kMaxJsonDepth);

// Parses `text` after the nesting check; on failure `error` names the file and, for a syntax
// error, the line and column.
bool parseJsonDocument(std::string_view text, const std::string& file, Json& doc,
                       std::string& error);
bool parseJsonDocument(std::string_view text, const std::string& file, nlohmann::json& doc,
                       std::string& error);

}  // namespace engine
