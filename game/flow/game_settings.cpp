// SPDX-License-Identifier: MIT
#include "game/flow/game_settings.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/audio.hpp"
#include "engine/core/assert.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/utility/utils.hpp"

namespace game {

namespace {
// Holds the player's settings and level progress in memory and writes changes through to the
// key-value store. The constructor fills the store with first values if needed, then reads it
// back. Levels are build indices from 1 to sceneCount() - 1, each with a stored flag that is 0
// until passed. _notPassedLevels lists those still at 0 in ascending order; newLevelPassed
// shortens it and nextLevelIndex chooses from it.
std::string levelKey(int buildIndex) { return fmt::format("Level_{0}", buildIndex); }
std::string skinKey(int skin) { return fmt::format("ModelSkin_{0}", skin); }
int sceneCount() { return engine::SceneManager::sceneCountInBuildSettings(); }
}  // namespace

// The store is looked up at each call and not kept, so the current one is used even if it has been
// replaced.
engine::KeyValueStore& GameSettings::store() {
  engine::KeyValueStore* s = engine::KeyValueStore::current();
  ENGINE_ASSERT(s, "the program sets a key-value store before the game starts");
  return *s;
}

GameSettings::GameSettings(bool debugMode, bool firstLaunch, std::vector<int> skipLevels)
    : _debug(debugMode), _levelsToSkip(std::move(skipLevels)) {
  // Relies on a key that was never written reading as 0.
  if (store().getInt("globalSettingsInitialized") == 0 || firstLaunch) writeFirstLaunchValues();
  readSavedSettings();
}

void GameSettings::writeFirstLaunchValues() {
  engine::KeyValueStore& s = store();
  s.setInt("soundOn", 1);
  s.setInt("vibrationOn", 1);
  s.setInt("currentLevel", 0);
  s.setInt("totalLevelsPassed", 0);
  // Starts at 1 because index 0 is the boot scene.
  for (int i = 1; i < sceneCount(); ++i) s.setInt(levelKey(i), 0);
  s.setInt("CashAmount", 0);
  s.setInt("SilhouetteIndex", 0);
  s.setInt("SilhouetteFilledPercent", 0);
  s.setInt("GiftFilledPercent", 0);
  for (int i = 0; i < kSkinCount; ++i) s.setInt(skinKey(i), 0);
  s.setInt("ModelSkinSelected", 0);
  // Last, so that a start interrupted halfway writes everything again next time.
  s.setInt("globalSettingsInitialized", 1);
}

// Appends to _notPassedLevels without clearing it, so it may run only once per object. The
// ascending loop is what makes front() the lowest level.
void GameSettings::readSavedSettings() {
  engine::KeyValueStore& s = store();
  _soundOn = s.getInt("soundOn");
  applySound();
  _vibrationOn = s.getInt("vibrationOn");
  _currentLevel = s.getInt("currentLevel");
  _totalLevelsPassed = s.getInt("totalLevelsPassed");
  for (int i = 1; i < sceneCount(); ++i) {
    if (s.getInt(levelKey(i)) == 0) _notPassedLevels.push_back(i);
  }
  _localGameIsStarted = false;
}

void GameSettings::saveCurrentLevelIndex(int value) {
  _currentLevel = value;
  _localGameIsStarted = false;
  store().setInt("currentLevel", value);
}

void GameSettings::startLocalGame() { _localGameIsStarted = true; }

void GameSettings::setSound(bool state) {
  _soundOn = Utils::toInt(state);
  store().setInt("soundOn", _soundOn);
  applySound();
}

// Off mutes every sound at once, including those still ringing; on lets them play again.
void GameSettings::applySound() const { engine::Audio::current().setMuted(_soundOn == 0); }

void GameSettings::setVibration(bool state) {
  _vibrationOn = Utils::toInt(state);
  store().setInt("vibrationOn", _vibrationOn);
}

// Works on _currentLevel, so it must run before another level is saved as current. A replayed
// level is no longer in the list, yet the total still rises: it can exceed the number of levels.
void GameSettings::newLevelPassed() {
  _totalLevelsPassed += 1;
  auto it = std::find(_notPassedLevels.begin(), _notPassedLevels.end(), _currentLevel);
  if (it != _notPassedLevels.end()) _notPassedLevels.erase(it);
  store().setInt("totalLevelsPassed", _totalLevelsPassed);
  store().setInt(levelKey(_currentLevel), 1);
}

int GameSettings::nextLevelIndex() const {
  if (!_notPassedLevels.empty()) return _notPassedLevels.front();
  int n = sceneCount();
  // Fewer than three scenes means one level at most, so there is nothing to choose from.
  if (n < 3) return 1;
  std::vector<int> candidates;
  for (int i = 1; i < n; ++i) {
    // The skip list matters only here, once all levels are passed. With levels 1 to 3, current 2
    // and 3 skipped, the only candidate is 1; if 1 is skipped too, level 2 is played again.
    bool skipped = std::find(_levelsToSkip.begin(), _levelsToSkip.end(), i) != _levelsToSkip.end();
    if (!skipped && i != _currentLevel) candidates.push_back(i);
  }
  if (candidates.empty()) return _currentLevel;
  return candidates[static_cast<size_t>(
      engine::Random::range(0, static_cast<int>(candidates.size())))];
}

}  // namespace game
