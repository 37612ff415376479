// SPDX-License-Identifier: MIT
// The fixture the data layer's tests share: a headless world, the test types registered and
// the fixture assets in place.
#pragma once

#include <gtest/gtest.h>

#include "tests/engine/data/data_test_types.hpp"

#include "engine/data/layer_names.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {

// A headless world, the test types registered, Resources and the layer names pointed at
// the fixture assets; every log line captured.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    useAssets(fixtureAssets());
  }
  void TearDown() override {
    LayerNames::current() = LayerNames();
    Resources::clearCache();
  }
  void useAssets(const std::filesystem::path& dir) {
    Resources::setAssetsDirectory(dir);
    std::string error;
    LayerNames layers;
    ASSERT_TRUE(layers.loadFile(dir / "layers.json", error)) << error;
    LayerNames::current() = layers;
  }
  // Builds a scene from text; the error, or empty on success.
  std::string build(const std::string& text, std::vector<std::unique_ptr<GameObject>>& roots,
                    const std::string& file = "test.json") {
    Json doc;
    std::string error;
    if (!SceneLoader::parse(text, file, doc, error)) return error;
    if (!SceneLoader::build(doc, file, roots, error)) return error.empty() ? "?" : error;
    return {};
  }
  std::vector<std::unique_ptr<GameObject>> mustBuild(const std::string& text) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string error = build(text, roots);
    EXPECT_EQ(error, "");
    return roots;
  }

  TestWorld world;
  LogCapture log;
};

inline std::vector<const GameObject*> constRoots(
    const std::vector<std::unique_ptr<GameObject>>& roots) {
  std::vector<const GameObject*> out;
  for (const auto& r : roots) out.push_back(r.get());
  return out;
}

}  // namespace engine::test
