// SPDX-License-Identifier: MIT
// Decorates a level with props: the level's layout from the shared environment asset says
// which spawn points get which template. A level without a layout borrows a random
// level's; an empty layout makes the spawner deal a fresh one for every level.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"
#include "game/level/environment_settings.hpp"

namespace engine {
class Transform;
}

namespace game {

class RandomEnvironmentSpawner : public engine::Component {
  HR_COMPONENT(RandomEnvironmentSpawner)

 public:
  // Spawns the active level's layout (what happens at creation).
  void spawnEnvironmentData();
  // Deals a new layout for every level of the build into the shared asset, replacing all.
  void fillEnvironmentData();

  EnvironmentSettings* Settings() const { return _environmentSettings.get(); }

 protected:
  void awake() override;

 private:
  std::vector<engine::Transform*> spawnPoints() const;
  int drawCount(int pointCount) const;

  engine::AssetRef<EnvironmentSettings> _environmentSettings;
  int _spawnCountMin = 3;
  int _spawnCountMax = 5;
  std::vector<engine::PrefabRef> _spawnPrefabs;
  engine::Ref<engine::Transform> _spawnPointsHolder;
  float _gizmoRadius = 1.0f;
  engine::Color _gizmoColor{1, 1, 1, 1};
  uint32_t _fillDraws = 0;
};

}  // namespace game
