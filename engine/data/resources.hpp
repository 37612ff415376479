// SPDX-License-Identifier: MIT
// Templates by path under the assets folder ("Game/Player/Models/model_0" →
// assets/Game/Player/Models/model_0.json), and the Prefab that builds one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/prefab.hpp"
#include "engine/data/data_context.hpp"

namespace engine {

// A template read from a file: one root object in the scene format.
class FilePrefab final : public Prefab {
 public:
  FilePrefab(std::string path, std::shared_ptr<const Json> document);
  // Null on failure, with the reason logged (and written to the event log).
  std::unique_ptr<GameObject> build() const override;
  const std::string& name() const override { return _name; }
  bool build(std::unique_ptr<GameObject>& root, std::string& error) const;
  // Relative to the assets folder, with its extension.
  const std::string& path() const { return _path; }
  const Json& document() const { return *_document; }

 private:
  std::string _path;
  std::string _name;
  std::shared_ptr<const Json> _document;
};

class Resources {
 public:
  // Defaults to $HR_ASSETS, else "assets". Changing it empties the cache.
  static void setAssetsDirectory(const std::filesystem::path& dir);
  static const std::filesystem::path& assetsDirectory();

  // The template at `path` (relative to the assets folder, ".json" optional), or null. A
  // missing file is a plain null (the game probes optional paths); a path that leaves the
  // folder or a malformed file is logged as an error and also gives null.
  static std::shared_ptr<Prefab> load(std::string_view path);
  // As load, without logging: `missing` tells a plain miss from a broken file.
  static std::shared_ptr<FilePrefab> loadTemplate(std::string_view path, std::string& error,
                                                  bool& missing);
  static void clearCache();

  // How messages name a file under the assets folder: "assets/scenes/level_03.json".
  static std::string displayName(const std::string& relativePath);
  // The text of the file at `relativePath` (already checked with checkAssetPath), read from
  // inside the assets folder only; false with an error that names the file.
  static bool readText(const std::string& relativePath, std::string& text, std::string& error);
};

}  // namespace engine
