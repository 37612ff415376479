// SPDX-License-Identifier: MIT
// Where animation files are read from, and the checked reading of one JSON file.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

class AnimAssets {
 public:
  // Relative paths start here. By default $HR_ASSETS, else "assets".
  static const std::string& root();
  static void setRoot(std::string root);

  // Parses the file at `path` (relative to root(), '/'-separated, never leaving the folder).
  // On failure `error` names the file and what is wrong.
  static bool readJson(std::string_view path, nlohmann::json& out, std::string& error);
};

}  // namespace engine
