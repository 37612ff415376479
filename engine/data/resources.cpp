// SPDX-License-Identifier: MIT
#include "engine/data/resources.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <unordered_map>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/data/asset_path.hpp"
#include "engine/data/scene_loader.hpp"

namespace engine {

namespace {
struct State {
  std::filesystem::path dir;
  std::unordered_map<std::string, std::shared_ptr<FilePrefab>> cache;
  State() {
    const char* env = std::getenv("HR_ASSETS");
    dir = env && *env ? std::filesystem::path(env) : std::filesystem::path("assets");
  }
};
State& state() {
  static State s;
  return s;
}

void reportError(const std::string& message) {
  Log::error("{}", message);
  EventLog::write("error", {{"message", message}});
}
}  // namespace

FilePrefab::FilePrefab(std::string path, std::shared_ptr<const Json> document)
    : _path(std::move(path)), _document(std::move(document)) {
  std::filesystem::path p(_path);
  _name = p.stem().string();
}

bool FilePrefab::build(std::unique_ptr<GameObject>& root, std::string& error) const {
  return SceneLoader::buildTemplate(*_document, _path, root, error);
}

std::unique_ptr<GameObject> FilePrefab::build() const {
  std::unique_ptr<GameObject> root;
  std::string error;
  if (!build(root, error)) {
    reportError(error);
    return nullptr;
  }
  return root;
}

void Resources::setAssetsDirectory(const std::filesystem::path& dir) {
  state().dir = dir;
  state().cache.clear();
}

const std::filesystem::path& Resources::assetsDirectory() { return state().dir; }

void Resources::clearCache() { state().cache.clear(); }

bool Resources::readText(const std::string& relativePath, std::string& text, std::string& error) {
  std::filesystem::path file;
  if (!resolveInside(assetsDirectory(), relativePath, file, error) ||
      !readTextFile(file, text, error)) {
    error = displayName(relativePath) + ": " + error;
    return false;
  }
  return true;
}

std::string Resources::displayName(const std::string& relativePath) {
  std::filesystem::path dir = state().dir.lexically_normal();
  std::string last = dir.filename().string();
  if (last.empty()) last = dir.parent_path().filename().string();
  if (last.empty() || last == ".") return relativePath;
  return last + "/" + relativePath;
}

std::shared_ptr<FilePrefab> Resources::loadTemplate(std::string_view path, std::string& error,
                                                    bool& missing) {
  missing = false;
  std::string rel;
  if (!checkAssetPath(path, rel, error, ".json")) {
    error = fmt::format("template \"{}\": {}", path, error);
    return nullptr;
  }
  State& s = state();
  if (auto it = s.cache.find(rel); it != s.cache.end()) return it->second;
  std::filesystem::path file;
  if (!resolveInside(s.dir, rel, file, error)) {
    error = fmt::format("template \"{}\": {}", path, error);
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    missing = true;
    error = fmt::format("no template at {}", displayName(rel));
    return nullptr;
  }
  std::string text;
  if (!readTextFile(file, text, error)) {
    error = fmt::format("{}: {}", displayName(rel), error);
    return nullptr;
  }
  auto doc = std::make_shared<Json>();
  if (!SceneLoader::parse(text, displayName(rel), *doc, error)) return nullptr;
  if (!SceneLoader::checkTemplateShape(*doc, displayName(rel), error)) return nullptr;
  auto prefab = std::make_shared<FilePrefab>(rel, std::move(doc));
  s.cache[rel] = prefab;
  return prefab;
}

std::shared_ptr<Prefab> Resources::load(std::string_view path) {
  std::string error;
  bool missing = false;
  auto prefab = loadTemplate(path, error, missing);
  if (!prefab && !missing) reportError(error);
  return prefab;
}

}  // namespace engine
