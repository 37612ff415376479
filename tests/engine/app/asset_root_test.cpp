// SPDX-License-Identifier: MIT
// Every asset kind the program registers is read from the one assets folder, with the same
// confinement and size limit, and --validate's checks follow the folder it is given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/type_registration.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/build_list.hpp"
#include "engine/data/data_layer.hpp"
#include "engine/data/resources.hpp"
#include "engine/platform/platform_config.hpp"
#include "engine/render/materials.hpp"
#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A scratch folder with an assets folder inside and a file outside it.
class AssetRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    _root = fs::temp_directory_path() /
            ("hr_asset_root_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_root);
    fs::create_directories(assets());
    _previous = Resources::assetsDirectory();
    Resources::setAssetsDirectory(assets());
  }
  void TearDown() override {
    Resources::setAssetsDirectory(_previous);
    std::error_code ec;
    fs::remove_all(_root, ec);
  }
  fs::path assets() const { return _root / "assets"; }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  fs::path _root;
  fs::path _previous;
  test::LogCapture _log;
};

TEST_F(AssetRootTest, EveryKindRefusesALinkOutOfTheFolderAndAnOversizedFile) {
  write(_root / "outside.json", R"({"name": "secret"})");
  size_t kinds = 0;
  for (const AssetLoaders::Kind* kind : AssetLoaders::kinds()) {
    if (kind->folder.empty()) continue;
    ++kinds;
    SCOPED_TRACE(kind->name);
    const std::string linked = kind->folder + "/linked.json";
    fs::create_directories(assets() / kind->folder);
    fs::create_symlink(_root / "outside.json", assets() / linked);
    std::string error;
    EXPECT_EQ(kind->load(linked, error), nullptr);
    EXPECT_NE(error.find("\"" + linked + "\" links outside the assets folder"), std::string::npos)
        << error;

    // Sparse: the size is what is refused, before anything is read.
    const std::string big = kind->folder + "/big.json";
    std::ofstream(assets() / big).close();
    fs::resize_file(assets() / big, Resources::kMaxFileBytes + 1);
    error.clear();
    EXPECT_EQ(kind->load(big, error), nullptr);
    EXPECT_NE(error.find("more than the 64 MiB a content file may have"), std::string::npos)
        << error;
  }
  // Materials, clips, controllers and the platform configuration at least.
  EXPECT_GE(kinds, 4u);
}

// The files at the folder's root that the program reads by name are held to the same rule.
TEST_F(AssetRootTest, TheBuildListAndPlatformConfigStayInsideTheFolder) {
  write(_root / "outside.json", R"({"scenes": []})");
  fs::create_symlink(_root / "outside.json", assets() / "build.json");
  fs::create_directories(assets() / "config");
  fs::create_symlink(_root / "outside.json", assets() / "config/platform.json");
  fs::create_symlink(_root / "outside.json", assets() / "layers.json");
  std::vector<SceneInfo> scenes;
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildList::read(assets(), scenes, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"build.json\" links outside the assets folder"), std::string::npos)
      << errors[0];
  std::string error;
  EXPECT_EQ(
      AssetLoaders::load(std::type_index(typeid(PlatformConfig)), "config/platform.json", error),
      nullptr);
  EXPECT_NE(error.find("\"config/platform.json\" links outside the assets folder"),
            std::string::npos)
      << error;
  error.clear();
  EXPECT_FALSE(installDataLayer(assets(), error));
  EXPECT_NE(error.find("\"layers.json\" links outside the assets folder"), std::string::npos)
      << error;
}

TEST_F(AssetRootTest, AMaterialsTextureStaysInsideTheFolder) {
  write(_root / "outside.png", "not really a picture");
  fs::create_directories(assets() / "textures");
  fs::create_symlink(_root / "outside.png", assets() / "textures/linked.png");
  const struct {
    const char* texture;
    const char* fragment;
  } cases[] = {
      {"textures/linked.png", "\"textures/linked.png\" links outside the assets folder"},
      {"../outside.png", "\"../outside.png\" leaves the assets folder"},
      {"/etc/hostname", "is not relative to the assets folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texture);
    Materials::clearCache();
    write(assets() / "materials/m.json", std::string(R"({"texture": ")") + c.texture + "\"}");
    std::string error;
    EXPECT_EQ(Materials::load("materials/m", error), nullptr);
    EXPECT_NE(error.find("field \"texture\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

// --validate DIR reads materials and clips from DIR, not from the folder the program
// happens to run in.
TEST_F(AssetRootTest, ValidationReadsEveryKindFromTheFolderItIsGiven) {
  write(assets() / "build.json", R"({"scenes": [{"name": "Main", "path": "scenes/main.json"}]})");
  write(assets() / "scenes/main.json", R"({"objects": [{"name": "Main"}]})");
  write(assets() / "materials/hoop.json", R"({"color": "#zzzzzz"})");
  write(assets() / "animation/clips/a.clips.json", R"({"name": "run"})");
  write(assets() / "config/platform.json", R"({"version": 3})");
  // A sound copy of the same names where a run from the repository would look.
  Resources::setAssetsDirectory(HR_TEST_SOURCE_DIR "/assets");
  std::string error;
  ASSERT_NE(Materials::load("materials/hoop", error), nullptr) << error;
  Engine engine;
  std::vector<std::string> errors;
  EXPECT_FALSE(validateAssets(assets(), errors));
  std::string all;
  for (const auto& e : errors) all += e + "\n";
  EXPECT_EQ(errors.size(), 3u) << all;
  for (const char* file :
       {"assets/materials/hoop.json: field \"color\"",
        "assets/animation/clips/a.clips.json: ", "assets/config/platform.json: "}) {
    EXPECT_NE(all.find(file), std::string::npos) << file << "\n" << all;
  }
  // The folder and the cache it borrowed are given back.
  EXPECT_EQ(Resources::assetsDirectory(), fs::path(HR_TEST_SOURCE_DIR "/assets"));
}

}  // namespace
}  // namespace engine
