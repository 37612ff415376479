// SPDX-License-Identifier: MIT
#include "engine/data/asset_path.hpp"

#include <fmt/format.h>

#include <fstream>

namespace engine {

// Guards the way from a path written in content to the bytes of the file. checkAssetPath judges
// the text alone, without touching the disk; resolveInside then looks at the real file, since a
// well-formed path can still pass through a link. readTextFile checks neither, so its path has to
// come out of resolveInside first. The functions share no state and report by return value plus
// `error`, which they leave untouched on success.
bool checkAssetPath(std::string_view path, std::string& out, std::string& error,
                    std::string_view defaultExtension) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path.find('\0') != std::string_view::npos) {
    error = "path contains a NUL character";
    return false;
  }
  if (path.front() == '/' || path.front() == '~' || (path.size() >= 2 && path[1] == ':')) {
    error = fmt::format("\"{}\" is not relative to the assets folder", path);
    return false;
  }
  if (path.find('\\') != std::string_view::npos) {
    error = fmt::format("\"{}\": write paths with '/'", path);
    return false;
  }
  size_t start = 0;
  // `<=` lets a trailing slash give one last empty part: for "maps/" the second round starts at 5,
  // the size, and the path is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      error = fmt::format("\"{}\" leaves the assets folder", path);
      return false;
    }
    if (part.empty() || part == ".") {
      error = fmt::format("\"{}\" has an empty or \".\" component", path);
      return false;
    }
    start = end + 1;
  }
  out = std::string(path);
  if (!defaultExtension.empty()) {
    size_t slash = out.rfind('/');
    size_t dot = out.rfind('.');
    // A dot before the last slash belongs to a folder name: with ".json", "v1.2/hoop" becomes
    // "v1.2/hoop.json", while "v1/hoop.png" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      out += defaultExtension;
    }
  }
  return true;
}

bool resolveInside(const std::filesystem::path& assetsDir, const std::string& relative,
                   std::filesystem::path& out, std::string& error) {
  namespace fs = std::filesystem;
  out = assetsDir / relative;
  std::error_code ec;
  if (!fs::exists(out, ec)) return true;  // a plain miss is for the caller to judge
  fs::path root = fs::weakly_canonical(assetsDir, ec);
  fs::path real = fs::weakly_canonical(out, ec);
  if (ec) {
    error = fmt::format("\"{}\" cannot be resolved: {}", relative, ec.message());
    return false;
  }
  auto r = root.begin();
  auto p = real.begin();
  // Comparing whole components, not characters, keeps "/data/assets2" from passing as inside
  // "/data/assets".
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator on the folder
    if (p == real.end() || *p != *r) {
      error = fmt::format("\"{}\" links outside the assets folder", relative);
      return false;
    }
  }
  return true;
}

bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error) {
  constexpr std::uintmax_t kLimit = 64u << 20;
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot be read: " + ec.message();
    return false;
  }
  if (size > kLimit) {
    error = fmt::format("file is {} bytes, more than the 64 MiB a content file may have", size);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  out.assign(static_cast<size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(size));
  // gcount cuts the buffer to what was really read, in case the file shrank after its size was
  // taken.
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace engine
