// SPDX-License-Identifier: MIT
#include "game/flow/game_controller.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include <map>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input_module.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/platform/recording_analytics_sdk.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_publisher_sdk.hpp"
#include "engine/platform/scoped_current.hpp"
#include "engine/storage/memory_key_value_store.hpp"
#include "game/flow/ad_manager.hpp"
#include "game/flow/launch_options.hpp"
#include "game/game_registration.hpp"
#include "game/level/local_game_controller.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::SceneManager;
using game::GameController;
using game::Manager;

namespace {

// A manager the test turns Ready by hand (or at once, when the scene says so).
class FakeManager : public Manager {
 public:
  std::string typeName() const override { return "FakeManager"; }
  void initializeVirtual() override {
    // The base runs first, so whatever status it leaves is replaced by Ready below when
    // _readyAtOnce is set.
    Manager::initializeVirtual();
    // Counted before the throw, so a failing set-up counts as an attempt too.
    ++initializations;
    // Throws ahead of setStatus, so a manager set to throw doesn't become Ready here even though
    // _readyAtOnce defaults to true.
    if (_throwOnInitialize) throw std::runtime_error("the manager's set-up broke");
    if (_readyAtOnce) setStatus(Status::Ready);
  }
  void makeReady() { setStatus(Status::Ready); }
  int initializations = 0;
  bool _readyAtOnce = true;
  bool _throwOnInitialize = false;
};

const char* kLevel =
    R"({"objects": [{"name": "Level", "components": [{"type": "LocalGameController"}]}]})";

// Boots the real controller from scene JSON held in memory, with recorders in place of the
// platform services. Member order matters: the recorders come before the scopes that make them
// current, and the world comes after both. Destruction runs in reverse, so the world is gone
// before the scopes end and the recorders die. A test fills the store, launch options or input
// script first, then calls boot and ticks.
struct GameControllerTest : ::testing::Test {
  engine::MemoryKeyValueStore store;
  engine::RecordingPublisherSdk publisher;
  engine::RecordingAnalyticsSdk analytics;
  engine::RecordingHaptics haptics;
  engine::FixedAppInfo app{"2.1.0"};
  engine::ScopedCurrent<engine::PublisherSdk> s1{publisher};
  engine::ScopedCurrent<engine::AnalyticsSdk> s2{analytics};
  engine::ScopedCurrent<engine::Haptics> s3{haptics};
  engine::ScopedCurrent<engine::AppInfo> s4{app};
  // Scene JSON by build index. The builder reads it at load time, so boot can fill entry 0 long
  // after the builder was installed.
  std::map<int, std::string> scenes;
  engine::test::TestWorld world;
  engine::InputModule& input = world.engine().addModule<engine::InputModule>();
  engine::test::LogCapture log;

  GameControllerTest() {
    engine::KeyValueStore::setCurrent(&store);
    // The scene loader creates components by type name, so the game's types and FakeManager must
    // be registered before boot builds a scene.
    game::registerGameTypes();
    engine::registerComponent<FakeManager>("FakeManager", [](engine::TypeBuilder<FakeManager>& t) {
      // Only the two switches are added here; _managerID, which the scenes also set, has to come
      // from the Manager base.
      t.base<Manager>()
          .field("_readyAtOnce", &FakeManager::_readyAtOnce)
          .field("_throwOnInitialize", &FakeManager::_throwOnInitialize);
    });
    // Index 0 is the boot scene and 1 to 3 are the levels, so a level's number equals its build
    // index.
    SceneManager::setBuildList({{"Main", ""}, {"Level_1", ""}, {"Level_2", ""}, {"Level_3", ""}});
    for (int i = 1; i <= 3; ++i) scenes[i] = kLevel;
    SceneManager::setSceneBuilder([this](int index, const engine::SceneInfo& info,
                                         std::vector<std::unique_ptr<engine::GameObject>>& roots,
                                         std::string& error) {
      engine::Json doc;
      // A parse failure skips the build and leaves its message in error; the load then fails.
      return engine::SceneLoader::parse(scenes[index], info.name, doc, error) &&
             engine::SceneLoader::build(doc, info.name, roots, error);
    });
  }
  ~GameControllerTest() override {
    // Launch options are global, so those set by one test would otherwise carry over into the
    // next.
    game::LaunchOptions::clear();
    // The store is a member of this fixture, and the global pointer must not outlive it.
    engine::KeyValueStore::setCurrent(nullptr);
  }

  // The boot scene: the controller above a holder with the given managers.
  void boot(const std::string& managers, const std::string& controllerFields = "") {
    // Both arguments are raw JSON spliced into the text. managers is a comma-separated list of
    // objects; controllerFields must begin with a comma because it follows _managersHolder, whose
    // ref 2 points at the "Managers" child with id 2.
    scenes[0] = R"({"objects": [{"name": "GameController", "id": 1, "components": [
        {"type": "GameController", "fields": {"_managersHolder": {"ref": 2})" +
                controllerFields +
                R"(}}], "children": [{"name": "Managers", "id": 2, "children": [)" + managers +
                "]}]}]}";
    // A failed ASSERT leaves only this helper, not the calling test, which runs on with whatever
    // scene is active.
    ASSERT_TRUE(SceneManager::loadSceneNow(0)) << scenes[0];
  }
  static std::string fake(const std::string& name, const std::string& id, bool readyAtOnce) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "FakeManager", "fields": {"_managerID": ")" + id +
           R"(", "_readyAtOnce": )" + (readyAtOnce ? "true" : "false") + "}}]}";
  }
  FakeManager* fakeNamed(const std::string& name) {
    // Searches the live objects, so it must follow boot. The result is null when no fake has that
    // name.
    for (auto* m : engine::findObjectsOfType<FakeManager>()) {
      if (m->gameObject().name() == name) return m;
    }
    return nullptr;
  }
  // Frames ticked until the controller asks for its first level (at most `limit`).
  int framesUntilLoadRequested(int limit = 600) {
    for (int f = 1; f <= limit; ++f) {
      world.tick();
      // Looks through the whole captured log, so a message from an earlier boot would match in
      // frame 1; clear the log before booting again. The return value is the number of the frame
      // that logged the message, or -1.
      if (log.contains("All managers loaded")) return f;
    }
    return -1;
  }
  int activeLevel() { return SceneManager::activeScene().buildIndex(); }
  void script(const std::string& events) {
    std::string error;
    auto s = engine::InputScript::parse("{\"events\": [" + events + "]}", error);
    // As in boot, a failure here ends only the helper, and the script stays unset.
    ASSERT_TRUE(s) << error;
    input.setScript(std::move(*s));
  }
  // Lists the publisher's calls first and the analytics events after them, so the order between
  // the two services is lost and only the order within each can be checked.
  std::vector<std::string> progression() const {
    std::vector<std::string> out;
    for (const auto& c : publisher.calls()) {
      // rfind from position 0 is a prefix test: it keeps calls such as levelUp and missionStarted
      // and drops setup and the banner calls.
      if (c.call.rfind("level", 0) == 0 || c.call.rfind("mission", 0) == 0) {
        out.push_back(c.call + (c.level ? ":" + std::to_string(*c.level) : ""));
      }
    }
    for (const auto& c : analytics.calls()) {
      // Analytics calls without a progression status, such as initialize, are left out.
      if (c.status) {
        out.push_back(std::string("analytics:") +
                      std::string(engine::progressionStatusName(*c.status)) + ":" + c.label1 + ":" +
                      c.label2);
      }
    }
    return out;
  }
};

TEST_F(GameControllerTest, ManagersReadyAtOnceLoadTheFirstLevelAfterOneWait) {
  boot(fake("A", "a", true));
  // Noted ready before the first wait, which starts in frame 1 and is over once the next
  // frames add up to 25 ms: in frame 3 at 60 Hz.
  EXPECT_EQ(framesUntilLoadRequested(), 3);
  EXPECT_TRUE(log.contains("All managers loaded, Loading scene: 1 ..."));
  // Frame 3 only requests the load; one more tick lets the scene change take effect.
  world.tick();
  EXPECT_EQ(activeLevel(), 1);
}

TEST_F(GameControllerTest, TheLoadComesAtLeastOneFurtherWaitAfterTheLastManagerIsReady) {
  // Reference: every manager ready at once, the load follows the first 25 ms wait.
  int reference;
  {
    boot(fake("A", "a", true));
    reference = framesUntilLoadRequested();
    ASSERT_GT(reference, 0);
  }
  // Without this, framesUntilLoadRequested would find the first boot's message straight away.
  log.clear();
  // The first controller outlives its scene, and a second one destroys itself while the first
  // exists, so it has to go before the next boot.
  engine::destroyImmediate(&GameController::Instance()->gameObject());
  boot(fake("A", "a", true) + "," + fake("B", "b", false));
  FakeManager* b = fakeNamed("B");
  ASSERT_TRUE(b);
  world.tick();  // the first pass noted B not ready and waits
  EXPECT_EQ(b->initializations, 1);
  b->makeReady();
  double readyAt = engine::Time::unscaledTime();
  int frames = framesUntilLoadRequested();
  ASSERT_GT(frames, 0);
  double waited = engine::Time::unscaledTime() - readyAt;
  EXPECT_GE(waited, 0.025) << "B's readiness is noted by a pass after the wait it came in";
  // A 25 ms wait spans two 60 Hz frames: one more wait than with every manager ready at once.
  EXPECT_GE(frames + 1, reference + 2) << reference;
}

TEST_F(GameControllerTest, AManagerNeverReadyHoldsTheStartForEver) {
  boot(fake("A", "a", false));
  // 1200 frames are 20 s at 60 Hz, against 3 frames for a start with ready managers.
  EXPECT_EQ(framesUntilLoadRequested(1200), -1);
  EXPECT_EQ(activeLevel(), 0);
}

TEST_F(GameControllerTest, AManagerWhoseSetUpThrowsEndsTheStartUpWithoutALevel) {
  // Written out by hand because fake() has no parameter for _throwOnInitialize. A is ready, so B
  // alone stops the start-up.
  boot(fake("A", "a", true) + R"(, {"name": "B", "components": [{"type": "FakeManager",
      "fields": {"_managerID": "b", "_throwOnInitialize": true}}]})");
  EXPECT_EQ(framesUntilLoadRequested(120), -1);
  EXPECT_EQ(activeLevel(), 0);
  EXPECT_TRUE(log.contains("The game's start-up failed: the manager's set-up broke"))
      << ::testing::PrintToString(log.problems());
  EXPECT_EQ(log.problems().size(), 1u) << "reported once, by the start-up";
}

TEST_F(GameControllerTest, ManagersAreFoundInHierarchyOrderAndLookedUpByExactIdentifier) {
  boot(R"({"name": "Ad", "components": [{"type": "ADManager", "fields": {"_managerID": "ad"}}]},)" +
       fake("Ui", "ui", true) + "," + fake("Camera", "camera", true) + "," +
       fake("Upper", "AD", true));
  // "Upper" has the identifier "AD", differing from "ad" only in case, so a lookup that ignored
  // case could pick the wrong object.
  GameController* gc = GameController::Instance();
  ASSERT_TRUE(gc);
  world.tick();
  ASSERT_EQ(gc->Managers().size(), 4u);
  EXPECT_EQ(gc->Managers()[0]->ID(), "ad");
  EXPECT_EQ(gc->Managers()[3]->ID(), "AD");
  EXPECT_NE(gc->ADManagerObject(), nullptr);
  EXPECT_EQ(gc->ADManagerObject()->gameObject().name(), "Ad");
  // Found by identifier but of another class: null.
  EXPECT_EQ(gc->UIManagerObject(), nullptr);
  EXPECT_EQ(gc->CameraManager(), nullptr);
}

TEST_F(GameControllerTest, AStartWithAnEmptyStoreSetsUpTheSdksAndLoadsLevelOne) {
  boot(R"({"name": "Ad", "components": [{"type": "ADManager", "fields": {"_managerID": "ad"}}]})");
  // The default limit of 600 frames is 10 s at 60 Hz, which leaves room even for the roughly 5.1 s
  // after which ADManager stops waiting for an interstitial.
  ASSERT_GT(framesUntilLoadRequested(), 0);
  world.tick();
  EXPECT_EQ(activeLevel(), 1);
  EXPECT_EQ(publisher.callNames(), (std::vector<std::string>{"setup", "showBanner"}));
  ASSERT_EQ(analytics.calls().size(), 1u);
  EXPECT_EQ(analytics.calls()[0].call, "initialize");
  EXPECT_EQ(store.getInt("currentLevel"), 1);
  EXPECT_EQ(store.getInt("globalSettingsInitialized"), 1);
  EXPECT_TRUE(GameController::Instance()->LevelSceneIsLoaded());
  // A loaded level isn't a started run yet; that takes a touch.
  EXPECT_FALSE(GameController::Instance()->GameSettings()->GameIsStarted());
}

TEST_F(GameControllerTest, LaunchOptionsOverrideTheSceneOnlyWhereGiven) {
  // Set before boot so that the start-up finds them. The 3 beats the scene's _levelToLoad of 2,
  // and std::nullopt stands for an option that isn't given.
  game::LaunchOptions::set({3, true, false, std::nullopt});
  boot(fake("A", "a", true), R"(, "_levelToLoad": 2, "_levelsToSkip": [1])");
  ASSERT_GT(framesUntilLoadRequested(), 0);
  world.tick();
  EXPECT_EQ(activeLevel(), 3);
  GameController* gc = GameController::Instance();
  EXPECT_TRUE(gc->DebugMode());
  EXPECT_TRUE(publisher.calls().empty()) << "debug mode: no SDK set-up";
  EXPECT_TRUE(analytics.calls().empty()) << "debug mode: no analytics";
}

TEST_F(GameControllerTest, ASecondControllerDestroysItselfAndTheFirstRunsOn) {
  boot(fake("A", "a", true));
  GameController* first = GameController::Instance();
  ASSERT_GT(framesUntilLoadRequested(), 0);
  world.tick();
  // Written after the first controller has read its settings. If the stray replaced them or they
  // were read again, the 5 would show up in the check below.
  store.setInt("totalLevelsPassed", 5);
  auto* second = world.create("Stray");
  // The Ref turns false once its object is destroyed, while the raw pointer would dangle after the
  // tick.
  engine::Ref<engine::GameObject> ref(second);
  second->addComponent<GameController>();
  world.tick();
  EXPECT_FALSE(ref) << "destroyed at the end of its first frame";
  EXPECT_EQ(GameController::Instance(), first);
  EXPECT_EQ(first->GameSettings()->TotalLevelsPassed(), 0) << "the first keeps its own record";
  EXPECT_TRUE(first->LevelSceneIsLoaded());
}

TEST_F(GameControllerTest, OnlyATouchThatBeginsInALoadedLevelStartsTheRun) {
  // Held from before the level loaded: it never has a began phase there.
  script(R"({"frame": 2, "down": [0.5, 0.5]}, {"frame": 80, "up": [0.5, 0.5]},
            {"frame": 100, "tap": [0.5, 0.5]}, {"frame": 120, "tap": [0.5, 0.5]})");
  boot(R"({"name": "Ad", "components": [{"type": "ADManager", "fields": {"_managerID": "ad"}}]})");
  // Stops at frame 90, after the held touch was released at 80 and before the first tap at 100, so
  // that touch is the only input so far.
  world.tick(90);
  ASSERT_EQ(activeLevel(), 1);
  auto* local = engine::findObjectOfType<game::LocalGameController>();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->StartCount(), 0);
  EXPECT_TRUE(progression().empty());
  // Runs to frame 130, past both taps.
  world.tick(40);
  EXPECT_EQ(local->StartCount(), 1) << "the second tap finds the run started";
  EXPECT_TRUE(GameController::Instance()->GameSettings()->GameIsStarted());
  EXPECT_EQ(progression(), (std::vector<std::string>{"levelUp:1", "missionStarted:1",
                                                     "analytics:Start:2.1.0:00000"}));
}

TEST_F(GameControllerTest, RAndNInOneFrameRestartThenAdvance) {
  script(
      R"({"frame": 100, "tap": [0.5, 0.5]}, {"frame": 120, "key": "R"}, {"frame": 120, "key": "N"})");
  boot(fake("A", "a", true));
  // Five frames beyond the key presses, enough for the requested level to become active.
  world.tick(125);
  // R fails the run and N then completes it, in that order although both keys fall in frame 120.
  // levelUp:2 has no missionStarted:2 after it because no touch follows. The analytics events come
  // last because progression() groups by service.
  EXPECT_EQ(progression(), (std::vector<std::string>{
                               "levelUp:1", "missionStarted:1", "missionFailed", "missionComplete",
                               "levelUp:2", "analytics:Start:2.1.0:00000",
                               "analytics:Fail:2.1.0:00000", "analytics:Complete:2.1.0:00000"}));
  EXPECT_EQ(activeLevel(), 2) << "the later load request of the frame wins";
  // The failure reported for R doesn't stop N from marking level 1 as passed, and it counts once.
  EXPECT_EQ(store.getInt("Level_1"), 1);
  EXPECT_EQ(GameController::Instance()->GameSettings()->TotalLevelsPassed(), 1);
}

TEST_F(GameControllerTest, HapticsFollowTheVibrationSetting) {
  boot(fake("A", "a", true));
  GameController* gc = GameController::Instance();
  gc->haptic(engine::HapticPattern::Success);
  gc->GameSettings()->setVibration(false);
  gc->haptic(engine::HapticPattern::Failure);
  gc->GameSettings()->setVibration(true);
  gc->haptic(engine::HapticPattern::SoftImpact);
  // Failure is dropped, not held back: it isn't played when vibration comes on again.
  EXPECT_EQ(haptics.played(),
            (std::vector<engine::HapticPattern>{engine::HapticPattern::Success,
                                                engine::HapticPattern::SoftImpact}));
}

}  // namespace
