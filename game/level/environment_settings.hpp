// SPDX-License-Identifier: MIT
// The shared layout of every level's props: for each level key ("Level_3"), which spawn
// points get a prop and which template goes there. One asset object per file, shared by
// every spawner that names it, so a refill at run time is seen by all of them.
//
//   { "name": "Environment",
//     "Data": { "Level_1": { "spawnPoints": [0, 3, 5], "spawnPrefabs": [2, 0, 1] } } }
//
// "Data" may be null (no layout at all); the two lists of an entry have the same length.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct EnvironmentSettingsData {
  std::vector<int> spawnPoints;   // child indices under the spawner's spawn-point holder
  std::vector<int> spawnPrefabs;  // for the same position, the index of the template
};

// Keyed by level key; ordered so that the asset reads the same every time it is listed.
using EnvironmentSettingsDictionary = std::map<std::string, EnvironmentSettingsData>;

class EnvironmentSettings {
 public:
  std::shared_ptr<EnvironmentSettingsDictionary> Data;

  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }
  // "Environment (EnvironmentSettings)": how logs name the asset.
  std::string toString() const;

  // Null on malformed text, with `error` naming `source` and the place.
  static std::shared_ptr<EnvironmentSettings> parse(std::string_view text, std::string_view source,
                                                    std::string& error);
  // The asset at `path` under the assets folder (".json" optional): the same object on
  // every call, so that every level shares its layout.
  static std::shared_ptr<EnvironmentSettings> load(const std::string& path, std::string& error);
  // Puts an asset made in code under a path, as if loaded from there (tools and tests).
  static void add(const std::string& path, std::shared_ptr<EnvironmentSettings> settings);
  static void clearCache();
  // Scene files name it by path; --validate reads every file under settings/.
  static void registerLoader();

 private:
  static std::shared_ptr<EnvironmentSettings> fromDocument(const nlohmann::json& doc,
                                                           const std::string& file,
                                                           std::string& error);

  std::string _name = "EnvironmentSettings";
};

}  // namespace game
