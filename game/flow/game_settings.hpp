// SPDX-License-Identifier: MIT
// The player's settings and progress, kept in the key-value store, and the order in which
// levels are played.
#pragma once

#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace game {

class GameSettings {
 public:
  // Writes the first-launch values when the store was never set up (or firstLaunch forces
  // it), then reads the saved settings. Uses the process's current key-value store.
  GameSettings(bool debugMode, bool firstLaunch, std::vector<int> skipLevels);

  bool Sound() const { return _soundOn != 0; }
  bool Vibration() const { return _vibrationOn != 0; }
  int CurrentSavedLevelIndex() const { return _currentLevel; }
  int TotalLevelsPassed() const { return _totalLevelsPassed; }
  bool GameIsStarted() const { return _localGameIsStarted; }

  void saveCurrentLevelIndex(int value);
  void startLocalGame();
  // Stores the sound setting and applies it to the audio.
  void setSound(bool state);
  void setVibration(bool state);
  void newLevelPassed();
  // The lowest level not yet passed; once all are passed, a random level other than the
  // current one and the skipped ones.
  int nextLevelIndex() const;

  const std::vector<int>& notPassedLevels() const { return _notPassedLevels; }

  static constexpr int kSkinCount = 6;

 private:
  void writeFirstLaunchValues();
  void readSavedSettings();
  void applySound() const;
  static engine::KeyValueStore& store();

  bool _debug = false;
  int _soundOn = 0;
  int _vibrationOn = 0;
  int _currentLevel = 0;
  int _totalLevelsPassed = 0;
  std::vector<int> _levelsToSkip;
  bool _localGameIsStarted = false;
  std::vector<int> _notPassedLevels;
};

}  // namespace game
