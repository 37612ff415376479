// SPDX-License-Identifier: MIT
// What the program calls to put the data layer in place, and the content check behind
// `hooprunner --validate`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_manager.hpp"

namespace engine {

// With an Engine current: points Resources at `assetsDir`, reads the layer names and the
// build list, and sets the SceneManager's build list and scene builder and the clone hook.
// Register every component type first. False with one line per problem in `error`.
bool installDataLayer(const std::filesystem::path& assetsDir, std::string& error);

// The scene builder installDataLayer sets: builds the file of a build-list entry from the
// assets folder.
SceneBuilder fileSceneBuilder();

// Checks every content file under `dir`: build.json, layers.json, every scene and template
// (parsed, built detached and thrown away), and every JSON asset (parsed; read by its
// loader when a loader claims its folder). One line per error; true when there is none.
// Leaves Resources and the layer names as they were.
bool validateAssets(const std::filesystem::path& dir, std::vector<std::string>& errors);

}  // namespace engine
