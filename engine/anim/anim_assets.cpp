// SPDX-License-Identifier: MIT
// Where animation files are read from, and the checked reading of one JSON file.
#include "engine/anim/anim_assets.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Holds the one root string that root() and setRoot() share. The lambda runs on the first call
// only, so HR_ASSETS is read once, and an unset or empty variable gives "assets".
std::string& rootStorage() {
  static std::string root = [] {
    const char* env = std::getenv("HR_ASSETS");
    return std::string(env && *env ? env : "assets");
  }();
  return root;
}

// A content file names other files; a typo or a hostile file must not reach outside the
// assets folder.
bool checkRelative(std::string_view path, std::string& error) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  // Backslash and colon are refused on every platform, so a path reads the same everywhere and
  // cannot carry a drive prefix.
  if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) {
    error = fmt::format("{}: not a relative path inside the assets folder", path);
    return false;
  }
  size_t start = 0;
  // The `<=` lets a trailing slash yield one last empty part: "clips/" reaches start 6 with size 6
  // and is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") {
      error = fmt::format("{}: not a relative path inside the assets folder", path);
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

const std::string& AnimAssets::root() { return rootStorage(); }
void AnimAssets::setRoot(std::string root) { rootStorage() = std::move(root); }

// `out` is assigned only after a complete parse and `error` is written only on failure, so a
// failed read leaves the caller's JSON as it was.
bool AnimAssets::readJson(std::string_view path, nlohmann::json& out, std::string& error) {
  if (!checkRelative(path, error)) return false;
  std::filesystem::path file = std::filesystem::path(root()) / std::string(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = fmt::format("{}: no such file", path);
    return false;
  }
  constexpr std::uintmax_t kMaxBytes = 16u << 20;
  // Given an error code, file_size returns the largest uintmax_t on failure, so a file whose size
  // cannot be read is refused here too.
  if (std::filesystem::file_size(file, ec) > kMaxBytes) {
    error = fmt::format("{}: file is larger than 16 MiB", path);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    out = nlohmann::json::parse(buffer.str());
  } catch (const nlohmann::json::parse_error& e) {
    error = fmt::format("{}: not valid JSON (byte {}): {}", path, e.byte, e.what());
    return false;
  }
  return true;
}

}  // namespace engine
