// SPDX-License-Identifier: MIT
#include "engine/data/asset_ref.hpp"

#include <fmt/format.h>

#include <unordered_map>

#include "engine/data/asset_path.hpp"
#include "engine/data/resources.hpp"

namespace engine {

namespace {
// Keeps the process-wide list of asset loaders and sends each load to the one registered for the
// requested type. Assets travel as shared_ptr<void>, so the type_index is what tells them apart
// and a caller must cast back to that same type. The list starts with the template loader, and
// AssetLoaders reaches it through loaders().
struct Loaders {
  std::vector<AssetLoaders::Kind> kinds;
  Loaders() {
    // Templates are always there: they are the data layer's own asset.
    kinds.push_back(AssetLoaders::Kind{
        "template", "", std::type_index(typeid(Prefab)),
        [](const std::string& path, std::string& error) -> std::shared_ptr<void> {
          bool missing = false;
          auto prefab = Resources::loadTemplate(path, error, missing);
          if (prefab) prefab->markInstanced();
          return std::static_pointer_cast<void>(std::shared_ptr<Prefab>(std::move(prefab)));
        }});
  }
};
Loaders& loaders() {
  // Built on the first call, so a registration made during static initialisation finds the list
  // ready.
  static Loaders l;
  return l;
}
}  // namespace

void AssetLoaders::add(Kind kind) {
  for (Kind& k : loaders().kinds) {
    if (k.type == kind.type) {
      k = std::move(kind);
      return;
    }
  }
  // Growing the vector may move its elements, so pointers from find() and kinds() hold only until
  // the next new registration.
  loaders().kinds.push_back(std::move(kind));
}

const AssetLoaders::Kind* AssetLoaders::find(std::type_index type) {
  for (const Kind& k : loaders().kinds) {
    if (k.type == type) return &k;
  }
  return nullptr;
}

std::vector<const AssetLoaders::Kind*> AssetLoaders::kinds() {
  std::vector<const Kind*> out;
  for (const Kind& k : loaders().kinds) out.push_back(&k);
  return out;
}

std::shared_ptr<void> AssetLoaders::load(std::type_index type, const std::string& path,
                                         std::string& error) {
  const Kind* k = find(type);
  if (!k) {
    error = fmt::format("\"{}\": no loader is registered for this kind of asset", path);
    return nullptr;
  }
  std::string checked, reason;
  // Every kind gets the same guard, whatever its loader does with the path.
  if (!checkAssetPath(path, checked, reason)) {
    error = fmt::format("{} \"{}\": {}", k->name, path, reason);
    return nullptr;
  }
  auto asset = k->load(path, reason);
  // checkAssetPath leaves `reason` alone on success, so text in it here came from the loader.
  if (!asset) {
    error = reason.empty() ? fmt::format("{} \"{}\" could not be loaded", k->name, path) : reason;
  }
  return asset;
}

}  // namespace engine
