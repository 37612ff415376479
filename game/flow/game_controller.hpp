// SPDX-License-Identifier: MIT
// The one game-wide component: brings up the managers, loads the levels, starts the run on
// the first touch, restarts or advances levels and reports the level progression.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/platform/haptics.hpp"
#include "game/flow/game_settings.hpp"
#include "game/flow/global_game_settings.hpp"
#include "game/flow/manager.hpp"

namespace engine {
class Transform;
enum class ProgressionStatus;
}  // namespace engine

namespace game {

class ADManager;
class CameraManager;
class UIManager;

class GameController : public engine::Component {
  HR_COMPONENT(GameController)

 public:
  // The live controller, or null before the first one is created (and after it is gone).
  static GameController* Instance();

  ::game::GameSettings* GameSettings() const { return _settings.get(); }
  GlobalGameSettings* GlobalSettings() const { return _globalSettings.get(); }
  // The manager with that identifier when it is of the expected class, otherwise null.
  UIManager* UIManagerObject() const;
  ADManager* ADManagerObject() const;
  ::game::CameraManager* CameraManager() const;

  // Plays the pattern only while the stored vibration setting is on, and never during a
  // demo: the device is in nobody's hand, or in the hand of somebody who has not touched it.
  void haptic(engine::HapticPattern pattern);
  // Reloads the level that was loaded last, reported as a failed attempt.
  void restartLevel();
  // Reloads the level that was loaded last and reports nothing: the run was not the
  // player's (a demo handed back).
  void reloadLevel();
  // Records the level as passed and loads the next one of the level order.
  void nextLevel();

  bool DebugMode() const { return _debugMode; }
  // While a demo plays for nobody (the attract mode): its runs are not the player's, so
  // nothing reports them, no advert is shown to an empty room and nothing vibrates.
  bool DemoRunning() const { return _demoRunning; }
  void setDemoRunning(bool running) { _demoRunning = running; }
  bool LevelSceneIsLoaded() const { return _levelSceneIsLoaded; }
  // The managers found at start-up, in hierarchy order.
  const std::vector<engine::Ref<Manager>>& Managers() const { return _managers; }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  // The first manager whose identifier is exactly `id`, or null.
  Manager* operator[](std::string_view id) const;
  engine::Routine startUp();
  engine::Routine bringUpManagers();
  void onSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
  void startLocalGame();
  void sendProgression(engine::ProgressionStatus status) const;

  int _levelToLoad = 0;
  bool _debugMode = false;
  bool _demoRunning = false;
  bool _firstLaunch = false;
  std::vector<int> _levelsToSkip;
  engine::Ref<engine::Transform> _managersHolder;
  engine::Ref<GlobalGameSettings> _globalSettings;
  bool _levelSceneIsLoaded = false;
  std::vector<engine::Ref<Manager>> _managers;
  std::unique_ptr<::game::GameSettings> _settings;

  bool _duplicate = false;
  engine::EventToken _sceneLoadedToken;
  engine::ScopedConnection _clickSound;
};

}  // namespace game
