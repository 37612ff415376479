// SPDX-License-Identifier: MIT
// The one assets folder: every kind of asset (scenes, templates, materials, clips,
// controllers, settings files) is found, confined, read and cached here, so that the game,
// the validator and the tests all see the same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/prefab.hpp"
#include "engine/data/data_context.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/object_cloner.hpp"

namespace engine {

// A template read from a file: one root object in the scene format.
class FilePrefab final : public Prefab {
 public:
  FilePrefab(std::string path, std::shared_ptr<const Json> document);
  ~FilePrefab() override;
  // A clone of the tree built once from the file (an instance made while a level plays
  // costs its objects, not a reading of the file). Null on failure, with the reason logged
  // (and written to the event log).
  std::unique_ptr<GameObject> build() const override;
  const std::string& name() const override { return _name; }
  // The tree read from the file itself, every time.
  bool build(std::unique_ptr<GameObject>& root, std::string& error) const;
  // Builds the kept tree now if it is missing or stale, so that the first instance made
  // while a level plays does not read the file; false (nothing logged) when the file does
  // not build.
  bool prepare() const;
  bool prepared() const;
  // Something holds the template to make instances of it (a field naming it, a load by
  // path), as opposed to a scene file only writing it out: Resources::prepareTemplates
  // builds the kept tree of these only.
  void markInstanced() const { _instanced = true; }
  bool instanced() const { return _instanced; }
  // Relative to the assets folder, with its extension.
  const std::string& path() const { return _path; }
  const Json& document() const { return *_document; }

 private:
  // The kept tree, detached (it never runs), the fields its file set and the generations
  // of Resources and the type registry it was built in: one built before the assets it
  // names were reloaded, or the types it holds registered again, is built again.
  const GameObject* master(std::string& error) const;

  std::string _path;
  std::string _name;
  std::shared_ptr<const Json> _document;
  mutable std::unique_ptr<GameObject> _master;
  mutable std::vector<FieldSet> _masterFields;
  mutable uint64_t _masterGeneration = 0;
  mutable uint64_t _masterTypes = 0;
  mutable bool _instanced = false;
};

class Resources {
 public:
  // No content file comes near this; a bigger one is a mistake or an attack.
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

  // Defaults to $HR_ASSETS, else "assets". Changing it empties every cache.
  static void setAssetsDirectory(const std::filesystem::path& dir);
  static const std::filesystem::path& assetsDirectory();

  // The template at `path` (relative to the assets folder, ".json" optional), or null. A
  // missing file is a plain null (the game probes optional paths); a path that leaves the
  // folder or a malformed file is logged as an error and also gives null.
  static std::shared_ptr<Prefab> load(std::string_view path);
  // As load, without logging: `missing` tells a plain miss from a broken file.
  static std::shared_ptr<FilePrefab> loadTemplate(std::string_view path, std::string& error,
                                                  bool& missing);

  // How messages name a file under the assets folder: "assets/scenes/level_03.json".
  static std::string displayName(const std::string& relativePath);

  // The file behind an asset path: checked with checkAssetPath (`defaultExtension` added to
  // a path without one), inside the folder after following links, a regular file of at most
  // kMaxFileBytes. `relative` gets the checked path. On failure `error` names the path and
  // `missing` (when given) tells a plain miss.
  static bool locate(std::string_view path, std::filesystem::path& file, std::string& relative,
                     std::string& error, bool* missing = nullptr,
                     std::string_view defaultExtension = {});
  // The text of a located file; false with an error that names the file.
  static bool readText(std::string_view path, std::string& text, std::string& error,
                       bool* missing = nullptr, std::string_view defaultExtension = {});

  // Reads a JSON asset into whatever it parses into.
  template <class T, class Doc = Json>
  using Parser = std::function<std::shared_ptr<T>(const Doc& doc, const std::string& file,
                                                  std::string& error)>;

  // The asset of type T at `path` (".json" added when it has no extension), read and parsed
  // once: every later call with the same path returns the same object until the cache is
  // cleared or the folder changes. `file` given to `parse` is the display name. A failed
  // read is not remembered, so a fixed file loads on the next call.
  template <class T, class Doc = Json>
  static std::shared_ptr<T> loadAsset(std::string_view path, std::string& error,
                                      const std::type_identity_t<Parser<T, Doc>>& parse,
                                      bool* missing = nullptr) {
    auto erased =
        loadErased(std::type_index(typeid(std::remove_const_t<T>)), path, error, missing,
                   [&parse](std::string_view text, const std::string& file,
                            std::string& why) -> std::shared_ptr<void> {
                     Doc doc;
                     if (!parseJsonDocument(text, file, doc, why)) return nullptr;
                     return std::const_pointer_cast<std::remove_const_t<T>>(parse(doc, file, why));
                   });
    return std::static_pointer_cast<T>(erased);
  }
  // Puts an asset made in code under a path, as if loaded from there.
  template <class T>
  static void addAsset(std::string_view path, std::shared_ptr<T> asset) {
    addErased(std::type_index(typeid(std::remove_const_t<T>)), path,
              std::const_pointer_cast<std::remove_const_t<T>>(std::move(asset)));
  }
  // The checked path a cached asset was loaded or added under; empty for one made in code.
  template <class T>
  static std::string pathOf(const T* asset) {
    return pathOfErased(std::type_index(typeid(std::remove_const_t<T>)), asset);
  }
  // Forgets every cached asset of every kind (objects already handed out stay alive).
  static void clearCache();
  // Counts the changes to the cache that may make a kept copy of what it held stale (a
  // kind forgotten, an asset put under a path, another folder); never 0.
  static uint64_t generation();
  // Builds the kept tree of every cached template held for instances (markInstanced) that
  // lacks one; those built may load further templates, which are prepared too. After a
  // scene has been built, so that its first instances cost no file reading.
  static void prepareTemplates();
  // The files under the assets folder whose content is cached (a watcher checks them).
  static std::vector<std::string> cachedPaths();
  // Forgets the cached assets of one kind.
  template <class T>
  static void clearCache() {
    clearErased(std::type_index(typeid(std::remove_const_t<T>)));
  }

 private:
  using TextParser =
      std::function<std::shared_ptr<void>(std::string_view, const std::string&, std::string&)>;
  static std::shared_ptr<void> loadErased(std::type_index type, std::string_view path,
                                          std::string& error, bool* missing,
                                          const TextParser& parse);
  static void addErased(std::type_index type, std::string_view path, std::shared_ptr<void> asset);
  static std::string pathOfErased(std::type_index type, const void* asset);
  static void clearErased(std::type_index type);
};

}  // namespace engine
