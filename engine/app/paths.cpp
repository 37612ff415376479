// SPDX-License-Identifier: MIT
#include "engine/app/paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

// Picks folders from environment variables and the program's location, taking the first source
// that yields one; it only builds and probes paths and creates nothing.
std::string defaultDataDir(const std::string& folder) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return (fs::path(xdg) / folder).string();
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (fs::path(home) / ".local" / "share" / folder).string();
  }
  return folder + "-data";
}

std::string findAssetsDir(const std::string& programPath, const std::string& folder) {
  std::error_code ec;
  // The error_code overload makes a failed lookup count as no instead of throwing.
  auto isAssets = [&](const fs::path& p) { return fs::is_regular_file(p / "build.json", ec); };
  // Returned without looking for build.json, so a mistaken override is not quietly replaced by a
  // fallback.
  if (const char* env = std::getenv("HR_ASSETS"); env && *env) return env;
  fs::path exe = fs::weakly_canonical(fs::path(programPath), ec).parent_path();
  for (fs::path candidate : {exe / "assets", exe.parent_path() / "assets",
                             exe.parent_path() / "share" / folder / "assets"}) {
    if (isAssets(candidate)) return candidate.string();
  }
#ifdef HR_SOURCE_ASSETS
  if (isAssets(HR_SOURCE_ASSETS)) return HR_SOURCE_ASSETS;
#endif
  return {};
}

}  // namespace engine
