// SPDX-License-Identifier: MIT
// The watch on a running level: which edits reload it, and that the starting point of the
// watch is the level as it was loaded, not as it was a few frames later.
#include "engine/app/level_watcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/type_registration.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LevelWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    _root = fs::temp_directory_path() /
            ("hr_level_watcher_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_root);
    fs::create_directories(_root / "scenes");
    _previous = Resources::assetsDirectory();
    Resources::setAssetsDirectory(_root);
    writeLevel("Prop");
    SceneManager::setBuildList({{"Main", ""}, {"Level_1", "scenes/level.json"}});
    SceneManager::setSceneBuilder(
        [](int, const SceneInfo& info, std::vector<std::unique_ptr<GameObject>>& roots,
           std::string& error) { return SceneLoader::loadFile(info.path, roots, error); });
  }
  void TearDown() override {
    SceneManager::setSceneBuilder({});
    Resources::clearCache();
    Resources::setAssetsDirectory(_previous);
    std::error_code ec;
    fs::remove_all(_root, ec);
  }
  // Each edit changes the file's size, so that a coarse file clock cannot hide it.
  void writeLevel(const std::string& propName) {
    std::ofstream(_root / "scenes/level.json")
        << R"({"objects": [{"name": ")" << propName << R"(", "position": [0, 0, 0]}]})";
  }
  // Polls the way the program does, once a frame, for a second.
  void pollFrames(LevelWatcher& watcher) {
    for (int i = 0; i < 60; ++i) {
      world.tick();
      watcher.poll(++_frame);
    }
  }

  test::TestWorld world;
  test::LogCapture log;
  fs::path _root, _previous;
  int64_t _frame = 0;
};

TEST_F(LevelWatcherTest, AnEditRightAfterTheLevelLoadsReloadsIt) {
  int restarts = 0;
  LevelWatcher watcher([&] { ++restarts; });
  ASSERT_TRUE(SceneManager::loadSceneNow(1));
  // Before the first look at the files: the watch must still know the level as loaded.
  writeLevel("PropMoved");
  pollFrames(watcher);
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(watcher.problem().empty());

  pollFrames(watcher);
  EXPECT_EQ(restarts, 1) << "an unchanged file does not reload again";
}

TEST_F(LevelWatcherTest, ABrokenEditIsRefusedAndAGoodOneClearsTheMessage) {
  int restarts = 0;
  LevelWatcher watcher([&] { ++restarts; });
  ASSERT_TRUE(SceneManager::loadSceneNow(1));
  pollFrames(watcher);
  std::ofstream(_root / "scenes/level.json") << R"({"objects": [{"name": "Prop", "position": 3}]})";
  pollFrames(watcher);
  EXPECT_EQ(restarts, 0);
  EXPECT_NE(watcher.problem().find("level.json"), std::string::npos) << watcher.problem();
  EXPECT_EQ(SceneManager::activeScene().buildIndex(), 1) << "the last good level runs on";

  writeLevel("PropFixed");
  pollFrames(watcher);
  EXPECT_EQ(restarts, 1);
  EXPECT_TRUE(watcher.problem().empty());
}

TEST_F(LevelWatcherTest, ALevelBrokenFromTheStartIsShownAndLoadsOnceMended) {
  int restarts = 0;
  LevelWatcher watcher([&] { ++restarts; });
  std::ofstream(_root / "scenes/level.json") << R"({"objects": [{"name": "Prop", "position": 3}]})";
  EXPECT_FALSE(SceneManager::loadSceneNow(1));
  EXPECT_NE(watcher.problem().find("could not be loaded"), std::string::npos) << watcher.problem();
  pollFrames(watcher);
  EXPECT_NE(SceneManager::activeScene().buildIndex(), 1) << "nothing changed, nothing loaded";

  writeLevel("PropMended");
  pollFrames(watcher);
  EXPECT_EQ(SceneManager::activeScene().buildIndex(), 1);
  EXPECT_TRUE(watcher.problem().empty());
  EXPECT_EQ(restarts, 0) << "a first load is a load, not a restart";
}

// A windowed run without --watch: the reason is shown over the loading screen, and no file
// is looked at, so neither a mended file nor an edit of a running level loads anything.
TEST_F(LevelWatcherTest, WithoutTheWatchAFailedLoadIsShownAndNoFileIsReloaded) {
  int restarts = 0;
  LevelWatcher watcher([&] { ++restarts; }, false);
  std::ofstream(_root / "scenes/level.json") << R"({"objects": [{"name": "Prop", "position": 3}]})";
  EXPECT_FALSE(SceneManager::loadSceneNow(1));
  EXPECT_NE(watcher.problem().find("could not be loaded"), std::string::npos) << watcher.problem();
  EXPECT_NE(watcher.problem().find("position"), std::string::npos) << "names what is wrong";
  writeLevel("PropMended");
  pollFrames(watcher);
  EXPECT_NE(SceneManager::activeScene().buildIndex(), 1);
  EXPECT_FALSE(watcher.problem().empty()) << "the message stays while nothing replaces it";

  // The game loading the level itself (a restart, the next level) clears it.
  ASSERT_TRUE(SceneManager::loadSceneNow(1));
  EXPECT_TRUE(watcher.problem().empty());
  writeLevel("PropMovedAgain");
  pollFrames(watcher);
  EXPECT_EQ(restarts, 0);
}

// A file the game runs on but no level is built from (the sound bank): its edits are taken up
// on their own, without a level reload, and a refused one is shown beside the level's message.
TEST_F(LevelWatcherTest, AWatchedFileIsTakenUpAgainOnItsOwnAndARefusedEditIsShown) {
  fs::create_directories(_root / "audio");
  std::ofstream(_root / "audio/bank.json") << "{\"volume\": 1}";
  int restarts = 0, takenUp = 0;
  std::string verdict;
  LevelWatcher watcher([&] { ++restarts; });
  watcher.watchFile("audio/bank.json", [&] {
    ++takenUp;
    return verdict;
  });
  ASSERT_TRUE(SceneManager::loadSceneNow(1));
  pollFrames(watcher);
  EXPECT_EQ(takenUp, 0) << "nothing changed";

  std::ofstream(_root / "audio/bank.json") << "{\"volume\": 0.25}";
  pollFrames(watcher);
  EXPECT_EQ(takenUp, 1);
  EXPECT_EQ(restarts, 0) << "the level runs on";
  EXPECT_TRUE(watcher.problem().empty());

  // A broken level edit and a refused bank edit at once: both are shown, and mending one
  // leaves the other's message.
  std::ofstream(_root / "scenes/level.json") << R"({"objects": [{"name": "Prop", "position": 3}]})";
  const std::string name = Resources::displayName("audio/bank.json");
  verdict = name + ": \"volume\" must be a number";
  std::ofstream(_root / "audio/bank.json") << "{\"volume\": \"loud\"}";
  pollFrames(watcher);
  EXPECT_EQ(takenUp, 2);
  EXPECT_NE(watcher.problem().find("level.json"), std::string::npos) << watcher.problem();
  // Named once, as the level's messages name their file.
  EXPECT_NE(watcher.problem().find(name + " changed and was not taken up: \"volume\""),
            std::string::npos)
      << watcher.problem();
  EXPECT_TRUE(log.contains("audio/bank.json changed and was not taken up"));

  writeLevel("PropFixed");
  pollFrames(watcher);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(watcher.problem().find("level.json"), std::string::npos) << watcher.problem();
  EXPECT_NE(watcher.problem().find("audio/bank.json"), std::string::npos) << "still refused";

  verdict.clear();
  std::ofstream(_root / "audio/bank.json") << "{\"volume\": 0.5}";
  pollFrames(watcher);
  EXPECT_EQ(takenUp, 3);
  EXPECT_TRUE(watcher.problem().empty());
  EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace engine
