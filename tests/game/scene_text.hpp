// SPDX-License-Identifier: MIT
// Builds scene text the way the level loader does, with every engine and game type
// registered, so game tests set components up by their file fields as designers do.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/type_registration.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "game/game_registration.hpp"

namespace game::test {

// The game's layer table, which its templates name.
inline void useGameLayers() {
  engine::LayerNames layers;
  std::string error;
  if (!layers.loadFile(engine::Resources::assetsDirectory() / "layers.json", error)) {
    ADD_FAILURE() << error;
  }
  engine::LayerNames::current() = layers;
}

inline bool buildSceneText(const std::string& text,
                           std::vector<std::unique_ptr<engine::GameObject>>& roots,
                           std::string& error) {
  engine::registerEngineTypes();
  registerGameTypes();
  engine::Json doc;
  return engine::SceneLoader::parse(text, "scenes/test.json", doc, error) &&
         engine::SceneLoader::build(doc, "scenes/test.json", roots, error);
}

// Builds `text` and puts its roots in the active scene, in the file's order. Text that does
// not build fails the test and gives no roots.
inline std::vector<engine::GameObject*> loadSceneText(const std::string& text) {
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  std::string error;
  if (!buildSceneText(text, roots, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  std::vector<engine::GameObject*> out;
  for (auto& r : roots) out.push_back(engine::SceneManager::activeScene().adopt(std::move(r)));
  return out;
}

// Text the loader must refuse whole: nothing is built, and the error names `fragment`.
inline void expectSceneTextRefused(const std::string& text, const std::string& fragment) {
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  std::string error;
  EXPECT_FALSE(buildSceneText(text, roots, error)) << text;
  EXPECT_NE(error.find(fragment), std::string::npos) << error;
  EXPECT_TRUE(roots.empty());
}

}  // namespace game::test
