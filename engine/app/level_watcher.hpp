// SPDX-License-Identifier: MIT
// --watch: a level designer edits the current level's scene file, or a template or material
// it uses, and sees the change without restarting the game. An edit that fails the checks is
// refused with its message over the game, and the last good level keeps running. Without
// the watch (any windowed run) it only shows why a level could not be loaded, over the
// loading screen the game stays on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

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
  std::map<std::string, Stamp> stamps(const std::string& scenePath) const;
  void show(const std::string& message);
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
  std::string _problem;
  GameObject* _banner = nullptr;
  Text* _text = nullptr;
};

}  // namespace engine
