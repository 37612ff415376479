// SPDX-License-Identifier: MIT
#include "game/autoplay/attract_session.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/platform/recording_analytics_sdk.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "game/flow/game_controller.hpp"
#include "game/flow/launch_options.hpp"
#include "game/game_registration.hpp"
#include "tests/support/test_world.hpp"

using engine::KeyValueStore;
using engine::SceneManager;

namespace {

// A boot scene with the controller alone (no manager to wait for) and one level.
struct AttractSessionTest : ::testing::Test {
  // The player's saved values. The 40 in CashAmount is what the tests expect to find untouched
  // after a demo has written other amounts.
  engine::MemoryKeyValueStore store{engine::MemoryKeyValueStore::Values{
      {"globalSettingsInitialized", 1}, {"vibrationOn", 1}, {"CashAmount", 40}}};
  engine::RecordingPublisherSdk publisher;
  engine::RecordingAnalyticsSdk analytics;
  engine::FixedAppInfo app{"2.1.0"};
  // Members are destroyed in reverse order, so each scope, declared after the object it refers to,
  // ends before that object does.
  engine::ScopedCurrent<engine::PublisherSdk> s1{publisher};
  engine::ScopedCurrent<engine::AnalyticsSdk> s2{analytics};
  engine::ScopedCurrent<engine::AppInfo> s3{app};
  engine::RecordingHaptics haptics;
  engine::ScopedCurrent<engine::Haptics> s4{haptics};
  // Declared after the store, the SDKs and the haptics, so the world and its objects are destroyed
  // while those still exist.
  engine::test::TestWorld world;
  int loads = 0;
  engine::ScopedConnection counting;

  AttractSessionTest() {
    // The store has to be current before the scenes load, since the controller comes up with them.
    KeyValueStore::setCurrent(&store);
    game::registerGameTypes();
    SceneManager::setBuildList({{"Main", ""}, {"Level_1", ""}});
    // Scenes are built from the text here instead of from files: index 0 gives the boot scene and
    // any other index the level. A failed parse skips the build and returns false with the error
    // filled in.
    SceneManager::setSceneBuilder([](int index, const engine::SceneInfo& info,
                                     std::vector<std::unique_ptr<engine::GameObject>>& roots,
                                     std::string& error) {
      const char* text = index == 0 ? R"({"objects": [{"name": "GameController", "components": [
                                   {"type": "GameController"}]}]})"
                                    : R"({"objects": [{"name": "Level", "components": [
                                   {"type": "LocalGameController"}]}]})";
      engine::Json doc;
      return engine::SceneLoader::parse(text, info.name, doc, error) &&
             engine::SceneLoader::build(doc, info.name, roots, error);
    });
    // Connected before the first load so that none is missed. Only build index 1, the level, adds
    // to the count.
    counting = SceneManager::sceneLoaded().connect(
        [this](engine::Scene& scene, auto) { loads += scene.buildIndex() == 1; });
    EXPECT_TRUE(SceneManager::loadSceneNow(0));
    // Gives the controller time to move on from the boot scene, so each test starts with the level
    // loaded once.
    world.tick(30);
    EXPECT_EQ(loads, 1) << "the level is up";
  }
  // The current store and the launch options outlive the fixture, so both are reset here.
  // Otherwise the current pointer would be left on a destroyed store.
  ~AttractSessionTest() override {
    game::LaunchOptions::clear();
    KeyValueStore::setCurrent(nullptr);
  }
  size_t reports() const { return publisher.calls().size() + analytics.calls().size(); }
};

TEST_F(AttractSessionTest, ADemoWritesOnlyItsOverlayAndTheReloadedLevelReadsThePlayersStore) {
  game::AttractSession session;
  session.begin();
  ASSERT_TRUE(session.Active());
  // An ASSERT, because the writes below would land in the player's own store if no overlay had
  // taken its place.
  ASSERT_NE(KeyValueStore::current(), &store);
  EXPECT_TRUE(game::GameController::Instance()->DemoRunning());
  KeyValueStore::current()->setInt("CashAmount", 300);
  KeyValueStore::current()->setInt("GiftFilledPercent", 45);
  EXPECT_EQ(KeyValueStore::current()->getInt("CashAmount"), 300);
  // The same key now reads 300 through the overlay and still 40 underneath.
  EXPECT_EQ(store.getInt("CashAmount"), 40);

  // Taken after the demo has begun, so the comparison at the end covers only the handing back.
  const size_t reported = reports();
  session.end(true);
  // Until the demo's level is gone its objects still write, into the overlay.
  EXPECT_NE(KeyValueStore::current(), &store);
  KeyValueStore::current()->setInt("CashAmount", 310);
  // The hand-back takes a tick: the level is reloaded, and only then is the player's store current
  // again.
  world.tick();
  EXPECT_EQ(loads, 2) << "the player's level is loaded again";
  EXPECT_EQ(KeyValueStore::current(), &store);
  EXPECT_FALSE(session.Active());
  EXPECT_FALSE(game::GameController::Instance()->DemoRunning());
  EXPECT_EQ(store.getInt("CashAmount"), 40);
  // This key was never in the player's store, so a leaked write would show as a new key and not
  // just as a changed value.
  EXPECT_FALSE(store.hasKey("GiftFilledPercent"));
  EXPECT_EQ(reports(), reported) << "a demo handed back is not a failed attempt";
}

TEST_F(AttractSessionTest, ADemoThatChangedNothingHandsBackAtOnceWithoutAReload) {
  game::AttractSession session;
  session.begin();
  session.end(false);
  // With nothing written the store is back within the call itself, with no tick in between.
  EXPECT_EQ(KeyValueStore::current(), &store);
  // A reload that had been requested would happen in this tick and raise the count.
  world.tick();
  EXPECT_EQ(loads, 1);
  // Started again later, it is a new overlay over the same store.
  session.begin();
  KeyValueStore::current()->setInt("CashAmount", 90);
  session.end(false);
  world.tick();
  // The argument is false again, as in the first round, so the single write is what brings on the
  // reload.
  EXPECT_EQ(loads, 2) << "a write is a change even where nothing showed it";
  EXPECT_EQ(store.getInt("CashAmount"), 40);
}

TEST_F(AttractSessionTest, NothingVibratesFromTheDemosStartUntilThePlayersLevelIsBack) {
  game::GameController& controller = *game::GameController::Instance();
  // Shows first that vibration works here. Without this, the empty list further down would prove
  // nothing.
  controller.haptic(engine::HapticPattern::Success);
  ASSERT_EQ(haptics.played().size(), 1u) << "vibration is on for the player";
  haptics.clear();

  game::AttractSession session;
  session.begin();
  controller.haptic(engine::HapticPattern::LightImpact);
  // The write makes the hand-back wait for a reload, which leaves a stretch between end and the
  // next tick in which the demo's level can still ask for vibration.
  KeyValueStore::current()->setInt("CashAmount", 120);
  session.end(true);
  // The demo's level still plays out until it is unloaded.
  controller.haptic(engine::HapticPattern::Failure);
  EXPECT_TRUE(haptics.played().empty());

  world.tick();
  ASSERT_FALSE(session.Active());
  controller.haptic(engine::HapticPattern::MediumImpact);
  EXPECT_EQ(haptics.played(),
            std::vector<engine::HapticPattern>{engine::HapticPattern::MediumImpact})
      << "the player's own game vibrates again";
}

TEST_F(AttractSessionTest, TheProgramEndingDuringADemoKeepsNothingOfIt) {
  {
    // The session leaves this block without end being called, so its destructor alone has to put
    // the player's store back.
    game::AttractSession session;
    session.begin();
    KeyValueStore::current()->setInt("CashAmount", 500);
  }
  EXPECT_EQ(KeyValueStore::current(), &store);
  EXPECT_EQ(store.getInt("CashAmount"), 40);
}

}  // namespace
