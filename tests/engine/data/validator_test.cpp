// SPDX-License-Identifier: MIT
// validateAssets: one line per problem in a content folder, nothing for a sound one.
#include <gtest/gtest.h>

#include "engine/data/data_layer.hpp"
#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

using ValidateAssetsTest = DataTest;

TEST_F(ValidateAssetsTest, ASoundFolderHasNoErrors) {
  std::vector<std::string> errors;
  EXPECT_TRUE(validateAssets(fixtureAssets(), errors));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ValidateAssetsTest, EveryBrokenFileIsOneLine) {
  const auto before = Resources::assetsDirectory();
  std::vector<std::string> errors;
  EXPECT_FALSE(validateAssets(fixtureAssets().parent_path() / "broken", errors));
  const std::vector<std::string> expected = {
      "broken/prefabs/bad_json.json: not valid JSON",
      "broken/prefabs/cycle_a.json: /A/[0]: in template broken/prefabs/cycle_b.json: /A/B/[0]: "
      "template \"prefabs/cycle_a\": a cycle of template instances",
      "broken/prefabs/cycle_b.json: /B/[0]: in template broken/prefabs/cycle_a.json: /B/A/[0]: "
      "template \"prefabs/cycle_b\": a cycle of template instances",
      // An object written without the "objects" list around it.
      "broken/prefabs/no_objects.json: unknown key \"name\" (a scene has \"objects\")",
      "broken/scenes/bad_ref.json: /Track/Spline: field \"_object\": no object with id 17",
      "broken/scenes/missing_template.json: /Root/Ghost: template \"prefabs/nope\": no template "
      "at broken/prefabs/nope.json",
  };
  ASSERT_EQ(errors.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u)
        << "wanted: " << expected[i] << "\n   got: " << errors[i];
  }
  // The run borrowed the global state and gave it back.
  EXPECT_EQ(Resources::assetsDirectory(), before);
  EXPECT_EQ(LayerNames::current().indexOf("Pickup"), 9);
}

}  // namespace
}  // namespace engine::test
