// SPDX-License-Identifier: MIT
#include "engine/platform/config_file.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine::detail {

// Loads a small configuration file and turns it into a JSON object, reporting failures as false
// with a text in `error`. readConfigFile fetches the bytes under a size limit; parseConfigObject
// parses text and accepts only an object at the top level, using describeJson to name what it
// found otherwise.
bool readConfigFile(const std::string& path, size_t maxBytes, std::string& text,
                    std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = path + ": " + (fs::exists(path, ec) ? "not a regular file" : "no such file");
    return false;
  }
  uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = path + ": cannot read the size: " + ec.message();
    return false;
  }
  // A file of exactly maxBytes passes. The check comes before the read, so a file found too large
  // is not loaded.
  if (size > maxBytes) {
    error = path + ": too large (" + std::to_string(size) + " bytes; at most " +
            std::to_string(maxBytes) + ")";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path + ": read failed";
    return false;
  }
  return true;
}

bool parseConfigObject(std::string_view text, std::string_view name, nlohmann::json& doc,
                       std::string& error) {
  const std::string prefix = std::string(name) + ": ";
  try {
    doc = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep line and column.
    if (auto close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos) {
      // The 2 skips the "] " itself, so the message starts right after the tag.
      what = what.substr(close + 2);
    }
    error = prefix + "not valid JSON: " + what;
    return false;
  }
  // Valid JSON such as `[1]` or `12` parses but is refused here; `doc` already holds that value by
  // then.
  if (!doc.is_object()) {
    error = prefix + "must be a JSON object, not " + describeJson(doc);
    return false;
  }
  return true;
}

std::string describeJson(const nlohmann::json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  // The replace handler keeps dump() from throwing on invalid UTF-8 inside a string.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // 57 bytes plus three dots make 60.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

}  // namespace engine::detail
