// SPDX-License-Identifier: MIT
// A menu under a real game controller and advertising manager, built from scene text as
// the boot scene is, over levels that are empty roots: the store, haptics and publisher SDK
// the game talks to are the test's own, and the publisher has its adverts ready.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_manager.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/flow/game_controller.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

namespace game::test {

class MenuTest : public ::testing::Test {
 protected:
  // `values` are the store's at start.
  explicit MenuTest(engine::MemoryKeyValueStore::Values values) : store(std::move(values)) {}

  // Loads `sceneText` with `levels` after the boot scene in the build list, and lets the
  // managers get ready and the first level load. Types beyond the interface's are
  // registered by the caller before.
  void start(const std::string& sceneText, const std::vector<std::string>& levels) {
    engine::KeyValueStore::setCurrent(&store);
    publisher.setInterstitialReady(true);
    publisher.setRewardedReady(true);
    world = std::make_unique<engine::test::TestWorld>();
    world->engine().addModule<engine::TweenModule>();
    registerTypes();
    std::string error;
    ASSERT_TRUE(engine::installDataLayer(assetsDir(), error)) << error;
    std::vector<engine::SceneInfo> build = {{"Main", ""}};
    for (const std::string& level : levels) build.push_back({level, ""});
    engine::SceneManager::setBuildList(build);
    engine::SceneManager::setSceneBuilder(
        [this](int index, const engine::SceneInfo&,
               std::vector<std::unique_ptr<engine::GameObject>>& roots, std::string&) {
          loaded.push_back(index);
          roots.push_back(engine::GameObject::createDetached("LevelRoot"));
          return true;
        });
    root = loadScene(sceneText);
    world->run(1.5);  // managers ready, the first level loaded
    ui = GameController::Instance()->UIManagerObject();
    ASSERT_NE(ui, nullptr);
  }
  void TearDown() override {
    world.reset();
    engine::KeyValueStore::setCurrent(nullptr);
  }

  static std::string assetsDir() {
    if (const char* env = std::getenv("HR_ASSETS")) return env;
    return (std::filesystem::path(HR_TEST_SOURCE_DIR) / "assets").string();
  }
  int cash() const { return store.getInt("CashAmount"); }

  engine::MemoryKeyValueStore store;
  engine::RecordingHaptics haptics;
  engine::ScopedCurrent<engine::Haptics> currentHaptics{haptics};
  engine::RecordingPublisherSdk publisher;
  engine::ScopedCurrent<engine::PublisherSdk> currentPublisher{publisher};
  std::unique_ptr<engine::test::TestWorld> world;
  engine::GameObject* root = nullptr;
  UIManager* ui = nullptr;
  // The build indices of the levels loaded, in order.
  std::vector<int> loaded;
};

}  // namespace game::test
