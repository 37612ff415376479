// SPDX-License-Identifier: MIT
// Paths written in content files: relative to the assets folder and never leaving it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Checks a path written in a file or passed to Resources: relative, '/'-separated, no ".."
// or "." component, no empty component, no backslash, drive letter or NUL. On success `out`
// is the path with a trailing ".json" added when `defaultExtension` is given and the path
// has no extension. A designer's typo must not reach files outside assets/.
bool checkAssetPath(std::string_view path, std::string& out, std::string& error,
                    std::string_view defaultExtension = {});

// The file for a checked relative path under `assetsDir`; false (with a reason) when the
// resolved file, after following links, is outside the folder.
bool resolveInside(const std::filesystem::path& assetsDir, const std::string& relative,
                   std::filesystem::path& out, std::string& error);

// Reads a whole file; false with a reason (also for a file over 64 MiB).
bool readTextFile(const std::filesystem::path& file, std::string& out, std::string& error);

}  // namespace engine
