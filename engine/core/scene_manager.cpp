// SPDX-License-Identifier: MIT
#include "engine/core/scene_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/lifecycle.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_state.hpp"

namespace engine {

namespace {
// Carries out scene loads and keeps their data in the current engine's SceneState. A requested
// load sits in pending until processPendingLoad hands it to loadSceneNow. That builds the new
// roots detached, in Single mode then destroys the old scenes, and at last attaches the roots and
// raises the loaded event. The state is fetched at the call, so a method acts on whichever engine
// is current then.
detail::SceneState& st() { return Engine::current().sceneState(); }
}  // namespace

void SceneManager::setBuildList(std::vector<SceneInfo> scenes) {
  st().buildList = std::move(scenes);
}
const std::vector<SceneInfo>& SceneManager::buildList() { return st().buildList; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(st().buildList.size()); }
void SceneManager::setSceneBuilder(SceneBuilder builder) { st().builder = std::move(builder); }

// The index is not checked here: a bad one is refused later, when loadSceneNow runs.
void SceneManager::loadScene(int buildIndex, LoadSceneMode mode) {
  st().pending = std::make_pair(buildIndex, mode);
}

bool SceneManager::hasPendingLoad() { return st().pending.has_value(); }

Scene& SceneManager::activeScene() { return *st().active; }
Scene& SceneManager::persistentScene() { return *st().persistent; }
Event<Scene&, LoadSceneMode>& SceneManager::sceneLoaded() { return st().loaded; }
Event<Scene&>& SceneManager::sceneUnloaded() { return st().unloaded; }
Event<int, const std::string&>& SceneManager::sceneLoadFailed() { return st().loadFailed; }

std::vector<Scene*> SceneManager::loadedScenes() {
  std::vector<Scene*> out;
  for (auto& s : st().scenes) out.push_back(s.get());
  return out;
}

std::vector<Scene*> SceneManager::allScenes() {
  std::vector<Scene*> out = loadedScenes();
  out.push_back(st().persistent.get());
  return out;
}

// With two loaded scenes, 0 and 1 give those, 2 the persistent one and 3 null, which ends a
// caller's loop.
Scene* SceneManager::sceneAt(size_t index) {
  detail::SceneState& s = st();
  if (index < s.scenes.size()) return s.scenes[index].get();
  return index == s.scenes.size() ? s.persistent.get() : nullptr;
}

bool SceneManager::loadSceneNow(int buildIndex, LoadSceneMode mode) {
  detail::SceneState& s = st();
  auto refuse = [](const std::string& message) {
    Log::error("{}", message);
    EventLog::write("error", {{"message", message}});
    return false;
  };
  if (buildIndex < 0 || buildIndex >= static_cast<int>(s.buildList.size())) {
    return refuse(fmt::format("Scene with build index {} is not in the build list ({} scenes).",
                              buildIndex, s.buildList.size()));
  }
  if (!s.builder) return refuse("No scene builder is set; cannot load scenes.");
  // A copy, so that name and path outlast a build list replaced by the builder or a callback
  // during the load.
  const SceneInfo info = s.buildList[static_cast<size_t>(buildIndex)];

  // Build everything first, so that a broken scene leaves the running ones as they are.
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  if (!s.builder(buildIndex, info, roots, error)) {
    if (error.empty()) error = fmt::format("Scene \"{}\" could not be built.", info.name);
    refuse(error);
    // Unlike the two refusals above, a failed build also raises an event.
    s.loadFailed.raise(buildIndex, error);
    return false;
  }

  if (mode == LoadSceneMode::Single) {
    std::vector<std::unique_ptr<Scene>> old = std::move(s.scenes);
    s.scenes.clear();
    // New objects made by onDestroy callbacks of the old scene land in a scratch scene that
    // goes with it.
    s.scenes.push_back(std::make_unique<Scene>("Unloading", -1));
    s.active = s.scenes.back().get();
    for (auto& scene : old) {
      // Takes the front root afresh each turn, since destroyNow and the callbacks it runs can
      // change the list.
      while (!scene->_roots.empty()) {
        GameObject* r = scene->_roots.front().get();
        detail::Lifecycle::destroyNow(*r);
        // destroyNow removes the root; guard against one that refused to go.
        if (!scene->_roots.empty() && scene->_roots.front().get() == r) {
          scene->_roots.erase(scene->_roots.begin());
        }
      }
      // The local list still owns the scene here, so handlers of the event get a valid Scene,
      // emptied of its roots.
      scene->_loaded = false;
      s.unloaded.raise(*scene);
    }
    // destroyNow takes each root out of the list it walks.
    auto& scratch = s.scenes.front()->_roots;
    // Runs after the unloaded events, so objects their handlers put in the scratch scene go too.
    while (!scratch.empty()) {
      GameObject* r = scratch.front().get();
      detail::Lifecycle::destroyNow(*r);
      if (!scratch.empty() && scratch.front().get() == r) scratch.erase(scratch.begin());
    }
    s.scenes.clear();
  }
  s.scenes.push_back(std::make_unique<Scene>(info.name, buildIndex, info.path));
  Scene& scene = *s.scenes.back();
  // Set before the roots are attached, so that their awake() already finds the new scene active;
  // an additive load leaves the active scene alone.
  if (mode == LoadSceneMode::Single) s.active = &scene;
  for (auto& r : roots) scene.adopt(std::move(r));
  EventLog::write("scene_loaded", {{"index", buildIndex}, {"name", info.name}});
  s.loaded.raise(scene, mode);
  return true;
}

void SceneManager::processPendingLoad() {
  detail::SceneState& s = st();
  if (!s.pending) return;
  auto [index, mode] = *s.pending;
  // Cleared before the load, so that a loadScene call made during it stays pending for the next
  // run instead of being wiped.
  s.pending.reset();
  loadSceneNow(index, mode);
}

}  // namespace engine
