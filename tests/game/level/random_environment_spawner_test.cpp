// SPDX-License-Identifier: MIT
#include "game/level/random_environment_spawner.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "tests/game/level/level_test_support.hpp"
#include "tests/support/log_capture.hpp"

using game::EnvironmentSettings;
using game::EnvironmentSettingsData;
using game::RandomEnvironmentSpawner;

namespace {

// Templates by index: 0 rock, 1 cloud, 2 bush.
const char* kProps =
    R"(["prefabs/environment/rock", "prefabs/environment/cloud", "prefabs/environment/bush"])";
// The order must match `kProps`, since a layout stores template indices and the tests turn them
// into names through this table.
const char* kPropNames[] = {"Rock", "Cloud", "Bush"};

// Two levels make "Level_1" and "Level_2" the build's levels besides "Main". Tests fill the shared
// settings object and load a scene; the spawner works from that same object, so what it deals can
// be read back from `settings->Data`.
struct SpawnerTest : ::testing::Test {
  engine::test::TestWorld world;
  level_test::Levels levels{2};
  std::shared_ptr<EnvironmentSettings> settings = std::make_shared<EnvironmentSettings>();
  engine::test::LogCapture log;

  // The key must be the path that `level` writes into `_environmentSettings`, or the spawner
  // wouldn't get this object.
  SpawnerTest() {
    settings->setName("TestEnvironment");
    settings->Data = std::make_shared<game::EnvironmentSettingsDictionary>();
    EnvironmentSettings::add("settings/test_environment", settings);
  }
  ~SpawnerTest() override { EnvironmentSettings::clearCache(); }

  // A level with `points` spawn points and a spawner using the test asset.
  std::string level(int points, const std::string& extraFields = "") {
    // Points are named P0, P1 and so on in child order, and a layout refers to them by that index.
    // `extraFields` is put right behind the last field, so it must bring its own leading comma.
    std::string children;
    for (int i = 0; i < points; ++i) {
      children += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"("})";
    }
    return R"({"objects": [{"name": "Points", "id": 2, "children": [)" + children +
           R"(]}, {"name": "Spawner", "components": [{"type": "RandomEnvironmentSpawner", "fields": {
             "_environmentSettings": "settings/test_environment", "_spawnPrefabs": )" +
           kProps + R"(, "_spawnPointsHolder": {"ref": 2})" + extraFields + "}}]}]}";
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void load(int index) { ASSERT_TRUE(engine::SceneManager::loadSceneNow(index)); }
  // The prop name under each spawn point ("" for none).
  std::vector<std::string> props() {
    std::vector<std::string> out;
    auto roots = engine::SceneManager::activeScene().getRootGameObjects();
    engine::GameObject* holder = nullptr;
    for (auto* r : roots) {
      if (r->name() == "Points") holder = r;
    }
    // An EXPECT with an early return, because a fatal ASSERT can't be used in a function that
    // returns a value.
    EXPECT_TRUE(holder);
    if (!holder) return out;
    for (size_t i = 0; i < holder->childCount(); ++i) {
      engine::GameObject* p = holder->child(i);
      EXPECT_LE(p->childCount(), 1u) << "a point never gets two props";
      out.push_back(p->childCount() ? p->child(0)->name() : "");
    }
    return out;
  }
};

TEST_F(SpawnerTest, SpawnsTheLevelsLayoutFromTheSharedAsset) {
  (*settings->Data)["Level_1"] = {{0, 3}, {2, 1}};
  levels.scenes[1] = level(4);
  load(1);
  // The two lists run in parallel: point 0 gets template 2, the bush, and point 3 gets template 1,
  // the cloud.
  EXPECT_EQ(props(), (std::vector<std::string>{"Bush", "", "", "Cloud"}));
  EXPECT_TRUE(log.contains(
      "Loading environment(TestEnvironment (EnvironmentSettings)) for level: Level_1"));
  // Kept relative to the point: the cloud template sits high above its parent.
  auto* points = engine::SceneManager::activeScene().getRootGameObjects()[0];
  // Root 0 is "Points" because `level` writes it first. Fatal, since the next line reaches through
  // the prop to its own first child.
  ASSERT_EQ(points->child(3)->childCount(), 1u);
  EXPECT_GT(points->child(3)->child(0)->child(0)->transform().position().y, 10.0f);
}

TEST_F(SpawnerTest, AMissingLevelTakesTheLayoutOfARandomLevel) {
  (*settings->Data)["Level_1"] = {{1}, {0}};
  levels.scenes[2] = level(3);
  std::set<bool> outcomes;
  // Stops as soon as both results have been seen; the cap of 30 seeds keeps it from running on if
  // one of them never comes.
  for (uint32_t seed = 1; seed <= 30 && outcomes.size() < 2; ++seed) {
    engine::Random::initState(seed);
    // Cleared for each seed, so the warning checked below belongs to this load.
    log.clear();
    load(2);
    auto got = props();
    // Level_1's layout puts template 0 on point 1, so a borrowed layout shows as a rock in the
    // middle.
    bool borrowed = got == std::vector<std::string>{"", "Rock", ""};
    // Otherwise the draw named Level_2 again, which has no layout either.
    if (!borrowed) {
      EXPECT_EQ(got, (std::vector<std::string>{"", "", ""}));
      EXPECT_TRUE(log.contains("no layout for Level_2"));
    }
    outcomes.insert(borrowed);
  }
  EXPECT_EQ(outcomes.size(), 2u) << "both draws happen over a few seeds";
}

TEST_F(SpawnerTest, AnEmptyLayoutIsDealtAfreshForEveryLevelThenSpawned) {
  (*settings->Data)["Level_1"] = {};
  levels.scenes[1] = level(6);
  load(1);
  EXPECT_TRUE(log.contains("TestEnvironment (EnvironmentSettings) filled with 2 levels"));
  // One entry for each of the two levels, though only Level_1 had one before: the deal covers the
  // whole build list, without "Main".
  ASSERT_EQ(settings->Data->size(), 2u);
  const EnvironmentSettingsData& dealt = settings->Data->at("Level_1");
  std::vector<std::string> expected(6, "");
  // Works out the props from the dealt indices instead of fixed names, so the test holds for
  // whatever was drawn.
  for (size_t i = 0; i < dealt.spawnPoints.size(); ++i) {
    expected[static_cast<size_t>(dealt.spawnPoints[i])] = kPropNames[dealt.spawnPrefabs[i]];
  }
  EXPECT_EQ(props(), expected);
}

TEST_F(SpawnerTest, DefaultsDealThreeOrFourPropsOnDistinctPointsAndFewerWithFewerPoints) {
  // Six points leave room for the default three or four props; two points cap the number at two.
  for (int points : {6, 2}) {
    SCOPED_TRACE(points);
    levels.scenes[1] = level(points);
    (*settings->Data)["Level_1"] = {{0}, {0}};
    // Level_1 has a layout at this point, so loading deals nothing and the rounds below start from
    // explicit calls.
    load(1);
    auto* spawner = engine::findObjectOfType<RandomEnvironmentSpawner>();
    ASSERT_TRUE(spawner);
    std::set<size_t> counts;
    for (int round = 0; round < 100; ++round) {
      spawner->fillEnvironmentData();
      ASSERT_EQ(settings->Data->size(), 2u) << "one entry per level of the build";
      for (const auto& [key, layout] : *settings->Data) {
        ASSERT_EQ(layout.spawnPoints.size(), layout.spawnPrefabs.size());
        // A set drops repeats, so equal sizes mean that no point was dealt twice. Templates are
        // only checked for range, as four props from three templates must repeat one.
        std::set<int> distinct(layout.spawnPoints.begin(), layout.spawnPoints.end());
        EXPECT_EQ(distinct.size(), layout.spawnPoints.size()) << key;
        for (int p : layout.spawnPoints) EXPECT_LT(p, points);
        for (int t : layout.spawnPrefabs) EXPECT_LT(t, 3);
        counts.insert(layout.spawnPoints.size());
      }
    }
    // With 100 rounds and two levels, 200 layouts are looked at. The sets must be equal, so both 3
    // and 4 have to turn up and nothing else may.
    const std::set<size_t> expected = points == 6 ? std::set<size_t>{3, 4} : std::set<size_t>{2};
    EXPECT_EQ(counts, expected);
  }
}

TEST_F(SpawnerTest, OneSeedDealsTheSameLayoutsAndPropsInEveryRun) {
  levels.scenes[1] = level(10);
  // A dealt layout, its props, and every level's layout in the asset.
  auto run = [&](uint32_t seed) {
    // Seeded before the load because the load does the dealing; the empty Level_1 set next is what
    // makes it deal.
    engine::Random::initState(seed);
    (*settings->Data)["Level_1"] = {};
    load(1);
    std::vector<std::vector<int>> dealt;
    for (const auto& [key, layout] : *settings->Data) {
      dealt.push_back(layout.spawnPoints);
      dealt.push_back(layout.spawnPrefabs);
    }
    return std::make_pair(dealt, props());
  };
  std::set<std::vector<std::vector<int>>> bySeed;
  for (uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    const auto first = run(seed);
    // The second run starts from the layouts the first one left, so equal results also show that
    // old data has no influence.
    EXPECT_EQ(run(seed), first) << "the same seed deals the same again";
    bySeed.insert(first.first);
  }
  // Two of the three seeds may happen to agree; only all three being equal would fail.
  EXPECT_GT(bySeed.size(), 1u) << "the deal follows the seed";
}

TEST_F(SpawnerTest, AHolderWithoutPointsRefillsAtEveryCreationAndSpawnsNothing) {
  levels.scenes[1] = level(0);
  // A layout naming a point the holder lacks is refused by name.
  (*settings->Data)["Level_1"] = {{0}, {1}};
  load(1);
  EXPECT_TRUE(log.contains("names spawn point 0"));
  // An empty layout is dealt again, from no points: empty lists for every level...
  (*settings->Data)["Level_1"] = {};
  log.clear();
  load(1);
  EXPECT_TRUE(log.contains("filled with 2 levels"));
  // Empty lists are what an undealt level looks like too, which is why the fill can't settle the
  // matter for the next load.
  for (const auto& [key, layout] : *settings->Data) EXPECT_TRUE(layout.spawnPoints.empty()) << key;
  // ...so the next creation deals once more.
  log.clear();
  load(1);
  EXPECT_TRUE(log.contains("filled with 2 levels"));
}

TEST_F(SpawnerTest, NoHolderNoAssetOrNoDictionaryDoNothingQuietly) {
  // The asset stays in place but has no dictionary, so there is nothing to look a layout up in and
  // nowhere to deal one.
  settings->Data.reset();
  levels.scenes[1] = level(3);
  load(1);
  EXPECT_EQ(props(), (std::vector<std::string>{"", "", ""}));
  // This repeats a key that `level` has already written; the test relies on the later null being
  // the one that counts.
  levels.scenes[1] = level(3, R"(, "_spawnPointsHolder": null)");
  settings->Data = std::make_shared<game::EnvironmentSettingsDictionary>();
  (*settings->Data)["Level_1"] = {{0}, {0}};
  load(1);
  EXPECT_EQ(props(), (std::vector<std::string>{"", "", ""}));
  // The streamed part is evaluated only when the check fails, so `front()` is never called on an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
}

TEST(EnvironmentSettings, ReadsLayoutsAndRefusesBadOnesByPlace) {
  std::string error;
  auto ok = EnvironmentSettings::parse(
      R"({"name": "Env", "Data": {"Level_1": {"spawnPoints": [0, 2], "spawnPrefabs": [1, 1]}}})",
      "env.json", error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->toString(), "Env (EnvironmentSettings)");
  EXPECT_EQ(ok->Data->at("Level_1").spawnPoints, (std::vector<int>{0, 2}));
  auto none = EnvironmentSettings::parse(R"({"Data": null})", "env.json", error);
  ASSERT_TRUE(none);
  // A null "Data" is accepted and gives a null pointer, unlike an empty object or a wrong type
  // such as the array among the cases below.
  EXPECT_FALSE(none->Data);

  struct Case {
    const char* text;
    const char* mention;
  };
  // Each text breaks one rule: syntax, lists of unequal length, a negative index, a fraction, an
  // unknown key inside a layout, an unknown key at the top (names are case-sensitive), and a wrong
  // type.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"Data": {"Level_1": {"spawnPoints": [0], "spawnPrefabs": []}}})", "has 1 entries"},
      {R"({"Data": {"Level_1": {"spawnPoints": [-1], "spawnPrefabs": [0]}}})",
       "Data[\"Level_1\"].spawnPoints[0]"},
      {R"({"Data": {"Level_1": {"spawnPoints": [0.5], "spawnPrefabs": [0]}}})",
       "expected an index"},
      {R"({"Data": {"Level_1": {"points": [0]}}})", "unknown key \"points\""},
      {R"({"data": {}})", "unknown key \"data\""},
      {R"({"Data": [1]})", "\"Data\": expected an object"},
  };
  for (const auto& c : cases) {
    // The same string serves all cases, so a message left from the one before could otherwise
    // satisfy the checks.
    error.clear();
    EXPECT_FALSE(EnvironmentSettings::parse(c.text, "assets/settings/env.json", error)) << c.text;
    EXPECT_NE(error.find("assets/settings/env.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
  }
}

TEST(EnvironmentSettings, TheShippedAssetIsSharedByEveryLoad) {
  std::string error;
  auto a = EnvironmentSettings::load("settings/environment", error);
  ASSERT_TRUE(a) << error;
  // Pointer equality: the path with and without its ending must lead to one shared object, not to
  // two equal ones.
  EXPECT_EQ(EnvironmentSettings::load("settings/environment.json", error), a);
  ASSERT_TRUE(a->Data);
  for (const auto& [key, layout] : *a->Data) {
    // An empty layout would make the spawner deal the shared asset afresh, so the shipped one must
    // have none.
    EXPECT_FALSE(layout.spawnPoints.empty()) << key;
    std::set<int> distinct(layout.spawnPoints.begin(), layout.spawnPoints.end());
    EXPECT_EQ(distinct.size(), layout.spawnPoints.size()) << key;
  }
  EXPECT_FALSE(EnvironmentSettings::load("../outside", error));
  EXPECT_FALSE(EnvironmentSettings::load("settings/missing", error));
  // `error` is from the last call, and it names the file with the ending that the caller left out.
  EXPECT_NE(error.find("settings/missing.json"), std::string::npos) << error;
  // This test has no fixture to do it, so the cache is emptied by hand for the tests that follow.
  EnvironmentSettings::clearCache();
}

}  // namespace
