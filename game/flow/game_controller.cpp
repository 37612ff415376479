// SPDX-License-Identifier: MIT
#include "game/flow/game_controller.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/analytics_sdk.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/platform/publisher_sdk.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "game/camera/camera_manager.hpp"
#include "game/flow/ad_manager.hpp"
#include "game/flow/game_sounds.hpp"
#include "game/flow/launch_options.hpp"
#include "game/level/local_game_controller.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

namespace {

// Takes the game from boot into a level and then from level to level. awake settles the options,
// claims the single instance and builds the settings; start runs startUp, which waits for the
// managers, subscribes to scene loads and loads the first level. onSceneLoaded saves the level and
// opens the gate _levelSceneIsLoaded, update turns a free touch into a run, and restartLevel,
// reloadLevel and nextLevel close the gate and load a scene, which leads back to onSceneLoaded.
engine::Ref<GameController>& instanceRef() {
  static engine::Ref<GameController> instance;
  return instance;
}

// The manager wait's step, in real time so that a slowed game does not slow the start.
constexpr double kManagerPollSeconds = 0.025;

}  // namespace

void GameController::reflect(engine::TypeBuilder<GameController>& t) {
  t.field("_levelToLoad", &GameController::_levelToLoad)
      .field("_debugMode", &GameController::_debugMode)
      .field("_firstLaunch", &GameController::_firstLaunch)
      .field("_levelsToSkip", &GameController::_levelsToSkip)
      .field("_managersHolder", &GameController::_managersHolder)
      .field("_globalSettings", &GameController::_globalSettings)
      .operation("restartLevel", &GameController::restartLevel)
      .operation("nextLevel", &GameController::nextLevel);
}

GameController* GameController::Instance() { return instanceRef().get(); }

// The list is empty until bringUpManagers has filled it, so a lookup before that gives null.
Manager* GameController::operator[](std::string_view id) const {
  for (const auto& m : _managers) {
    if (m && m->ID() == id) return m.get();
  }
  return nullptr;
}

// dynamic_cast turns a null pointer into null, so a missing manager and one of another class look
// the same to the caller.
UIManager* GameController::UIManagerObject() const {
  return dynamic_cast<UIManager*>((*this)["ui"]);
}

ADManager* GameController::ADManagerObject() const {
  return dynamic_cast<ADManager*>((*this)["ad"]);
}

::game::CameraManager* GameController::CameraManager() const {
  return dynamic_cast<::game::CameraManager*>((*this)["camera"]);
}

// The options come first because the SDK set-up and the settings below depend on the final flags.
// With a scene value of 0, --level 4 leaves _levelToLoad at 4.
void GameController::awake() {
  const LaunchOptions& options = LaunchOptions::current();
  if (options.level) _levelToLoad = *options.level;
  if (options.debug) _debugMode = true;
  if (options.firstLaunch) _firstLaunch = true;
  if (options.levelsToSkip) _levelsToSkip = *options.levelsToSkip;

  if (!_debugMode) engine::PublisherSdk::current().setup();
  if (Instance()) {
    // A controller left in a level scene: the first one keeps running.
    _duplicate = true;
    engine::destroy(&gameObject());
    return;
  }
  instanceRef() = this;
  // Settings exist from creation on, for every component of the boot scene that reads them
  // when it is created.
  _settings = std::make_unique<::game::GameSettings>(_debugMode, _firstLaunch, _levelsToSkip);
  // A duplicate has returned before this point, so one click does not sound twice.
  _clickSound = engine::Button::anyClick().connect(
      [](engine::Button&) { game_sounds::play(game_sounds::Click); });
}

void GameController::start() {
  // A duplicate has no settings and must not bring up the managers a second time.
  if (_duplicate) return;
  // The start-up routine and the settings belong to this object, which has to outlive the scene
  // change that startUp asks for.
  engine::dontDestroyOnLoad(&gameObject());
  // The managers and menus of the boot scene have all been created by now.
  (void)startRoutine(startUp());
}

// The token is set late in startUp, so a duplicate has nothing to remove. The comparison keeps a
// dying duplicate from clearing the reference to the first controller.
void GameController::onDestroy() {
  if (_sceneLoadedToken) engine::SceneManager::sceneLoaded().remove(_sceneLoadedToken);
  if (instanceRef().get() == this) instanceRef().reset();
}

engine::Routine GameController::startUp() {
  try {
    co_await bringUpManagers();
    if (ADManager* ad = ADManagerObject()) {
      // Debug mode decides whether adverts show, so it is passed on before the banner is asked
      // for.
      ad->setDebugMode(_debugMode);
      ad->showBanner();
    }
    if (!_debugMode) engine::AnalyticsSdk::current().initialize();
    // Index 0 is the boot scene, so 0 can stand for "no level forced". A value of 4 loads scene 4;
    // with 0 and levels 1 and 2 passed, the level order gives 3.
    int scene = _levelToLoad != 0 ? _levelToLoad : _settings->nextLevelIndex();
    // Subscribed before the load, otherwise the first level would go unnoticed and no touch could
    // start its run.
    _sceneLoadedToken =
        engine::SceneManager::sceneLoaded().add(*this, &GameController::onSceneLoaded);
    engine::SceneManager::loadScene(scene);
    engine::Log::info("All managers loaded, Loading scene: {0} ...", scene);
  } catch (const std::exception& e) {
    engine::Log::error("The game's start-up failed: {0}", e.what());
  }
}

engine::Routine GameController::bringUpManagers() {
  _managers.clear();
  if (engine::Transform* holder = _managersHolder.get()) {
    for (Manager* m : holder->gameObject().getComponentsInChildren<Manager>()) {
      _managers.emplace_back(m);
    }
  }
  // All are started before any is waited for, so their waiting times overlap instead of adding up.
  for (const auto& m : _managers) {
    if (m) m->initializeVirtual();
  }
  // There is no time limit here: each manager has to reach Ready by itself. With no managers
  // all_of is true, and the loop ends after a single poll step.
  for (;;) {
    // Noted before the wait, so a manager that turns Ready during it is seen next pass.
    bool allReady = std::all_of(_managers.begin(), _managers.end(), [](const auto& m) {
      return m && m->CurrentStatus() == Manager::Status::Ready;
    });
    co_await engine::realSeconds(kManagerPollSeconds);
    if (allReady) break;
  }
}

void GameController::onSceneLoaded(engine::Scene& scene, engine::LoadSceneMode) {
  // The boot scene is no level and must not become the saved one.
  if (scene.name() == "Main") return;
  // This also clears the started flag, which lets update accept a touch for the new level.
  _settings->saveCurrentLevelIndex(scene.buildIndex());
  if (UIManager* ui = UIManagerObject()) ui->showMenu(UIManager::MenuType::MainMenu, true);
  // Asks at 3, 6, 9 and so on; the first test is needed because 0 % 3 is 0 too.
  int passed = _settings->TotalLevelsPassed();
  if (passed > 0 && passed % 3 == 0) engine::PublisherSdk::current().rateUsPopup();
  _levelSceneIsLoaded = true;
}

void GameController::update() {
  if (!_levelSceneIsLoaded || !_settings || _settings->GameIsStarted()) return;
  if (engine::Input::touchCount() < 1) return;
  engine::Touch touch = engine::Input::getTouch(0);
  // Only a finger that lands now counts, so one held down since before the level loaded does not
  // start the run.
  if (touch.phase != engine::TouchPhase::Began) return;
  // A tap on the shop or settings button does not start the run.
  if (engine::EventSystem::current().isPointerOverGameObject(touch.fingerId)) return;
  startLocalGame();
}

// The label is the count of passed levels, not the build index: 7 becomes "00007". An attempt's
// Start and Complete carry the same number only because nextLevel reports before it raises the
// count.
void GameController::sendProgression(engine::ProgressionStatus status) const {
  engine::AnalyticsSdk::current().progression(
      status, engine::AppInfo::current().version(),
      fmt::format("{:05d}", _settings->TotalLevelsPassed()));
}

void GameController::startLocalGame() {
  // Sets the flag that update tests, so later touches do not start the run again.
  _settings->startLocalGame();
  if (UIManager* ui = UIManagerObject()) ui->showMenu(UIManager::MenuType::GameMenu, true);
  if (auto* local = engine::findObjectOfType<LocalGameController>()) local->startLocalGame();
  if (_debugMode || _demoRunning) return;
  engine::PublisherSdk& sdk = engine::PublisherSdk::current();
  int passed = _settings->TotalLevelsPassed();
  // Missions and player levels count from 1: with nothing passed, this reports level 1 and mission
  // 1.
  if (passed == 0) sdk.levelUp(1, {});
  sdk.missionStarted(passed + 1, {});
  sendProgression(engine::ProgressionStatus::Start);
}

void GameController::restartLevel() {
  if (!_settings) return;
  if (!_debugMode) {
    engine::PublisherSdk::current().missionFailed({});
    sendProgression(engine::ProgressionStatus::Fail);
  }
  reloadLevel();
}

void GameController::reloadLevel() {
  if (!_settings) return;
  // Closed before the load, so a touch in the meantime cannot start a run in the old scene.
  _levelSceneIsLoaded = false;
  if (UIManager* ui = UIManagerObject()) ui->resetAllMenu(true);
  engine::SceneManager::loadScene(_settings->CurrentSavedLevelIndex());
}

void GameController::nextLevel() {
  if (!_settings) return;
  if (!_debugMode) {
    engine::PublisherSdk& sdk = engine::PublisherSdk::current();
    sdk.missionComplete({});
    // The count has not been raised yet: finishing the first level with 0 passed reports level 2.
    sdk.levelUp(_settings->TotalLevelsPassed() + 2, {});
    sendProgression(engine::ProgressionStatus::Complete);
  }
  _levelSceneIsLoaded = false;
  if (UIManager* ui = UIManagerObject()) ui->resetAllMenu(true);
  // Has to come before nextLevelIndex, which would otherwise still find the finished level among
  // those not passed.
  _settings->newLevelPassed();
  engine::SceneManager::loadScene(_settings->nextLevelIndex());
}

void GameController::haptic(engine::HapticPattern pattern) {
  if (_demoRunning) return;
  if (_settings && _settings->Vibration()) engine::Haptics::current().play(pattern);
}

}  // namespace game
