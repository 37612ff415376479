// SPDX-License-Identifier: MIT
// --watch: a level designer edits the current level's scene file, or a template or material
// it uses, and sees the change without restarting the game. An edit that fails the checks is
// refused with its message over the game, and the last good level keeps running. Without
// the watch (any windowed run) it only shows why a level could not be loaded, over the
// loading screen the game stays on. Files the game runs on but no level is built from (the
// sound bank) are watched too, and taken up again on their own when they change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/event.hpp"

namespace engine {

class GameObject;
class Scene;
class Text;

class LevelWatcher {
 public:
  // `restartLevel` restarts the current level the way the game's restart does (the R key);
  // empty: the scene is loaded again.
  // `watchFiles` false: no file is looked at; a failed load is still shown.
  explicit LevelWatcher(std::function<void()> restartLevel, bool watchFiles = true);

  // Called once a frame; the files are looked at every few frames.
  void poll(int64_t frame);
  // Under --watch, a change to `path` (relative to the assets folder) calls `reload`, which
  // takes the file up again and returns what is wrong with it, empty when nothing is: no
  // level is reloaded, and a refused edit is shown as a level's is while the last good
  // version stays in use.
  void watchFile(const std::string& path, std::function<std::string()> reload);
  // The message shown over the game, empty while none is.
  const std::string& problem() const { return _problem; }
  // What is said of a scene of the build list that could not be built.
  static std::string loadFailure(int buildIndex, const std::string& error);

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct WatchedFile {
    std::string path;
    std::function<std::string()> reload;
    Stamp stamp;
    std::string problem;
  };
  static Stamp stampOf(const std::string& path);
  std::map<std::string, Stamp> stamps(const std::string& scenePath) const;
  void pollWatchedFiles();
  // The level's message; shown above those of the watched files.
  void show(const std::string& message);
  void refreshBanner();
  void onSceneLoaded(Scene& scene);
  void onLoadFailed(int buildIndex, const std::string& error);
  // The level whose first load failed is tried again once one of its files changes.
  void pollFailedLoad();

  std::function<void()> _restartLevel;
  bool _watchFiles = true;
  ScopedConnection _loaded;
  ScopedConnection _loadFailed;
  int _failedIndex = -1;  // the level that could not be built, while none runs in its place
  const Scene* _scene = nullptr;
  std::map<std::string, Stamp> _stamps;
  std::vector<WatchedFile> _watched;
  std::string _levelProblem;
  std::string _problem;
  GameObject* _banner = nullptr;
  Text* _text = nullptr;
};

}  // namespace engine
