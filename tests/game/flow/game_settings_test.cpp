// SPDX-License-Identifier: MIT
#include "game/flow/game_settings.hpp"

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "tests/support/test_world.hpp"

using engine::KeyValueStore;
using engine::SceneManager;
using game::GameSettings;

namespace {

// Tests GameSettings directly on an in-memory store: first-launch values, saved progress and the
// choice of the next level. No frames are ticked; everything happens in the constructor and in
// plain calls. The build list and the store must be prepared before a GameSettings is constructed,
// because the constructor reads both and may write first-launch values. Until all levels are
// passed, the lowest one not passed is next; after that the choice is random.
struct GameSettingsTest : ::testing::Test {
  engine::MemoryKeyValueStore store;
  engine::test::TestWorld world;

  void SetUp() override { KeyValueStore::setCurrent(&store); }
  // Runs before the members are destroyed, so the global pointer doesn't outlive the store.
  void TearDown() override { KeyValueStore::setCurrent(nullptr); }

  // Build index 0 is the boot scene; levels are 1 .. count.
  void levels(int count) {
    std::vector<engine::SceneInfo> list{{"Main", ""}};
    for (int i = 1; i <= count; ++i) list.push_back({"Level" + std::to_string(i), ""});
    SceneManager::setBuildList(list);
  }
  void passed(std::initializer_list<int> indices) {
    // Without this flag the constructor would take the store for a first launch and overwrite the
    // levels seeded here with 0.
    store.setInt("globalSettingsInitialized", 1);
    // The key comes from the build index, not from the scene name, which has no underscore in this
    // list.
    for (int i : indices) store.setInt("Level_" + std::to_string(i), 1);
  }
};

TEST_F(GameSettingsTest, EmptyStoreGetsFirstLaunchValuesInOrderWithInitializedLast) {
  levels(3);
  std::vector<std::pair<std::string, int>> writes;
  // Collects the writes as they happen, so their order can be compared and not just the final
  // values.
  int id = engine::EventLog::addListener([&](const engine::EventLine& entry) { const engine::Json& j = entry.json();
    if (j["event"] == "kv_write") writes.emplace_back(j["key"], j["value"]);
  });
  GameSettings settings(false, false, {});
  // The listener holds a reference to the local writes, so it must be removed before the test
  // returns.
  engine::EventLog::removeListener(id);
  std::vector<std::pair<std::string, int>> expected = {{"soundOn", 1},
                                                       {"vibrationOn", 1},
                                                       {"currentLevel", 0},
                                                       {"totalLevelsPassed", 0},
                                                       {"Level_1", 0},
                                                       {"Level_2", 0},
                                                       {"Level_3", 0},
                                                       {"CashAmount", 0},
                                                       {"SilhouetteIndex", 0},
                                                       {"SilhouetteFilledPercent", 0},
                                                       {"GiftFilledPercent", 0},
                                                       {"ModelSkin_0", 0},
                                                       {"ModelSkin_1", 0},
                                                       {"ModelSkin_2", 0},
                                                       {"ModelSkin_3", 0},
                                                       {"ModelSkin_4", 0},
                                                       {"ModelSkin_5", 0},
                                                       {"ModelSkinSelected", 0},
                                                       {"globalSettingsInitialized", 1}};
  EXPECT_EQ(writes, expected);
  // Index 0 is the boot scene, which can't be passed.
  EXPECT_FALSE(store.hasKey("Level_0"));
  EXPECT_TRUE(settings.Sound());
  EXPECT_EQ(settings.nextLevelIndex(), 1);
  EXPECT_EQ(settings.notPassedLevels(), (std::vector<int>{1, 2, 3}));
}

TEST_F(GameSettingsTest, SavedProgressIsKeptUnlessFirstLaunchIsForced) {
  levels(5);
  passed({1, 2});
  store.setInt("CashAmount", 500);
  GameSettings kept(false, false, {});
  EXPECT_EQ(store.getInt("CashAmount"), 500);
  EXPECT_EQ(kept.nextLevelIndex(), 3);
  // The second argument forces a first launch: although the flag is set, cash and passed levels go
  // back to 0, so level 1 is next again.
  GameSettings reset(false, true, {});
  EXPECT_EQ(store.getInt("CashAmount"), 0);
  EXPECT_EQ(reset.nextLevelIndex(), 1);
}

TEST_F(GameSettingsTest, FailedLevelStaysFirstAndPassingMovesOn) {
  levels(5);
  passed({1, 2});
  GameSettings s(false, false, {});
  s.saveCurrentLevelIndex(3);
  EXPECT_EQ(s.nextLevelIndex(), 3) << "a failed level is not passed";
  // Takes no index: it marks the level last given to saveCurrentLevelIndex, here 3, and raises the
  // total from 0 to 1.
  s.newLevelPassed();
  EXPECT_EQ(store.getInt("Level_3"), 1);
  EXPECT_EQ(store.getInt("totalLevelsPassed"), 1);
  EXPECT_EQ(s.nextLevelIndex(), 4);
}

TEST_F(GameSettingsTest, NewLevelsOfAnUpdateArePlayedFirst) {
  levels(4);
  passed({1, 2});  // levels 3 and 4 came with an update: their keys are absent
  GameSettings s(false, false, {});
  // A missing key counts as not passed, just like a stored 0.
  EXPECT_EQ(s.notPassedLevels(), (std::vector<int>{3, 4}));
}

TEST_F(GameSettingsTest, RandomOrderOnceAllArePassed) {
  struct Case {
    int levelCount;
    int current;
    std::vector<int> skip;
    std::vector<int> allowed;
  };
  const Case cases[] = {
      {1, 1, {}, {1}},         // one level: always 1
      {2, 1, {}, {2}},         // never the current one
      {2, 1, {2}, {1}},        // nothing left: the current one
      {5, 3, {1, 5}, {2, 4}},  // skipped and current excluded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levelCount);
    levels(c.levelCount);
    // Removes the levels and the current index left by the previous case.
    store.deleteAll();
    store.setInt("globalSettingsInitialized", 1);
    for (int i = 1; i <= c.levelCount; ++i) store.setInt("Level_" + std::to_string(i), 1);
    GameSettings s(false, false, c.skip);
    // Sets the level to avoid. Drawing doesn't change it, so the 200 draws below share the same
    // conditions.
    s.saveCurrentLevelIndex(c.current);
    std::set<int> seen;
    // With two candidates drawn evenly, the chance that 200 draws miss one is about 2 in 2^200, so
    // the random choice doesn't make the test unsteady.
    for (int draw = 0; draw < 200; ++draw) seen.insert(s.nextLevelIndex());
    // Comparing whole sets catches a forbidden level as well as an allowed one that never comes
    // up. For {5, 3, {1, 5}}, taking 1, 5 and the current 3 from 1 to 5 leaves {2, 4}.
    EXPECT_EQ(seen, std::set<int>(c.allowed.begin(), c.allowed.end()));
  }
}

TEST_F(GameSettingsTest, PassingAnAlreadyPassedLevelStillCounts) {
  levels(2);
  passed({1, 2});
  store.setInt("totalLevelsPassed", 7);
  GameSettings s(false, false, {});
  s.saveCurrentLevelIndex(1);
  s.newLevelPassed();
  // The total counts passes, not distinct levels: 7 becomes 8 while Level_1 stays 1.
  EXPECT_EQ(s.TotalLevelsPassed(), 8);
  EXPECT_EQ(store.getInt("Level_1"), 1);
}

TEST_F(GameSettingsTest, SwitchesAreStoredAndReadBackOnTheNextStart) {
  levels(1);
  {
    // The store is empty, so this constructor also writes the initialized flag. Without it, the
    // next start would put the switches back to 1.
    GameSettings s(false, false, {});
    s.setSound(false);
    s.setVibration(false);
    s.startLocalGame();
    EXPECT_TRUE(s.GameIsStarted());
    s.saveCurrentLevelIndex(1);
    EXPECT_FALSE(s.GameIsStarted()) << "a level load clears the run-started flag";
  }
  EXPECT_EQ(store.getInt("soundOn"), 0);
  // A second object on the same store stands for the next start; what it knows of the first comes
  // from the stored keys.
  GameSettings next(false, false, {});
  EXPECT_FALSE(next.Sound());
  EXPECT_FALSE(next.Vibration());
  EXPECT_EQ(next.CurrentSavedLevelIndex(), 1);
}

}  // namespace
