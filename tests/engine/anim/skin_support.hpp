// SPDX-License-Identifier: MIT
// Loads the character and dancer templates for tests. Where the renderer's components have
// no data registration, the templates' "MeshFilter" and "MeshRenderer" entries are read by
// stand-ins registered under those names (fields "mesh": a built-in mesh name, "materials":
// material paths) and turned into the real components after instantiation.
#pragma once

#include <string>

#include "engine/core/game_object.hpp"

namespace engine::test {

// Registers the animation types and, when nothing else has, the stand-ins; points the
// data layer and the material and animation loaders at the assets folder.
void useGameAssets();
// A copy of the template at `path` ("Game/Player/Models/model_0") under the active scene,
// with its meshes in place; null (and a test failure) when it cannot be built.
GameObject* spawnTemplate(const std::string& path);
// Where the repository's assets are: $HR_ASSETS, else ./assets.
std::string gameAssetsDir();

}  // namespace engine::test
