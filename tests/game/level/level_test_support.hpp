// SPDX-License-Identifier: MIT
// Level scenes for the level tests: a build list of the boot scene and `levels` levels, each
// built from JSON text the test sets.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/render/render_registration.hpp"
#include "game/game_registration.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace level_test {

struct Levels {
  std::map<int, std::string> scenes;

  explicit Levels(int levels) {
    engine::registerRenderTypes();
    game::registerGameTypes();
    // The props' layers come from the game's layer table.
    game::test::useGameLayers();
    std::vector<engine::SceneInfo> list{{"Main", ""}};
    for (int i = 1; i <= levels; ++i) list.push_back({"Level_" + std::to_string(i), ""});
    engine::SceneManager::setBuildList(list);
    engine::SceneManager::setSceneBuilder(
        [this](int index, const engine::SceneInfo& info,
               std::vector<std::unique_ptr<engine::GameObject>>& roots, std::string& error) {
          engine::Json doc;
          auto it = scenes.find(index);
          std::string text = it == scenes.end() ? R"({"objects": []})" : it->second;
          return engine::SceneLoader::parse(text, info.name, doc, error) &&
                 engine::SceneLoader::build(doc, info.name, roots, error);
        });
  }
};

}  // namespace level_test
