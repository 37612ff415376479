// SPDX-License-Identifier: MIT
// Deeply nested JSON is refused before it is parsed, by every reader of content files.
#include "engine/data/json_document.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/data/data_test_fixture.hpp"

namespace engine::test {
namespace {

// {"a": [[[...]]], "b": 1}: the key after the deep value is what made the ordered document
// copy it recursively.
std::string nested(size_t depth) {
  // Feeds over-nested JSON to the nesting check, to the document parser and then to the scene,
  // prefab and layer readers, expecting a refusal that names the place. The text built here has
  // one level more than depth, because the enclosing object counts too: nested(kMaxJsonDepth) is
  // just past the limit. The same text serves both in memory and as files on disk.
  return R"({"a": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "b": 1})";
}

TEST(JsonDocument, NestingIsCountedOutsideStringsOnly) {
  // The small limits make a miscount visible. In the case with the doubled backslash, the second
  // one is itself escaped, so the quote closes the string and the three brackets after it exceed
  // 2. In the last case the leading closers must not wrap the count below zero; the two openers
  // then reach exactly 2.
  const struct {
    const char* what;
    std::string text;
    size_t limit;
    bool accepted;
  } cases[] = {
      {"at the limit", std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'),
       kMaxJsonDepth, true},
      {"one past the limit", nested(kMaxJsonDepth), kMaxJsonDepth, false},
      {"brackets inside a string", R"({"a": "[[[[[[[[[[[[[[[["})", 2, true},
      {"an escaped quote does not end the string", R"({"a": "\"[[[[[[[[[[[["})", 2, true},
      {"a backslash before the closing quote", R"({"a": "\\"}, [[[)", 2, false},
      {"unbalanced closers are the parser's to report", "]]]][[", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(checkJsonNesting(c.text, "x.json", error, c.limit), c.accepted) << error;
  }
}

TEST(JsonDocument, ADeepDocumentIsRefusedWithTheFileAndThePlace) {
  Json ordered;
  nlohmann::json plain;
  std::string error;
  const std::string text = "\n" + nested(100'000);
  EXPECT_FALSE(parseJsonDocument(text, "assets/scenes/deep.json", ordered, error));
  EXPECT_EQ(error, "assets/scenes/deep.json: line 2, column " + std::to_string(6 + kMaxJsonDepth) +
                       ": lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                       " levels");
  EXPECT_FALSE(parseJsonDocument(text, "assets/materials/deep.json", plain, error));
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(error.rfind("assets/materials/deep.json: line 2", 0), 0u) << error;
  // Syntax errors keep the parser's place.
  EXPECT_FALSE(parseJsonDocument("{\"a\": }", "f.json", ordered, error));
  EXPECT_EQ(error.rfind("f.json: not valid JSON: parse error at line 1, column 7", 0), 0u) << error;
}

using DeepFileTest = DataTest;

// Every way the data layer reads a file goes through the same check.
TEST_F(DeepFileTest, EveryContentReaderRefusesIt) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("hr_deep_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "prefabs");
  const std::string deep = nested(100'000);
  for (const char* file : {"scenes/deep.json", "prefabs/deep.json", "layers.json"}) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // reader opens the file.
    std::ofstream(dir / file) << deep;
  }
  // Set directly and not through useAssets, which would assert that this directory's layers.json
  // loads.
  Resources::setAssetsDirectory(dir);
  const std::string name = dir.filename().string();
  std::string error;

  std::vector<std::unique_ptr<GameObject>> roots;
  EXPECT_FALSE(SceneLoader::loadFile("scenes/deep.json", roots, error));
  EXPECT_NE(error.find(name + "/scenes/deep.json: line 1"), std::string::npos) << error;

  // Starts as true so that the later false must come from the loader: a file that exists but is
  // refused is not reported as missing.
  bool missing = true;
  EXPECT_EQ(Resources::loadTemplate("prefabs/deep", error, missing), nullptr);
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find(name + "/prefabs/deep.json: line 1"), std::string::npos) << error;

  LayerNames layers;
  EXPECT_FALSE(layers.loadFile(dir / "layers.json", error));
  EXPECT_NE(error.find("nest deeper than"), std::string::npos) << error;

  std::error_code ec;
  // The overload taking an error_code does not throw on a filesystem error, so a failed cleanup
  // cannot fail the test.
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace engine::test
