// SPDX-License-Identifier: MIT
#include "game/level/random_environment_spawner.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/type_registry.hpp"
#include "game/utility/seeded_random.hpp"
#include "game/utility/utils.hpp"

namespace game {

namespace {

// Chooses and spawns a level's props from a table of layouts, and deals that table anew when the
// layout it finds is empty. A layout is two parallel lists, child indices under the spawn point
// holder and indices into _spawnPrefabs, and the entries at the same position make one prop.
// spawnEnvironmentData reads the table and fillEnvironmentData writes it, both through the shared
// settings asset. The key built here joins the two sides: build index 3 gives Level_3 for both.
std::string levelKey(int buildIndex) { return fmt::format("Level_{0}", buildIndex); }

}  // namespace

void RandomEnvironmentSpawner::reflect(engine::TypeBuilder<RandomEnvironmentSpawner>& t) {
  t.field("_environmentSettings", &RandomEnvironmentSpawner::_environmentSettings)
      .field("_spawnCountMin", &RandomEnvironmentSpawner::_spawnCountMin)
      .field("_spawnCountMax", &RandomEnvironmentSpawner::_spawnCountMax)
      .field("_spawnPrefabs", &RandomEnvironmentSpawner::_spawnPrefabs)
      .field("_spawnPointsHolder", &RandomEnvironmentSpawner::_spawnPointsHolder)
      .field("_gizmoRadius", &RandomEnvironmentSpawner::_gizmoRadius)
      .color("_gizmoColor", &RandomEnvironmentSpawner::_gizmoColor)
      .operation("spawnEnvironmentData", &RandomEnvironmentSpawner::spawnEnvironmentData)
      .operation("fillEnvironmentData", &RandomEnvironmentSpawner::fillEnvironmentData);
}

void RandomEnvironmentSpawner::awake() { spawnEnvironmentData(); }

// Lists the holder's direct children in child order. Without a holder the list is empty, so
// drawCount gives 0 and a fill stores empty layouts.
std::vector<engine::Transform*> RandomEnvironmentSpawner::spawnPoints() const {
  std::vector<engine::Transform*> points;
  if (engine::Transform* holder = _spawnPointsHolder.get()) {
    for (size_t i = 0; i < holder->childCount(); ++i) points.push_back(holder->getChild(i));
  }
  return points;
}

int RandomEnvironmentSpawner::drawCount(int pointCount) const {
  // The clamp keeps the draw within the points there are, as a point is used at most once per
  // level: a draw from 3 to 5 with two points gives 2.
  return std::clamp(engine::Random::range(_spawnCountMin, _spawnCountMax), 0, pointCount);
}

void RandomEnvironmentSpawner::spawnEnvironmentData() {
  engine::Transform* holder = _spawnPointsHolder.get();
  EnvironmentSettings* settings = _environmentSettings.get();
  if (!holder || !settings || !settings->Data) return;

  // The spawner's own scene: while a level is being built it may not be the active one yet.
  engine::Scene* scene = gameObject().scene();
  int buildIndex = scene ? scene->buildIndex() : engine::SceneManager::activeScene().buildIndex();
  std::string key = levelKey(buildIndex);
  engine::Log::info("Loading environment({0}) for level: {1}", settings->toString(), key);

  if (!settings->Data->contains(key)) {
    int levels = engine::SceneManager::sceneCountInBuildSettings();
    key = levelKey(engine::Random::range(1, levels));
  }
  auto entry = settings->Data->find(key);
  if (entry == settings->Data->end()) {
    engine::Log::warn("{0} has no layout for {1} either: no props in this level",
                      settings->toString(), key);
    return;
  }
  if (entry->second.spawnPoints.empty() || entry->second.spawnPrefabs.empty()) {
    fillEnvironmentData();
    // The fill puts a new dictionary in place of the old one, so the iterator from before belongs
    // to the replaced table and the key must be looked up again.
    entry = settings->Data->find(key);
    if (entry == settings->Data->end()) return;
  }
  // Copied: the layout must not change under the loop if a spawned prop refills the asset.
  const EnvironmentSettingsData layout = entry->second;
  // Stops at the shorter list: three points with two prefabs spawn two props.
  for (size_t i = 0; i < layout.spawnPoints.size() && i < layout.spawnPrefabs.size(); ++i) {
    int point = layout.spawnPoints[i];
    int prefab = layout.spawnPrefabs[i];
    // The asset is shared, so its layout may have been dealt for a holder with more children. An
    // index past the end gives no parent, and the pair is logged and skipped while the rest still
    // spawn.
    engine::Transform* parent =
        point < static_cast<int>(holder->childCount()) ? holder->getChild(point) : nullptr;
    // The size test must come first, as it guards the element access. A slot that exists but holds
    // no prefab counts as missing too.
    bool hasTemplate = prefab < static_cast<int>(_spawnPrefabs.size()) &&
                       _spawnPrefabs[static_cast<size_t>(prefab)];
    if (!parent || !hasTemplate) {
      engine::Log::error(
          "{0}: {1} names spawn point {2} and prop {3}, but \"{4}\" has {5} points and {6} props",
          settings->toString(), key, point, prefab, gameObject().name(), holder->childCount(),
          _spawnPrefabs.size());
      continue;
    }
    engine::instantiate(*_spawnPrefabs[static_cast<size_t>(prefab)], parent);
  }
}

void RandomEnvironmentSpawner::fillEnvironmentData() {
  EnvironmentSettings* settings = _environmentSettings.get();
  if (!settings) return;
  auto data = std::make_shared<EnvironmentSettingsDictionary>();
  const std::vector<engine::Transform*> points = spawnPoints();
  const int pointCount = static_cast<int>(points.size());
  const int templates = static_cast<int>(_spawnPrefabs.size());
  const int levels = engine::SceneManager::sceneCountInBuildSettings();

  int count = drawCount(pointCount);
  // The first level's order comes from the run's seed, so that the same seed deals the same
  // props; the later ones from seeds drawn off the game's own sequence.
  auto rng = SeededRandom::forDraw(++_fillDraws);
  auto order = shuffle(points, rng);
  for (int level = 1; level < levels; ++level) {
    EnvironmentSettingsData layout;
    // The loop below adds a point before it compares with count, so a count of 0 has to be kept
    // out here or the level would still get one point.
    if (count > 0) {
      // Only as much of the shuffle as the level needs is drawn.
      for (engine::Transform* point : order) {
        // The index among the siblings is stored, not the pointer, because the layout lives in the
        // asset and is resolved through the holder's getChild when spawning.
        layout.spawnPoints.push_back(point->siblingIndex());
        if (static_cast<int>(layout.spawnPoints.size()) >= count) break;
      }
    }
    // Templates are drawn independently, so one can repeat within a level, while the shuffled
    // points cannot.
    for (int i = 0; i < count; ++i)
      layout.spawnPrefabs.push_back(engine::Random::range(0, templates));
    (*data)[levelKey(level)] = std::move(layout);

    // These draws prepare the next level, so they follow the storing of this one. With levels at 4
    // the loop stores three layouts but four counts are drawn, and dropping or moving a draw
    // changes the results that come after it.
    count = drawCount(pointCount);
    // The seed comes from a small range, so two levels can end up with the same point order.
    int seed = engine::Random::range(0, 100);
    rng = SeededRandom(static_cast<uint32_t>(seed));
    order = shuffle(points, rng);
  }
  // The asset gets the new table only once it is complete; until then it keeps the old one.
  settings->Data = std::move(data);
  engine::Log::info("{0} filled with {1} levels", settings->toString(), levels - 1);
}

}  // namespace game
