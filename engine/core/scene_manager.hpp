// SPDX-License-Identifier: MIT
// Scenes by build index. A load replaces every loaded scene except the one that survives
// loads; it happens at the end of the frame, and only once the new scene was built in full
// (a scene that fails to build leaves the running ones untouched).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/scene.hpp"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct SceneInfo {
  std::string name;
  std::string path;  // the scene file, or empty for scenes built by code
};

// Builds the roots of the scene at `buildIndex`, detached and in order. On failure returns
// false and sets `error`; nothing is half-applied.
using SceneBuilder =
    std::function<bool(int buildIndex, const SceneInfo& info,
                       std::vector<std::unique_ptr<GameObject>>& roots, std::string& error)>;

class SceneManager {
 public:
  static void setBuildList(std::vector<SceneInfo> scenes);
  static const std::vector<SceneInfo>& buildList();
  static int sceneCountInBuildSettings();
  static void setSceneBuilder(SceneBuilder builder);

  // Asks for a load at the end of this frame; the last request of a frame wins.
  static void loadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads now (start-up, tools and tests); false when the scene could not be built.
  static bool loadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static bool hasPendingLoad();

  // The scene new objects go to.
  static Scene& activeScene();
  // Loaded scenes in load order, without the one that survives loads.
  static std::vector<Scene*> loadedScenes();
  // The scene of objects marked to survive loads (named "DontDestroyOnLoad").
  static Scene& persistentScene();
  static Event<Scene&, LoadSceneMode>& sceneLoaded();
  static Event<Scene&>& sceneUnloaded();
  // A scene of the build list that could not be built: its index and the reason.
  static Event<int, const std::string&>& sceneLoadFailed();

  // Every loaded scene, the persistent one last.
  template <class T>
  static T* findObjectOfType(bool includeInactive = false) {
    for (Scene* s : allScenes()) {
      if (T* t = s->findObjectOfType<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  static std::vector<T*> findObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    findObjectsOfType<T>(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first), for a list kept from call to call.
  template <class T>
  static void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
    out.clear();
    for (size_t i = 0; Scene* s = sceneAt(i); ++i) s->findObjectsOfType<T>(out, includeInactive);
  }
  static std::vector<Scene*> allScenes();
  // allScenes()[index] without making the list; null past the end.
  static Scene* sceneAt(size_t index);

  // For the engine: runs a requested load.
  static void processPendingLoad();
};

template <class T>
T* findObjectOfType(bool includeInactive = false) {
  return SceneManager::findObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
  return SceneManager::findObjectsOfType<T>(includeInactive);
}
template <class T>
void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
  SceneManager::findObjectsOfType<T>(out, includeInactive);
}

}  // namespace engine
