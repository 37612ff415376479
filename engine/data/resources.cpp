// SPDX-License-Identifier: MIT
#include "engine/data/resources.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/data/asset_path.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

namespace {
// Finds files under one assets folder, parses them and shares the results through a process-wide
// cache keyed by kind and checked relative path. A load checks the path, looks in the cache, then
// checks, reads and parses the file and stores the result. The generation number rises on a clear,
// a folder change or an added asset, which tells a template that its kept tree may be stale.
// Templates build that tree once from their parsed document and hand out clones. The mutex is not
// recursive, so code holding it must not call functions here that lock it.
struct State {
  std::mutex mutex;
  std::filesystem::path dir;
  // One cache for every kind: the same path may hold a template and, say, a material.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
  // Starts at 1 so that a template's initial recorded generation of 0 can never match it.
  uint64_t generation = 1;
  State() {
    const char* env = std::getenv("HR_ASSETS");
    // A variable that is set but empty counts as unset, so the folder is then "assets".
    dir = env && *env ? std::filesystem::path(env) : std::filesystem::path("assets");
  }
};
// Built on first use, so a call made during static initialisation elsewhere still finds a
// constructed state.
State& state() {
  static State s;
  return s;
}

void reportError(const std::string& message) {
  // The message goes in as an argument, not as the format string, so braces in a path or a parse
  // error are printed as they are.
  Log::error("{}", message);
  EventLog::write("error", {{"message", message}});
}
}  // namespace

FilePrefab::FilePrefab(std::string path, std::shared_ptr<const Json> document)
    : _path(std::move(path)), _document(std::move(document)) {
  // The name is the file name without folder or last extension: "props/crate.json" gives "crate".
  std::filesystem::path p(_path);
  _name = p.stem().string();
}

FilePrefab::~FilePrefab() = default;

// Works from the document already parsed in memory and leaves the kept tree alone, so each call
// costs a full build.
bool FilePrefab::build(std::unique_ptr<GameObject>& root, std::string& error) const {
  return SceneLoader::buildTemplate(*_document, _path, root, error);
}

bool FilePrefab::prepared() const {
  // Both generations must match as well as the tree existing: a change in either the asset cache
  // or the type registry makes the tree stale.
  return _master && _masterGeneration == Resources::generation() &&
         _masterTypes == TypeRegistry::generation();
}

// The returned pointer belongs to this template and is valid until a later call finds the tree
// stale and replaces it.
const GameObject* FilePrefab::master(std::string& error) const {
  if (prepared()) return _master.get();
  // The old tree goes before the new build, so a failed build leaves no tree and prepared() stays
  // false.
  _master.reset();
  _masterFields.clear();
  std::unique_ptr<GameObject> built;
  std::vector<FieldSet> fields;
  // A file that does not build is read again next time, as before it was kept: each
  // failed instance reports why.
  if (!SceneLoader::buildTemplate(*_document, _path, built, error, &fields)) return nullptr;
  _master = std::move(built);
  _masterFields = std::move(fields);
  // Taken after the build, which may itself have put assets in the cache.
  _masterGeneration = Resources::generation();
  _masterTypes = TypeRegistry::generation();
  return _master.get();
}

bool FilePrefab::prepare() const {
  std::string error;
  return master(error) != nullptr;
}

std::unique_ptr<GameObject> FilePrefab::build() const {
  std::string error;
  const GameObject* kept = master(error);
  // Instances are clones, so changing one does not touch the kept tree. The error comes from
  // master() or from the clone, whichever failed.
  std::unique_ptr<GameObject> root =
      kept ? ObjectCloner::clone(*kept, error, &_masterFields) : nullptr;
  if (!root) reportError(error);
  return root;
}

void Resources::setAssetsDirectory(const std::filesystem::path& dir) {
  std::lock_guard lock(state().mutex);
  state().dir = dir;
  // Keys are relative to the folder, so the same key would name a different file after the change.
  state().cache.clear();
  ++state().generation;
}

uint64_t Resources::generation() {
  std::lock_guard lock(state().mutex);
  return state().generation;
}

void Resources::prepareTemplates() {
  // Preparing one template loads those it names: go round until a pass finds none new.
  for (bool more = true; more;) {
    more = false;
    // The templates are gathered under the lock and built after it is released, because prepared()
    // reads the generation and building may load assets, and both lock the same mutex. The shared
    // pointers keep the templates alive if the cache is cleared meanwhile.
    std::vector<std::shared_ptr<FilePrefab>> templates;
    {
      std::lock_guard lock(state().mutex);
      for (const auto& [key, asset] : state().cache) {
        if (key.first != std::type_index(typeid(FilePrefab))) continue;
        auto prefab = std::static_pointer_cast<FilePrefab>(asset);
        if (prefab->instanced()) templates.push_back(std::move(prefab));
      }
    }
    for (const auto& t : templates) {
      // One that does not build stays so; its instances report why when they are made.
      if (!t->prepared() && t->prepare()) more = true;
    }
  }
}

const std::filesystem::path& Resources::assetsDirectory() { return state().dir; }

void Resources::clearCache() {
  std::lock_guard lock(state().mutex);
  state().cache.clear();
  ++state().generation;
}

std::vector<std::string> Resources::cachedPaths() {
  std::lock_guard lock(state().mutex);
  std::vector<std::string> paths;
  for (const auto& entry : state().cache) paths.push_back(entry.first.second);
  std::sort(paths.begin(), paths.end());
  // A path cached under two kinds is listed once. The map orders by kind first, so the sort is
  // needed to bring equal paths together.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

void Resources::clearErased(std::type_index type) {
  std::lock_guard lock(state().mutex);
  auto& cache = state().cache;
  for (auto it = cache.begin(); it != cache.end();) {
    // erase gives the iterator after the removed entry, which keeps the walk valid.
    it = it->first.first == type ? cache.erase(it) : std::next(it);
  }
  ++state().generation;
}

std::string Resources::displayName(const std::string& relativePath) {
  std::filesystem::path dir = state().dir.lexically_normal();
  std::string last = dir.filename().string();
  // A folder ending in a slash has an empty file name, so "game/assets/" takes "assets" from its
  // parent path. A folder of "." or the root has no usable name and leaves the path without a
  // prefix.
  if (last.empty()) last = dir.parent_path().filename().string();
  if (last.empty() || last == ".") return relativePath;
  return last + "/" + relativePath;
}

bool Resources::locate(std::string_view path, std::filesystem::path& file, std::string& relative,
                       std::string& error, bool* missing, std::string_view defaultExtension) {
  // Cleared first, so that a rejected path is not taken for a missing file.
  if (missing) *missing = false;
  if (!checkAssetPath(path, relative, error, defaultExtension)) return false;
  if (!resolveInside(assetsDirectory(), relative, file, error)) return false;
  std::error_code ec;
  // status follows links, so the type tested below is that of the link's target.
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (missing) *missing = true;
    error = fmt::format("no file at {}", displayName(relative));
    return false;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    error = fmt::format("{}: not a regular file", displayName(relative));
    return false;
  }
  const auto size = std::filesystem::file_size(file, ec);
  // Must come before the size test: on failure file_size returns the largest possible value, which
  // would be reported as an oversized file.
  if (ec) {
    error = fmt::format("{}: cannot be read: {}", displayName(relative), ec.message());
    return false;
  }
  // The limit is 64 << 20, or 67108864 bytes. A file of exactly that size passes, and the shift by
  // 20 prints it as 64.
  if (size > kMaxFileBytes) {
    error = fmt::format("{}: file is {} bytes, more than the {} MiB a content file may have",
                        displayName(relative), size, kMaxFileBytes >> 20);
    return false;
  }
  return true;
}

bool Resources::readText(std::string_view path, std::string& text, std::string& error,
                         bool* missing, std::string_view defaultExtension) {
  std::filesystem::path file;
  std::string relative;
  if (!locate(path, file, relative, error, missing, defaultExtension)) return false;
  if (!readTextFile(file, text, error)) {
    error = displayName(relative) + ": " + error;
    return false;
  }
  return true;
}

std::shared_ptr<void> Resources::loadErased(std::type_index type, std::string_view path,
                                            std::string& error, bool* missing,
                                            const TextParser& parse) {
  if (missing) *missing = false;
  std::string relative;
  // The checked path is the key, so "props/crate" and "props/crate.json" share one entry.
  if (!checkAssetPath(path, relative, error, ".json")) return nullptr;
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (auto it = s.cache.find({type, relative}); it != s.cache.end()) return it->second;
  }
  std::string text;
  if (!readText(relative, text, error, missing)) return nullptr;
  // Parsed unlocked: an asset may load the assets it names (a controller its clips).
  auto asset = parse(text, displayName(relative), error);
  // Failures return before anything is stored, so the next call tries the file again.
  if (!asset) return nullptr;
  std::lock_guard lock(s.mutex);
  // A nested or concurrent load may have got there first: keep that one so sharing holds.
  return s.cache.emplace(std::make_pair(type, relative), std::move(asset)).first->second;
}

void Resources::addErased(std::type_index type, std::string_view path,
                          std::shared_ptr<void> asset) {
  std::string relative, error;
  if (!checkAssetPath(path, relative, error, ".json")) {
    reportError(fmt::format("Resources: cannot add an asset under \"{}\": {}", path, error));
    return;
  }
  std::lock_guard lock(state().mutex);
  // Replaces an existing entry, unlike a load, which keeps the first. Holders of the old asset
  // keep it, and the new generation makes kept trees rebuild.
  state().cache[{type, relative}] = std::move(asset);
  ++state().generation;
}

std::string Resources::pathOfErased(std::type_index type, const void* asset) {
  if (!asset) return {};
  std::lock_guard lock(state().mutex);
  for (const auto& [key, cached] : state().cache) {
    // Matches by address, not by content, in a scan of the whole cache. An equal copy of a cached
    // asset gives an empty path.
    if (key.first == type && cached.get() == asset) return key.second;
  }
  return {};
}

std::shared_ptr<FilePrefab> Resources::loadTemplate(std::string_view path, std::string& error,
                                                    bool& missing) {
  std::string relative;
  if (!checkAssetPath(path, relative, error, ".json")) {
    missing = false;
    error = fmt::format("template \"{}\": {}", path, error);
    return nullptr;
  }
  // The parser captures the checked path by reference, which is fine as it runs before this call
  // returns. The document is copied because the one passed in lives only during the parse.
  auto prefab = loadAsset<FilePrefab>(
      relative, error,
      [&relative](const Json& doc, const std::string& file, std::string& why) {
        if (!SceneLoader::checkTemplateShape(doc, file, why)) return std::shared_ptr<FilePrefab>();
        return std::make_shared<FilePrefab>(relative, std::make_shared<const Json>(doc));
      },
      &missing);
  if (!prefab && missing) error = fmt::format("no template at {}", displayName(relative));
  return prefab;
}

std::shared_ptr<Prefab> Resources::load(std::string_view path) {
  std::string error;
  bool missing = false;
  auto prefab = loadTemplate(path, error, missing);
  if (!prefab && !missing) reportError(error);
  // Marked on cached templates too: one first cached through loadTemplate becomes eligible for
  // prepareTemplates once it is loaded here.
  if (prefab) prefab->markInstanced();
  return prefab;
}

}  // namespace engine
