// SPDX-License-Identifier: MIT
// The game menu over level 1 drawn by OpenGL off screen, from the real boot scene: the
// progress bar's fill, the cash counter with coins flying into it, floating scores and the
// fever hint. `make docs` saves the frame (docs/hud_game_menu.png).
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/type_registration.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/tween/tween_module.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_module.hpp"
#include "game/flow/game_controller.hpp"
#include "game/game_registration.hpp"
#include "game/player/player.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "tests/support/docs_picture.hpp"
#include "tests/support/gl_world.hpp"
#include "tests/support/pixels.hpp"

namespace {

using engine::test::near;
using engine::test::pixel;

std::string assetsDir() {
  if (const char* env = std::getenv("HR_ASSETS")) return env;
  return (std::filesystem::path(HR_TEST_SOURCE_DIR) / "assets").string();
}

class GlGameMenu : public engine::test::GlWorldTest {
 protected:
  void SetUp() override {
    GlWorldTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::KeyValueStore::setCurrent(&store);
    publisher.setInterstitialReady(true);
    world->engine().addModule<engine::UIModule>();
    auto& physics = world->engine().addModule<engine::PhysicsWorld>();
    world->engine().addModule<engine::TweenModule>();
    std::string error;
    ASSERT_TRUE(physics.loadLayers(assetsDir() + "/layers.json", error)) << error;
    engine::registerEngineTypes();
    game::registerGameTypes();
    ASSERT_TRUE(engine::installDataLayer(assetsDir(), error)) << error;
    ASSERT_TRUE(engine::SceneManager::loadSceneNow(0));
    for (int i = 0; i < 600 && !levelLoaded(); ++i) world->tick();
    ASSERT_TRUE(levelLoaded());
  }
  void TearDown() override {
    GlWorldTest::TearDown();
    engine::KeyValueStore::setCurrent(nullptr);
  }
  static bool levelLoaded() {
    game::GameController* gc = game::GameController::Instance();
    return gc && gc->LevelSceneIsLoaded();
  }
  // The character's fever settings, as the level's character carries them.
  game::PlayerFeverMode* feverSettings(int count) {
    engine::Json doc;
    std::string error;
    std::vector<std::unique_ptr<engine::GameObject>> roots;
    std::string text = R"({"objects": [{"name": "Character", "components": [
        {"type": "PlayerFeverMode", "fields": {"_feverModeHoopsCount": )" +
                       std::to_string(count) + "}}]}]}";
    EXPECT_TRUE(engine::SceneLoader::parse(text, "character.json", doc, error)) << error;
    EXPECT_TRUE(engine::SceneLoader::build(doc, "character.json", roots, error)) << error;
    if (roots.empty()) return nullptr;
    return engine::SceneManager::activeScene()
        .adopt(std::move(roots[0]))
        ->getComponent<game::PlayerFeverMode>();
  }

  // Four levels passed, some cash saved, vibration on.
  engine::MemoryKeyValueStore store{
      engine::MemoryKeyValueStore::Values{{"globalSettingsInitialized", 1},
                                          {"soundOn", 1},
                                          {"vibrationOn", 1},
                                          {"totalLevelsPassed", 4},
                                          {"currentLevel", 1},
                                          {"CashAmount", 1240}}};
  engine::RecordingPublisherSdk publisher;
  engine::ScopedCurrent<engine::PublisherSdk> currentPublisher{publisher};
};

TEST_F(GlGameMenu, TheDisplayOverARunningLevel) {
  game::UIManager* ui = game::GameController::Instance()->UIManagerObject();
  ui->showMenu(game::UIManager::MenuType::GameMenu, true);
  game::UIGameMenu* menu = ui->GameMenu();
  ASSERT_NE(menu, nullptr);
  world->run(0.6);  // the bar has popped in

  // Most of the way along the level, three hoops before fever mode. The level's character
  // would write its own distance into the bar every frame: it stands still for the picture.
  if (auto* player = engine::SceneManager::findObjectOfType<game::Player>()) {
    player->setEnabled(false);
  }
  game::UIProgressBar& bar = *menu->UIProgressBar();
  bar.setMinimum(100);
  bar.setMaximum(0);
  bar.setProgressImmediately(38);
  menu->UIFeverMode()->manualInitialization(feverSettings(12));
  menu->UIFeverMode()->updateHoopsCount(9);
  menu->UIFeverMode()->updateHoopsCount(10);
  // Coins flying up from the track, and hoops picked up in a row.
  menu->UICash()->spawnCashScreen({270, 330}, 14, 5);
  world->run(0.2);
  menu->UIScoreBonusText()->addHoopScore();
  world->run(0.2);
  menu->UIScoreBonusText()->addHoopScore();
  world->run(0.12);
  engine::PixelImage img = frame();
  if (auto picture = engine::test::docsPicturePath("hud_game_menu.png")) {
    std::string error;
    EXPECT_TRUE(engine::writePng(*picture, img, error)) << error;
  }

  // The bar is filled in its fill colour up to 62 % of its track, dark beyond.
  auto* track = engine::SceneManager::findObjectOfType<game::UIProgressBar>()->transform().find(
      "Holder/Border/Track");
  ASSERT_NE(track, nullptr);
  engine::Rect r = track->gameObject().getComponent<engine::RectTransform>()->screenRect();
  const float y = r.center().y;
  EXPECT_TRUE(
      near(pixel(img, {r.xMin() + r.width * 0.35f, y}), {1.0f, 138 / 255.0f, 31 / 255.0f, 1}, 8));
  EXPECT_TRUE(near(pixel(img, {r.xMin() + r.width * 0.85f, y}),
                   {43 / 255.0f, 33 / 255.0f, 96 / 255.0f, 1}, 8));
  EXPECT_LT(menu->UICash()->CurrentCash(), 1240 + 14 * 5) << "coins still in flight";
  world->run(1.0);
  EXPECT_EQ(menu->UICash()->CurrentCash(), 1240 + 14 * 5);
}

}  // namespace
