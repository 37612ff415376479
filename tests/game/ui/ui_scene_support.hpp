// SPDX-License-Identifier: MIT
// Builds interface trees for the menu tests from scene text, as the boot scene does, with
// the engine's and the game's interface types registered.
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/anim_registration.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/ui/ui_registration.hpp"
#include "game/game_registration.hpp"

namespace game::test {

inline void registerTypes() {
  engine::registerRenderTypes();
  engine::registerAnimationTypes();
  engine::registerUiTypes();
  game::registerFlowTypes();
  game::registerUiTypes();
  game::registerCameraTypes();
}

// The roots of the scene text, attached to the active scene; the first one is returned.
inline engine::GameObject* loadScene(const std::string& text) {
  registerTypes();
  engine::Json doc;
  std::string error;
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  EXPECT_TRUE(engine::SceneLoader::parse(text, "test.json", doc, error)) << error;
  EXPECT_TRUE(engine::SceneLoader::build(doc, "test.json", roots, error)) << error;
  engine::GameObject* first = nullptr;
  for (auto& root : roots) {
    engine::GameObject* o = engine::SceneManager::activeScene().adopt(std::move(root));
    if (!first) first = o;
  }
  return first;
}

// A descendant by its path of names ("Panel/Sound/Knob").
inline engine::GameObject* find(engine::GameObject* root, const std::string& path) {
  engine::Transform* t = root ? root->transform().find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

}  // namespace game::test
