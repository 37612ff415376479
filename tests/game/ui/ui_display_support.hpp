// SPDX-License-Identifier: MIT
// The in-level display as the boot scene wires it, under a real game controller (so cash
// taps go through its vibration setting) over an empty level, with the game's own coin and
// label templates. The level holds a character's fever settings with a fever count of 10.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_controller.hpp"
#include "game/game_registration.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "tests/game/ui/ui_scene_support.hpp"
#include "tests/support/test_world.hpp"

namespace game::test {

// Supplies the scene text and the fixture that the display tests share. Nodes in the text carry an
// `id`, and component fields point at them with `ref`, so an id has to change together with its
// references. `SetUp` installs the store, types and data, loads this scene, lets the managers
// start and only then adds the character and the write listener. A test then opens the display
// with `showGameMenu`, acts on it, and reads the result from `store`, `cashWrites`, `taps` and the
// nodes reached by `find`.
inline const char* kDisplayScene = R"({"objects": [
  {"name": "GameController", "components": [
     {"type": "GameController", "fields": {"_managersHolder": {"ref": 2}}}],
   "children": [
     {"name": "Managers", "id": 2, "children": [
       {"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
         {"name": "Game", "id": 40, "active": false, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "UIGameMenu", "fields": {"_uiCash": {"ref": 50}, "_uiProgressBar": {"ref": 60},
                                              "_uiBonusScore": {"ref": 70}, "_uiFeverMode": {"ref": 80}}}],
          "children": [
            {"name": "Cash", "id": 50, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
                                                    "anchoredPosition": [-100, -100]}},
               {"type": "UICash", "fields": {"_cashText": {"ref": 51}, "_spawnRadius": 20,
                                             "_movementDurationMin": 0.2, "_movementDurationMax": 0.4,
                                             "_coinSpawnImagePrefab": "prefabs/ui/coin",
                                             "_spawnedCoinsHolder": {"ref": 52}}}],
             "children": [{"name": "Amount", "id": 51, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Progress", "id": 60, "components": [
               {"type": "RectTransform"},
               {"type": "UIProgressBar", "fields": {"_holder": {"ref": 61}, "_holderLocalScale": [1, 1, 1],
                                                    "_levelText": {"ref": 62}, "progressLine": {"ref": 63},
                                                    "fillColor": "#ff8a1f", "_cursorImage": {"ref": 64},
                                                    "_cursorMinAnchor": -300, "_cursorMaxAnchor": 300}}],
             "children": [{"name": "Holder", "id": 61, "children": [
               {"name": "Level", "id": 62, "components": [{"type": "RectTransform"}, {"type": "Text"}]},
               {"name": "Line", "id": 63, "components": [{"type": "RectTransform"},
                                                        {"type": "Image", "fields": {"type": "Filled"}}]},
               {"name": "Cursor", "id": 64, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]},
            {"name": "Bonus", "id": 70, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
               {"type": "UIScoreBonusText", "fields": {"_canvasRect": {"ref": 40},
                                                       "_scoreBonusLabelPrefab": "prefabs/ui/score_bonus_label",
                                                       "_bonusTextLabelPrefab": "prefabs/ui/bonus_text_label",
                                                       "_greatTextArray": ["GREAT!", "WOW!"]}}]},
            {"name": "Fever", "id": 80, "components": [
               {"type": "RectTransform"},
               {"type": "UIFeverMode", "fields": {"_filledImage": {"ref": 81}, "_hintLabel": {"ref": 82}}}],
             "children": [
               {"name": "Meter", "id": 81, "components": [{"type": "RectTransform"},
                                                         {"type": "Image", "fields": {"type": "Filled"}}]},
               {"name": "Hint", "id": 82, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Coins", "id": 52, "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]}]}]}]}
]})";

// Part of the level, so built once the level has loaded.
inline const char* kCharacterScene = R"({"objects": [
  {"name": "Character", "components": [
     {"type": "PlayerFeverMode", "fields": {"_feverModeHoopsCount": 10}}]}
]})";

// GoogleTest builds a new fixture for each test, so store, haptics and records start afresh. The
// raw pointers to scene objects are borrowed and must not be used after `TearDown` has reset the
// world.
class DisplayTest : public ::testing::Test {
 protected:
  // The order matters: the store is current before anything reads settings, and component types
  // are registered before scene text names them. A failed ASSERT leaves this function at once;
  // GoogleTest then skips the test body but still calls `TearDown`.
  void SetUp() override {
    engine::KeyValueStore::setCurrent(&store);
    world = std::make_unique<engine::test::TestWorld>();
    world->engine().addModule<engine::TweenModule>();
    registerTypes();
    registerPlayerTypes();
    std::string error;
    ASSERT_TRUE(engine::installDataLayer(assetsDir(), error)) << error;
    // Empty levels: the display is what is under test.
    engine::SceneManager::setBuildList({{"Main", ""}, {"Level_1", ""}});
    // The builder ignores the index and gives whichever scene is asked for a single bare root, so
    // no level content can touch cash or haptics.
    engine::SceneManager::setSceneBuilder(
        [](int, const engine::SceneInfo&, std::vector<std::unique_ptr<engine::GameObject>>& roots,
           std::string&) {
          roots.push_back(engine::GameObject::createDetached("LevelRoot"));
          return true;
        });
    root = loadScene(kDisplayScene);
    // The managers are fetched below only after this run, since the controller has to start before
    // it can hand out its UI manager.
    world->run(0.5);  // managers ready, the level loaded, the main menu up
    ui = GameController::Instance()->UIManagerObject();
    ASSERT_NE(ui, nullptr);
    menu = ui->GameMenu();
    ASSERT_NE(menu, nullptr);
    fever = loadScene(kCharacterScene)->getComponent<PlayerFeverMode>();
    ASSERT_NE(fever, nullptr);
    // Added last, so writes made during start-up are not recorded. Only writes to `CashAmount` are
    // kept, in the order they happen; other keys and events pass by.
    _listener = engine::EventLog::addListener([this](const engine::EventLine& entry) { const engine::Json& e = entry.json();
      if (e["event"] == "kv_write" && e["key"] == "CashAmount") cashWrites.push_back(e["value"]);
    });
  }
  // The listener goes first because it captures `this` and appends to `cashWrites`. The store
  // stays current until the world is gone, so objects that touch it while being destroyed still
  // find it.
  void TearDown() override {
    engine::EventLog::removeListener(_listener);
    world.reset();
    engine::KeyValueStore::setCurrent(nullptr);
  }

  // Starts the run's display as the first touch does, and lets a frame pass so that the
  // cash display knows the controller.
  void showGameMenu() {
    ui->showMenu(UIManager::MenuType::GameMenu, true);
    world->tick();
    // Showing the menu writes and may tap by itself; both records are emptied so that a test
    // counts from zero.
    cashWrites.clear();
    haptics.clear();
  }
  // Adds 1 for each light impact, since a true comparison converts to 1; other haptic patterns add
  // 0.
  int taps() const {
    int n = 0;
    for (auto p : haptics.played()) n += p == engine::HapticPattern::LightImpact;
    return n;
  }
  // Paths are relative to the `Game` node: "Cash/Amount" looks up "Managers/UI/Game/Cash/Amount"
  // under `root`.
  engine::GameObject* find(const std::string& path) {
    return test::find(root, "Managers/UI/Game/" + path);
  }
  // The path must name an existing node that has a `Text`, as both results are dereferenced
  // without a check.
  engine::Text& text(const std::string& path) { return *find(path)->getComponent<engine::Text>(); }
  // Lets a second of tweens finish (counters and flights are at most a second long).
  void settle(double seconds = 1.1) { world->run(seconds); }

  // The `HR_ASSETS` environment variable wins when it is set; otherwise the folder is `assets`
  // under the source directory compiled into the test.
  static std::string assetsDir() {
    if (const char* env = std::getenv("HR_ASSETS")) return env;
    return (std::filesystem::path(HR_TEST_SOURCE_DIR) / "assets").string();
  }

  // Vibration on and the store already set up, so the controller writes no first-launch
  // values over what a test puts in.
  engine::MemoryKeyValueStore store{engine::MemoryKeyValueStore::Values{
      {"globalSettingsInitialized", 1}, {"vibrationOn", 1}, {"soundOn", 1}, {"CashAmount", 300}}};
  engine::RecordingHaptics haptics;
  // Declared after `haptics` because it refers to it: members are destroyed in reverse order, so
  // the recorder outlives this holder.
  engine::ScopedCurrent<engine::Haptics> currentHaptics{haptics};
  // Built in `SetUp` and reset explicitly in `TearDown`, so its end falls between removing the
  // listener and clearing the current store.
  std::unique_ptr<engine::test::TestWorld> world;
  engine::GameObject* root = nullptr;
  UIManager* ui = nullptr;
  UIGameMenu* menu = nullptr;
  // Comes from the separately loaded character scene, not from below `root`, so `find` does not
  // reach it.
  PlayerFeverMode* fever = nullptr;
  // The values written to `CashAmount` since the last clear, oldest first.
  std::vector<int> cashWrites;

 private:
  // The id `addListener` returned, kept so that `TearDown` can remove that same listener.
  int _listener = 0;
};

}  // namespace game::test
