// SPDX-License-Identifier: MIT
// What the engine keeps about scenes; shared by engine.cpp and scene_manager.cpp only.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/scene_manager.hpp"

namespace engine::detail {

struct SceneState {
  std::vector<SceneInfo> buildList;
  SceneBuilder builder;
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded, in load order
  std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  Scene* active = nullptr;
  std::optional<std::pair<int, LoadSceneMode>> pending;
  Event<Scene&, LoadSceneMode> loaded;
  Event<Scene&> unloaded;
  Event<int, const std::string&> loadFailed;

  SceneState() {
    scenes.push_back(std::make_unique<Scene>("Untitled", -1));
    active = scenes.back().get();
  }
};

}  // namespace engine::detail
