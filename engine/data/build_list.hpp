// SPDX-License-Identifier: MIT
// assets/build.json: the scenes of the build in index order, the boot scene "Main" first.
//   {"scenes": [{"name": "Main", "path": "scenes/main.json"}, {"name": "Level_1", ...}]}
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_manager.hpp"
#include "engine/data/data_context.hpp"

namespace engine {

class BuildList {
 public:
  // Reads and checks the list (names unique and not empty, paths inside the folder and
  // naming existing files); every problem is one line in `errors`.
  static bool read(const std::filesystem::path& assetsDir, std::vector<SceneInfo>& scenes,
                   std::vector<std::string>& errors);
  static bool parse(const Json& doc, const std::string& file,
                    const std::filesystem::path& assetsDir, std::vector<SceneInfo>& scenes,
                    std::vector<std::string>& errors);
};

}  // namespace engine
