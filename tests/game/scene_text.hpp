// SPDX-License-Identifier: MIT
// Builds scene text the way the level loader does, with every engine and game type
// registered, so game tests set components up by their file fields as designers do.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/type_registration.hpp"
#include "engine/data/scene_loader.hpp"
#include "game/game_registration.hpp"

namespace game::test {

inline bool buildSceneText(const std::string& text,
                           std::vector<std::unique_ptr<engine::GameObject>>& roots,
                           std::string& error) {
  engine::registerEngineTypes();
  registerGameTypes();
  engine::Json doc;
  return engine::SceneLoader::parse(text, "scenes/test.json", doc, error) &&
         engine::SceneLoader::build(doc, "scenes/test.json", roots, error);
}

}  // namespace game::test
