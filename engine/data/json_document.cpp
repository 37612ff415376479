// SPDX-License-Identifier: MIT
#include "engine/data/json_document.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace engine {

// Turns JSON text into a document in two steps: a linear scan that bounds nesting, then the
// library's parser, with its exceptions turned into a false result and a message. Both public
// overloads go through one template, so the ordered and the default document type get the same
// limit and the same wording. The scan tracks only strings, escapes, brackets and line starts, and
// needs no recursion itself.
bool checkJsonNesting(std::string_view text, const std::string& file, std::string& error,
                      size_t maxDepth) {
  size_t depth = 0, line = 1, lineStart = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // A backslash covers just the next character, so in "a\"[" the escaped quote does not end
      // the string and the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '\n':
        ++line;
        lineStart = i + 1;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) {
          error = fmt::format("{}line {}, column {}: lists and objects nest deeper than {} levels",
                              file.empty() ? "" : file + ": ", line, i - lineStart + 1, maxDepth);
          return false;
        }
        break;
      case ']':
      case '}':
        // Unbalanced closers are the parser's to report.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

namespace {

template <class Doc>
bool parseAny(std::string_view text, const std::string& file, Doc& doc, std::string& error) {
  if (!checkJsonNesting(text, file, error)) return false;
  try {
    // Assigned only once parsing has succeeded, so a syntax error leaves the caller's document as
    // it was.
    doc = Doc::parse(text.begin(), text.end());
    return true;
  } catch (const typename Doc::exception& e) {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: …"
    if (auto close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
      // Skips "] ", two characters, so the message starts at the readable part. Text without the
      // library's prefix is kept whole.
      what = what.substr(close + 2);
    }
    error = fmt::format("{}not valid JSON: {}", file.empty() ? "" : file + ": ", what);
    return false;
  }
}

}  // namespace

bool parseJsonDocument(std::string_view text, const std::string& file, Json& doc,
                       std::string& error) {
  return parseAny(text, file, doc, error);
}

bool parseJsonDocument(std::string_view text, const std::string& file, nlohmann::json& doc,
                       std::string& error) {
  return parseAny(text, file, doc, error);
}

}  // namespace engine
