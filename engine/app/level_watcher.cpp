// SPDX-License-Identifier: MIT
#include "engine/app/level_watcher.hpp"

#include <fmt/format.h>

#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// A quarter of a second at 60 frames a second: quick enough to feel live, rare enough that
// a level's few dozen files cost nothing.
constexpr int64_t kPollFrames = 15;

}  // namespace

LevelWatcher::LevelWatcher(std::function<void()> restartLevel, bool watchFiles)
    : _restartLevel(std::move(restartLevel)),
      _watchFiles(watchFiles),
      _loaded(SceneManager::sceneLoaded().connect(
          [this](Scene& scene, LoadSceneMode) { onSceneLoaded(scene); })),
      _loadFailed(SceneManager::sceneLoadFailed().connect(
          [this](int index, const std::string& error) { onLoadFailed(index, error); })) {}

std::string LevelWatcher::loadFailure(int buildIndex, const std::string& error) {
  const auto& builds = SceneManager::buildList();
  const bool listed = buildIndex >= 0 && buildIndex < static_cast<int>(builds.size()) &&
                      !builds[buildIndex].path.empty();
  const std::string name = listed ? Resources::displayName(builds[buildIndex].path)
                                  : fmt::format("scene {}", buildIndex);
  // The loader's errors start with the file's name already: it is said once.
  std::string_view why = error;
  if (why.starts_with(name + ": ")) why.remove_prefix(name.size() + 2);
  return fmt::format("{} could not be loaded: {}", name, why);
}

// A level that cannot be built when the game asks for it leaves the game where it was (the
// loading screen, at start-up): the designer sees why, and the fix loads it.
void LevelWatcher::onLoadFailed(int buildIndex, const std::string& error) {
  const auto& builds = SceneManager::buildList();
  if (buildIndex <= 0 || buildIndex >= static_cast<int>(builds.size()) ||
      builds[buildIndex].path.empty()) {
    return;
  }
  // Only when nothing of the level runs: a refused edit of a running level is handled by
  // the watch of that level, which keeps it running.
  if (SceneManager::activeScene().buildIndex() == buildIndex) return;
  _failedIndex = buildIndex;
  _stamps = stamps(builds[buildIndex].path);
  show(loadFailure(buildIndex, error));
}

void LevelWatcher::pollFailedLoad() {
  const std::string path = SceneManager::buildList()[_failedIndex].path;
  std::map<std::string, Stamp> now = stamps(path);
  const bool changed = now != _stamps;
  _stamps = std::move(now);
  if (!changed) return;
  Resources::clearCache();
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  if (!SceneLoader::loadFile(path, roots, error)) {
    show(loadFailure(_failedIndex, error));
    return;
  }
  roots.clear();
  show({});
  Log::info("Loading {} again: it was changed", Resources::displayName(path));
  const int index = _failedIndex;
  _failedIndex = -1;
  SceneManager::loadScene(index);
}

// The stamps are taken as the level finishes loading, from the files it was just built
// from: an edit made in the frames that follow is a change, not the starting point.
void LevelWatcher::onSceneLoaded(Scene& scene) {
  const auto& builds = SceneManager::buildList();
  const int index = scene.buildIndex();
  if (index <= 0 || index >= static_cast<int>(builds.size()) || builds[index].path.empty()) {
    return;
  }
  _scene = &scene;
  _stamps = stamps(builds[index].path);
  // Another level in its place, or the failed one once mended: the message has had its day.
  if (_failedIndex > 0) {
    _failedIndex = -1;
    show({});
  }
}

// The scene file and every template, material and other asset read since: what the level
// is built from.
std::map<std::string, LevelWatcher::Stamp> LevelWatcher::stamps(
    const std::string& scenePath) const {
  std::map<std::string, Stamp> out;
  std::vector<std::string> paths = Resources::cachedPaths();
  paths.push_back(scenePath);
  for (const std::string& path : paths) out[path] = stampOf(path);
  return out;
}

// A file taken away mid-edit counts as a change; it is refused by whoever reads it then.
LevelWatcher::Stamp LevelWatcher::stampOf(const std::string& path) {
  std::filesystem::path file;
  std::string relative, error;
  if (!Resources::locate(path, file, relative, error)) return Stamp{};
  std::error_code ec;
  return Stamp{std::filesystem::last_write_time(file, ec), std::filesystem::file_size(file, ec)};
}

void LevelWatcher::watchFile(const std::string& path, std::function<std::string()> reload) {
  _watched.push_back(WatchedFile{path, std::move(reload), stampOf(path), {}});
}

void LevelWatcher::pollWatchedFiles() {
  for (WatchedFile& w : _watched) {
    const Stamp now = stampOf(w.path);
    if (now == w.stamp) continue;
    w.stamp = now;
    const std::string name = Resources::displayName(w.path);
    const std::string error = w.reload ? w.reload() : std::string();
    if (error.empty()) {
      Log::info("Took up {} again: it was changed", name);
      w.problem.clear();
    } else {
      // The reader's errors start with the file's name already: it is said once.
      std::string_view why = error;
      if (why.starts_with(name + ": ")) why.remove_prefix(name.size() + 2);
      w.problem = fmt::format("{} changed and was not taken up: {}", name, why);
      Log::error("{}", w.problem);
      EventLog::write("error", {{"message", w.problem}});
    }
    refreshBanner();
  }
}

void LevelWatcher::poll(int64_t frame) {
  if (!_watchFiles || frame % kPollFrames != 0) return;
  pollWatchedFiles();
  if (_failedIndex > 0) {
    pollFailedLoad();
    return;
  }
  const Scene& scene = SceneManager::activeScene();
  const auto& builds = SceneManager::buildList();
  const int index = scene.buildIndex();
  // The boot scene holds the game's managers, which a reload would start twice.
  if (index <= 0 || index >= static_cast<int>(builds.size()) || builds[index].path.empty()) {
    return;
  }
  const std::string& path = builds[index].path;
  std::map<std::string, Stamp> now = stamps(path);
  // A level loaded before the watcher existed starts its watch here.
  if (&scene != _scene) {
    _scene = &scene;
    _stamps = std::move(now);
    return;
  }
  std::string changed;
  for (const auto& [file, stamp] : now) {
    auto it = _stamps.find(file);
    if (it != _stamps.end() && !(it->second == stamp)) {
      changed = file;
      break;
    }
  }
  // Files read for the first time since the last look join the watch without a reload.
  _stamps = std::move(now);
  if (changed.empty()) return;

  // Everything cached may be what changed; the running level keeps the copies it holds.
  Resources::clearCache();
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  if (!SceneLoader::loadFile(path, roots, error)) {
    std::string message =
        fmt::format("{} changed and was not reloaded: {}", Resources::displayName(changed), error);
    Log::error("{}", message);
    EventLog::write("error", {{"message", message}});
    show(message);
    return;
  }
  roots.clear();
  show({});
  Log::info("Reloading {}: {} changed", Resources::displayName(path),
            Resources::displayName(changed));
  if (_restartLevel) {
    _restartLevel();
  } else {
    SceneManager::loadScene(index);
  }
}

// A strip across the top of the screen, above every menu, until a good edit clears it.
void LevelWatcher::show(const std::string& message) {
  _levelProblem = message;
  refreshBanner();
}

void LevelWatcher::refreshBanner() {
  std::string message = _levelProblem;
  for (const WatchedFile& w : _watched) {
    if (w.problem.empty()) continue;
    if (!message.empty()) message += '\n';
    message += w.problem;
  }
  _problem = message;
  if (!_banner) {
    if (message.empty()) return;
    _banner = GameObject::create("LevelWatcherProblem");
    dontDestroyOnLoad(_banner);
    auto& canvas = _banner->addComponent<Canvas>();
    canvas.setSortingOrder(32000);
    GameObject* strip = GameObject::create("Strip", &_banner->transform());
    auto& r = strip->addComponent<RectTransform>();
    r.setAnchors({0, 1}, {1, 1});
    r.setPivot({0.5f, 1});
    r.setAnchoredPosition({0, 0});
    r.setSizeDelta({0, 220});
    strip->addComponent<Image>().setColor({0.55f, 0.05f, 0.08f, 0.92f});
    GameObject* label = GameObject::create("Message", &strip->transform());
    auto& lr = label->addComponent<RectTransform>();
    lr.setAnchors({0, 0}, {1, 1});
    lr.setSizeDelta({-40, -20});
    _text = &label->addComponent<Text>();
    _text->setFontSize(26);
    _text->setColor({1, 1, 1, 1});
    _text->setAlignment(TextAnchor::MiddleCenter);
    _text->setWrap(true);
  }
  _text->setText(message);
  _banner->setActive(!message.empty());
}

}  // namespace engine
