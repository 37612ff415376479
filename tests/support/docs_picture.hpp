// SPDX-License-Identifier: MIT
// The pictures in docs/ are drawn by the tests that check them, but written only when
// `make docs` asks (HR_DOCS_DIR names the folder): the suite itself leaves the checkout as
// it found it, whichever GL driver draws.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace engine::test {

// $HR_DOCS_DIR/<name>, the folder made if needed; none when no pictures are wanted.
inline std::optional<std::string> docsPicturePath(const std::string& name) {
  const char* dir = std::getenv("HR_DOCS_DIR");
  if (!dir || !*dir) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace engine::test
