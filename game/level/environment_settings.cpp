// SPDX-License-Identifier: MIT
#include "game/level/environment_settings.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/data/asset_ref.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/resources.hpp"

namespace game {

namespace {

using Json = nlohmann::json;

// Builds an environment layout from JSON and rejects the whole file at the first mistake. Both
// parse, for text in memory, and load, for asset paths, rely on fromDocument to check the
// structure, which in turn uses readIndexList for the two lists of each level. A failure comes
// back as a null result with the reason in the caller's error string, so callers must test the
// pointer before using it.
bool readIndexList(const Json& j, std::vector<int>& out, std::string& error,
                   const std::string& where) {
  if (!j.is_array()) {
    error = where + ": expected a list of indices";
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& v = j[i];
    // The type test must come first, because get throws on a value that is not a number. The upper
    // bound keeps the later conversion to int in range. So 0 and 1000000 pass, while -1, 2.5 and
    // 1000001 are refused, and so is 2.0, which the library holds as a float.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 1'000'000) {
      error = fmt::format("{}[{}]: expected an index (a whole number from 0), not {}", where, i,
                          v.dump());
      return false;
    }
    out.push_back(v.get<int>());
  }
  return true;
}

}  // namespace

std::string EnvironmentSettings::toString() const { return _name + " (EnvironmentSettings)"; }

std::shared_ptr<EnvironmentSettings> EnvironmentSettings::parse(std::string_view text,
                                                                std::string_view source,
                                                                std::string& error) {
  Json doc;
  if (!engine::parseJsonDocument(text, std::string(source), doc, error)) return nullptr;
  return fromDocument(doc, std::string(source), error);
}

std::shared_ptr<EnvironmentSettings> EnvironmentSettings::fromDocument(const nlohmann::json& doc,
                                                                       const std::string& file,
                                                                       std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"name\" and \"Data\"";
    return nullptr;
  }
  auto settings = std::make_shared<EnvironmentSettings>();
  // This pass reads the name and refuses stray keys, so a misspelt "data" is an error instead of a
  // silently empty layout. "Data" itself is left for below. A file without "name" keeps the
  // class's default one.
  for (const auto& [key, value] : doc.items()) {
    if (key == "name") {
      if (!value.is_string()) {
        error = file + ": \"name\": expected a string";
        return nullptr;
      }
      settings->_name = value.get<std::string>();
    } else if (key != "Data") {
      error = fmt::format("{}: unknown key \"{}\" (expected \"name\" or \"Data\")", file, key);
      return nullptr;
    }
  }
  const auto found = doc.find("Data");
  const Json* data = found != doc.end() ? &*found : nullptr;
  // A missing or null "Data" is valid and leaves the pointer null. An empty object is different:
  // it yields a dictionary with no levels, so users of the asset must allow for both.
  if (!data || data->is_null()) return settings;
  if (!data->is_object()) {
    error = file + ": \"Data\": expected an object of level keys, or null";
    return nullptr;
  }
  auto dictionary = std::make_shared<EnvironmentSettingsDictionary>();
  for (const auto& [level, entry] : data->items()) {
    // This prefix grows as the checks go deeper: a bad third point in Level_1 of a file "env" is
    // reported at env: Data["Level_1"].spawnPoints[2].
    const std::string where = fmt::format("{}: Data[\"{}\"]", file, level);
    if (!entry.is_object()) {
      error = where + ": expected an object with \"spawnPoints\" and \"spawnPrefabs\"";
      return nullptr;
    }
    EnvironmentSettingsData layout;
    for (const auto& [key, value] : entry.items()) {
      if (key == "spawnPoints") {
        if (!readIndexList(value, layout.spawnPoints, error, where + ".spawnPoints"))
          return nullptr;
      } else if (key == "spawnPrefabs") {
        if (!readIndexList(value, layout.spawnPrefabs, error, where + ".spawnPrefabs")) {
          return nullptr;
        }
      } else {
        error = fmt::format("{}: unknown key \"{}\"", where, key);
        return nullptr;
      }
    }
    // The lists are paired by position: points [0, 3, 5] with prefabs [2, 0, 1] put template 0 at
    // point 3. A list left out counts as empty, so leaving out both passes, but leaving out one
    // fails unless the other is empty too.
    if (layout.spawnPoints.size() != layout.spawnPrefabs.size()) {
      error = fmt::format("{}: \"spawnPoints\" has {} entries but \"spawnPrefabs\" {}", where,
                          layout.spawnPoints.size(), layout.spawnPrefabs.size());
      return nullptr;
    }
    (*dictionary)[level] = std::move(layout);
  }
  // Attached only once every level has passed, so no caller receives a half-filled layout.
  settings->Data = std::move(dictionary);
  return settings;
}

std::shared_ptr<EnvironmentSettings> EnvironmentSettings::load(const std::string& path,
                                                               std::string& error) {
  return engine::Resources::loadAsset<EnvironmentSettings, Json>(path, error, &fromDocument);
}

void EnvironmentSettings::add(const std::string& path,
                              std::shared_ptr<EnvironmentSettings> settings) {
  engine::Resources::addAsset(path, std::move(settings));
}

void EnvironmentSettings::clearCache() { engine::Resources::clearCache<EnvironmentSettings>(); }

void EnvironmentSettings::registerLoader() {
  engine::AssetLoaders::registerLoader<EnvironmentSettings>(
      "environment settings",
      [](const std::string& path, std::string& error) { return load(path, error); }, "settings");
}

}  // namespace game
