// SPDX-License-Identifier: MIT
// The game's sounds: the names the code plays are the bank's, the sound setting gates and
// mutes them, and every button click plays the click after the button's own handlers.
#include "game/flow/game_sounds.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/audio/audio.hpp"
#include "engine/audio/sound_bank.hpp"
#include "engine/data/resources.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/game_controller.hpp"
#include "game/game_registration.hpp"
#include "tests/engine/platform/platform_test_support.hpp"
#include "tests/support/test_world.hpp"

using engine::test::EventCapture;
using game::GameController;
namespace sounds = game::game_sounds;

namespace {

struct GameSoundsTest : ::testing::Test {
  engine::MemoryKeyValueStore store;
  engine::test::TestWorld world;
  EventCapture played{"sound"};

  GameSoundsTest() {
    engine::KeyValueStore::setCurrent(&store);
    game::registerGameTypes();
    engine::SceneManager::setBuildList({{"Main", ""}, {"Level_1", ""}});
  }
  ~GameSoundsTest() override {
    engine::KeyValueStore::setCurrent(nullptr);
    // The stand-in audio outlives the test; leave it as the next test expects it.
    engine::Audio::current().setMuted(false);
  }

  GameController& controller() {
    world.create("GameController")->addComponent<GameController>();
    EXPECT_TRUE(GameController::Instance());
    return *GameController::Instance();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& l : played.lines()) out.push_back(l["name"]);
    return out;
  }
};

TEST_F(GameSoundsTest, TheNamesTheGamePlaysAreExactlyTheShippedBanksSounds) {
  const char* assets = std::getenv("HR_ASSETS");
  engine::Resources::setAssetsDirectory(assets ? assets : "assets");
  std::string error;
  auto bank = engine::SoundBank::load("audio/sounds", error);
  ASSERT_TRUE(bank) << error;
  std::set<std::string> inBank, inCode(sounds::kAll.begin(), sounds::kAll.end());
  for (const auto& s : bank->sounds()) inBank.insert(s.name);
  EXPECT_EQ(inBank, inCode);
  EXPECT_EQ(inCode.size(), sounds::kAll.size()) << "no name listed twice";
  ASSERT_TRUE(bank->find(sounds::Pickup));
  EXPECT_GT(bank->find(sounds::Pickup)->pitchSteps.size(), 5u) << "the chime climbs with the stack";
}

TEST_F(GameSoundsTest, SoundsPlayOnlyWhileTheSettingIsOnAndOffMutesTheAudio) {
  store.setInt("globalSettingsInitialized", 1);
  store.setInt("soundOn", 0);
  game::GameSettings& settings = *controller().GameSettings();
  EXPECT_TRUE(engine::Audio::current().muted()) << "the stored setting applies at start";
  sounds::play(sounds::Pickup, 2);
  EXPECT_TRUE(names().empty());

  settings.setSound(true);
  EXPECT_FALSE(engine::Audio::current().muted());
  sounds::play(sounds::Pickup, 2);
  sounds::play(sounds::Hit);
  EXPECT_EQ(names(), (std::vector<std::string>{"pickup", "hit"}));

  settings.setSound(false);
  EXPECT_TRUE(engine::Audio::current().muted());
  EXPECT_EQ(store.getInt("soundOn"), 0);
  // Even an audio unmuted behind the setting's back stays quiet for the game.
  engine::Audio::current().setMuted(false);
  sounds::play(sounds::Coin);
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(GameSoundsTest, EveryButtonClickPlaysTheClickAfterTheButtonsOwnHandlers) {
  GameController& gc = controller();
  auto& button = world.create("Button")->addComponent<engine::Button>();
  button.onClick().add([] { sounds::play(sounds::Claim); });
  button.click();
  EXPECT_EQ(names(), (std::vector<std::string>{"claim", "click"}));

  button.setInteractable(false);
  button.click();
  EXPECT_EQ(names().size(), 2u) << "a disabled button does not click";

  // Switching sound on from a button: the click that did it is heard; off: it is not.
  button.setInteractable(true);
  auto& toggle = world.create("Toggle")->addComponent<engine::Button>();
  bool on = true;
  toggle.onClick().add([&] { gc.GameSettings()->setSound(on = !on); });
  toggle.click();
  toggle.click();
  EXPECT_EQ(names(), (std::vector<std::string>{"claim", "click", "click"}));

  engine::destroyImmediate(&gc.gameObject());
  button.click();
  EXPECT_EQ(names(), (std::vector<std::string>{"claim", "click", "click", "claim"}))
      << "the click sound ends with the controller";
}

}  // namespace
