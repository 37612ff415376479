// SPDX-License-Identifier: MIT
// Every template the game ships: an instance is cloned from a tree built once from its file,
// and that clone must be the very tree the file builds (objects, names, layers, components in
// their order, every field value), or a level would play differently.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/type_registration.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_writer.hpp"
#include "game/game_registration.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

std::string written(const engine::GameObject& root) {
  std::vector<std::string> problems;
  engine::Json doc = engine::SceneWriter::write({&root}, &problems);
  EXPECT_TRUE(problems.empty()) << root.name() << ": " << problems.front();
  return doc.dump(1);
}

TEST(GameTemplates, AnInstanceIsTheTreeItsFileBuilds) {
  engine::test::TestWorld world;
  engine::registerEngineTypes();
  game::registerGameTypes();
  const fs::path assets = HR_TEST_SOURCE_DIR "/assets";
  std::string error;
  ASSERT_TRUE(engine::installDataLayer(assets, error)) << error;

  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string rel = fs::relative(entry.path(), assets).generic_string();
    bool missing = false;
    // Materials, scenes and settings are not templates: they do not load as one.
    auto prefab = engine::Resources::loadTemplate(rel, error, missing);
    if (!prefab) continue;
    SCOPED_TRACE(rel);
    std::unique_ptr<engine::GameObject> fromFile;
    ASSERT_TRUE(prefab->build(fromFile, error)) << error;
    std::unique_ptr<engine::GameObject> first = prefab->build();
    ASSERT_NE(first, nullptr);
    const std::string expected = written(*fromFile);
    EXPECT_EQ(written(*first), expected);
    // The first clone changed nothing the next one is made from.
    first->setName("Changed");
    first.reset();
    std::unique_ptr<engine::GameObject> second = prefab->build();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(written(*second), expected);
    ++compared;
  }
  // Skins, hoops, effects, texts, zones, finishes, props: far more than a few.
  EXPECT_GT(compared, 40);
  engine::Resources::clearCache();
}

}  // namespace
