// SPDX-License-Identifier: MIT
#include "engine/app/graphics_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks that loading the graphics settings reads the quality, reports malformed files by path and
// leaves them unmodified. Each test gets an empty scratch folder from SetUp, optionally writes the
// settings file at path, and calls loadGraphicsSettings with an empty error string. Quality is
// optional, so a failed or absent setting is told apart from low and high. TearDown removes the
// folder.
class GraphicsSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and different tests out of each other's
    // folder.
    dir = fs::temp_directory_path() /
          ("hr_graphics_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "settings.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens it.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string read() {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string path;
};

TEST_F(GraphicsSettingsTest, AbsentFileGivesTheDefaultsWithoutAnError) {
  std::string error;
  GraphicsSettings s = loadGraphicsSettings(path, error);
  EXPECT_FALSE(s.quality);
  EXPECT_TRUE(error.empty()) << error;
}

TEST_F(GraphicsSettingsTest, TheQualityIsReadAndOtherKeysAreLeftAlone) {
  write(R"({"quality": "low", "language": "fr"})");
  std::string error;
  GraphicsSettings s = loadGraphicsSettings(path, error);
  // An empty optional equals no value, so this also proves that a quality was set.
  EXPECT_EQ(s.quality, RenderQuality::Low);
  EXPECT_TRUE(error.empty()) << error;
}

TEST_F(GraphicsSettingsTest, MalformedFilesAreNamedAndKeptAsTheyAre) {
  struct Case {
    const char* text;
    const char* inError;
  };
  // The last two differ in kind, cut-off JSON and a valid array, yet share one message because
  // neither yields an object.
  const Case cases[] = {
      {R"({"quality": "medium"})",
       "field \"quality\": expected \"low\" or \"high\", got \"medium\""},
      {R"({"quality": 1})", "field \"quality\": expected \"low\" or \"high\", got 1"},
      {R"({"quality": )", "not a JSON object"},
      {R"(["low"])", "not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(c.text);
    std::string error;
    GraphicsSettings s = loadGraphicsSettings(path, error);
    EXPECT_FALSE(s.quality);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    // Both helpers use binary mode, so this compares the file byte for byte.
    EXPECT_EQ(read(), c.text) << "the file is not rewritten";
  }
}

}  // namespace
}  // namespace engine
