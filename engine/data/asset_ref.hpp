// SPDX-License-Identifier: MIT
// A field that names an asset by its path under assets/ (a template, a material, a mesh…),
// and the loaders, one per asset kind, that turn such paths into assets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Prefab;

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string path, std::shared_ptr<T> asset)
      : _path(std::move(path)), _asset(std::move(asset)) {}

  T* get() const { return _asset.get(); }
  T* operator->() const { return _asset.get(); }
  T& operator*() const { return *_asset; }
  explicit operator bool() const { return _asset != nullptr; }
  const std::shared_ptr<T>& shared() const { return _asset; }
  // As written in the file (relative to assets/); empty for none.
  const std::string& path() const { return _path; }
  void reset() {
    _path.clear();
    _asset.reset();
  }

 private:
  std::string _path;
  std::shared_ptr<T> _asset;
};

// A field holding a template: `instantiate(*_hoopPrefab)`.
using PrefabRef = AssetRef<Prefab>;

class AssetLoaders {
 public:
  // Gets the path as written in the field ("materials/hoop", relative to assets/; the
  // loader checks it with checkAssetPath), or, from validateAssets, the file's path with its
  // extension. Returns null with a reason on failure. Loaders may cache.
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& path, std::string& error)>;

  struct Kind {
    std::string name;    // for messages: "template", "material"
    std::string folder;  // where validateAssets finds files of this kind ("materials"), or empty
    std::type_index type;
    std::function<std::shared_ptr<void>(const std::string&, std::string&)> load;
  };

  // One loader per asset type; a second registration replaces the first. Templates
  // (Prefab) have a built-in loader reading through Resources.
  template <class T>
  static void registerLoader(std::string kindName, Loader<T> loader, std::string folder = {}) {
    add(Kind{std::move(kindName), std::move(folder), std::type_index(typeid(T)),
             [loader = std::move(loader)](const std::string& p, std::string& e) {
               return std::static_pointer_cast<void>(loader(p, e));
             }});
  }

  static const Kind* find(std::type_index type);
  static std::vector<const Kind*> kinds();
  // Null with a reason when no loader is registered for the type or the load fails.
  static std::shared_ptr<void> load(std::type_index type, const std::string& path,
                                    std::string& error);

 private:
  static void add(Kind kind);
};

}  // namespace engine
