// SPDX-License-Identifier: MIT
#include "engine/data/data_layer.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/log.hpp"
#include "engine/data/asset_path.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/build_list.hpp"
#include "engine/data/layer_names.hpp"
#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"

namespace engine {

namespace {
// Puts a content folder to use, either for the running game or for a dry check. installDataLayer
// stops at the first stage that fails and keeps a fixed order: assets folder, layer names, build
// list, scene manager, clone hook. validateAssets uses the same readers but collects errors and
// carries on, sending each remaining JSON file to a claiming loader, the scene loader or the
// template loader. Both work on the global Resources directory and LayerNames::current();
// StateGuard puts these back after a check.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

// Restores the global data state a validation run borrowed.
struct StateGuard {
  // Both members copy the global state when the guard is constructed, so it has to exist before
  // the first change; the destructor then covers every way out, exceptions included.
  std::filesystem::path dir = Resources::assetsDirectory();
  LayerNames layers = LayerNames::current();
  ~StateGuard() {
    Resources::setAssetsDirectory(dir);
    LayerNames::current() = layers;
  }
};
// The loader whose folder holds the file: "materials" claims "materials/hoop.json" and, as
// designers keep materials beside the models that use them, "Game/Models/Materials/a.json".
const AssetLoaders::Kind* claimingKind(const std::string& rel) {
  auto lower = [](std::string text) {
    // tolower needs a value in unsigned char range; a negative char, as in UTF-8 names, would be
    // undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  const std::string path = lower(rel);
  for (const AssetLoaders::Kind* kind : AssetLoaders::kinds()) {
    if (kind->folder.empty()) continue;
    const std::string folder = lower(kind->folder) + "/";
    // The slashes make whole folder names match: "materials/" is not found in
    // "materials_old/a.json", nor "/materials/" in "oldmaterials/a.json". With several matches the
    // kind listed first wins.
    if (path.rfind(folder, 0) == 0 || path.find("/" + folder) != std::string::npos) return kind;
  }
  return nullptr;
}
// layers.json from inside the folder only, like every other content file.
bool readLayerNames(const std::filesystem::path& dir, LayerNames& layers, std::string& error) {
  std::filesystem::path file;
  // resolveInside lets a missing file through, so loadFile decides what its absence means.
  return resolveInside(dir, "layers.json", file, error) && layers.loadFile(file, error);
}
}  // namespace

SceneBuilder fileSceneBuilder() {
  return [](int, const SceneInfo& info, std::vector<std::unique_ptr<GameObject>>& roots,
            std::string& error) {
    if (info.path.empty()) {
      error = fmt::format("Scene \"{}\" has no file in the build list.", info.name);
      return false;
    }
    if (!SceneLoader::loadFile(info.path, roots, error)) return false;
    // The templates the scene holds are built once now, not at their first instance.
    Resources::prepareTemplates();
    return true;
  };
}

bool installDataLayer(const std::filesystem::path& assetsDir, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(assetsDir, ec)) {
    error = fmt::format("{}: the assets folder does not exist", assetsDir.string());
    return false;
  }
  Resources::setAssetsDirectory(assetsDir);
  LayerNames layers;
  std::string layerError;
  if (!readLayerNames(assetsDir, layers, layerError)) {
    error = fmt::format("{}: {}", Resources::displayName("layers.json"), layerError);
    return false;
  }
  // Set only after a successful read, so a broken layers.json leaves the names in use as they
  // were.
  LayerNames::current() = layers;
  std::vector<SceneInfo> scenes;
  std::vector<std::string> errors;
  if (!BuildList::read(assetsDir, scenes, errors)) {
    error = joinLines(errors);
    return false;
  }
  // The scene manager is touched only after both files have passed.
  SceneManager::setBuildList(std::move(scenes));
  SceneManager::setSceneBuilder(fileSceneBuilder());
  ObjectCloner::install();
  return true;
}

bool validateAssets(const std::filesystem::path& dir, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  const size_t before = errors.size();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors.push_back(fmt::format("{}: not a folder", dir.string()));
    return false;
  }
  StateGuard guard;
  Resources::setAssetsDirectory(dir);
  auto display = [](const std::string& rel) { return Resources::displayName(rel); };

  {
    LayerNames layers;
    std::string error;
    if (!readLayerNames(dir, layers, error)) {
      errors.push_back(fmt::format("{}: {}", display("layers.json"), error));
    }
    LayerNames::current() = layers;
  }
  std::vector<SceneInfo> scenes;
  // The result is not needed, as the problems are in `errors`; on failure `scenes` stays empty and
  // only the "scenes/" prefix below marks a file as a scene.
  BuildList::read(dir, scenes, errors);

  // Sorted, so that two runs report in the same order.
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") {
      files.push_back(it->path().lexically_relative(dir).generic_string());
    }
  }
  if (ec) errors.push_back(fmt::format("{}: cannot be listed: {}", dir.string(), ec.message()));
  std::sort(files.begin(), files.end());

  for (const std::string& rel : files) {
    if (rel == "build.json" || rel == "layers.json") continue;
    const std::string file = display(rel);
    // A claim is tested first, so a file in a loader's folder is never tried as a scene or a
    // template.
    if (const AssetLoaders::Kind* kind = claimingKind(rel)) {
      std::string reason;
      if (!kind->load(rel, reason)) {
        if (reason.empty()) reason = kind->name + " could not be loaded";
        // Loaders reading through Resources already name the file.
        errors.push_back(reason.rfind(file, 0) == 0 ? reason : file + ": " + reason);
      }
      continue;
    }
    // The build list may name scenes outside "scenes/"; without the second test a listed
    // "levels/one.json" would be built as a template.
    const bool isScene = rel.rfind("scenes/", 0) == 0 ||
                         std::any_of(scenes.begin(), scenes.end(),
                                     [&](const SceneInfo& s) { return s.path == rel; });
    std::string error;
    if (isScene) {
      std::vector<std::unique_ptr<GameObject>> roots;
      if (!SceneLoader::loadFile(rel, roots, error)) errors.push_back(error);
      continue;
    }
    // Every other JSON file is a template: the game may load any of them by path.
    bool missing = false;
    auto prefab = Resources::loadTemplate(rel, error, missing);
    std::unique_ptr<GameObject> root;
    // Loading and building share `error`, and build runs only on a loaded prefab, so a bad
    // template gives one entry.
    if (!prefab || !prefab->build(root, error)) errors.push_back(error);
  }
  return errors.size() == before;
}

}  // namespace engine
