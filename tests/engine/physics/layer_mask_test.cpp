// SPDX-License-Identifier: MIT
#include "engine/physics/layer_mask.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/log_capture.hpp"

namespace engine {
namespace {

// Checks the layer names, the collision matrix and the masks built from them. The names and the
// matrix live in static state behind PhysicsLayers, filled from a file or from text and read back
// through LayerMask and PhysicsLayers::collides. The fixture resets that state before and after
// each test, so no test sees layers loaded by another. Bad input runs through a parameterized test
// that loads a good setup first and checks that it survives.
class LayersTest : public ::testing::Test {
 protected:
  LayersTest() { PhysicsLayers::reset(); }
  ~LayersTest() override { PhysicsLayers::reset(); }
};

TEST_F(LayersTest, BuiltInNamesUntilAFileIsLoaded) {
  EXPECT_EQ(LayerMask::nameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::nameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::nameToLayer("Player"), -1);
  EXPECT_EQ(LayerMask::layerToName(5), "UI");
  // Layer 3 is in range but has no name, while 32 and -1 are outside 0 to 31. All of them give an
  // empty string, not an error.
  EXPECT_EQ(LayerMask::layerToName(3), "");
  EXPECT_EQ(LayerMask::layerToName(32), "");
  EXPECT_EQ(LayerMask::layerToName(-1), "");
  EXPECT_TRUE(PhysicsLayers::collides(0, 31));
}

TEST_F(LayersTest, TheProjectFileLoadsWithTheGamesLayers) {
  const char* assets = std::getenv("HR_ASSETS");
  // Without HR_ASSETS the path is relative to the working directory.
  std::string path = std::string(assets ? assets : "assets") + "/layers.json";
  std::string error;
  ASSERT_TRUE(PhysicsLayers::load(path, error)) << error;
  for (const char* name : {"Default", "Player", "Ground", "Obstacle", "Hoop", "HoopJoints", "UI"}) {
    int layer = LayerMask::nameToLayer(name);
    // Stops on a missing name, because -1 must not reach the lookups below.
    ASSERT_GE(layer, 0) << name;
    EXPECT_EQ(LayerMask::layerToName(layer), name);
  }
  int player = LayerMask::nameToLayer("Player");
  int joints = LayerMask::nameToLayer("HoopJoints");
  int ground = LayerMask::nameToLayer("Ground");
  // Asked both ways round, since the answer must not depend on which layer comes first.
  EXPECT_FALSE(PhysicsLayers::collides(player, joints));
  EXPECT_FALSE(PhysicsLayers::collides(joints, player));
  EXPECT_TRUE(PhysicsLayers::collides(player, ground));
}

TEST_F(LayersTest, MatrixIsSymmetricAndUnlistedLayersCollideWithAll) {
  std::string error;
  // Only Ghost and Player have a row. A pair collides when no row of either side leaves the other
  // out, and a layer without a row objects to nothing.
  ASSERT_TRUE(PhysicsLayers::loadFromText(R"({
    "layers": { "0": "Default", "8": "Player", "9": "Ground", "10": "Ghost" },
    "collisions": { "Ghost": ["Ground"], "Player": ["Default", "Ground", "Ghost"] } })",
                                          "test.json", error))
      << error;
  int player = 8, ground = 9, ghost = 10;
  EXPECT_TRUE(PhysicsLayers::collides(ghost, ground));
  // Player lists Ghost, but Ghost does not list Player: they do not collide, either way.
  EXPECT_FALSE(PhysicsLayers::collides(player, ghost));
  EXPECT_FALSE(PhysicsLayers::collides(ghost, player));
  // A layer with a row must list itself to collide with its own kind.
  EXPECT_FALSE(PhysicsLayers::collides(ghost, ghost));
  EXPECT_TRUE(PhysicsLayers::collides(ground, 0));
  EXPECT_TRUE(PhysicsLayers::collides(0, 0));
  // Comparing the whole mask shows that Default and the unnamed layers are shut out too: bit 9
  // alone, 512.
  EXPECT_EQ(PhysicsLayers::collisionMask(ghost), 1u << ground);
}

TEST_F(LayersTest, GetMaskCombinesNamesAndLogsUnknownOnes) {
  std::string error;
  ASSERT_TRUE(PhysicsLayers::loadFromText(
      R"({ "layers": { "0": "Default", "8": "Player", "9": "Ground" } })", "t.json", error));
  // Bits 8 and 9 together: 256 + 512 = 768.
  EXPECT_EQ(LayerMask::getMask({"Player", "Ground"}).value, (1u << 8) | (1u << 9));
  test::LogCapture log;
  // The unknown name adds no bit and the known one still counts; the log is the only sign of the
  // mistake.
  EXPECT_EQ(LayerMask::getMask({"Player", "Nope"}).value, 1u << 8);
  EXPECT_TRUE(log.contains("Nope"));
  EXPECT_TRUE(LayerMask(1u << 8).contains(8));
  EXPECT_FALSE(LayerMask(1u << 8).contains(9));
}

struct BadFile {
  // Also turned into the test's name, so it must stay unique once its punctuation and spaces have
  // become underscores.
  const char* what;
  const char* text;
  const char* expected;  // part of the error
};

// LayersTest brings the reset around each case, WithParamInterface brings GetParam().
class LayersBadFile : public LayersTest, public ::testing::WithParamInterface<BadFile> {};

// Loads a good file, then the bad one over it. The error must name the source and hold the
// expected part, and the earlier layers must still be in force.
TEST_P(LayersBadFile, IsRefusedWithAMessageAndChangesNothing) {
  std::string error;
  ASSERT_TRUE(PhysicsLayers::loadFromText(R"({ "layers": { "0": "Default", "8": "Player" } })",
                                          "good.json", error));
  EXPECT_FALSE(PhysicsLayers::loadFromText(GetParam().text, "bad.json", error));
  EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  // Some bad files give layer 8 another name before their fault comes, as "duplicate" does with
  // "A", so a half-applied load would show here.
  EXPECT_EQ(LayerMask::nameToLayer("Player"), 8);
  EXPECT_TRUE(PhysicsLayers::collides(8, 0));
}

// Where the expected text is a path, it points at the faulty entry: "/collisions/Default/1" is the
// second name in Default's row, as the first one is valid. The misspelt "colisions" must be
// refused, not ignored, or a typing error would silently drop the matrix.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayersBadFile,
    ::testing::Values(
        BadFile{"not json", R"({ "layers": )", "not valid JSON"},
        BadFile{"not an object", R"([1, 2])", "must hold an object"},
        BadFile{"no layers", R"({ "collisions": {} })", "\"layers\" is missing"},
        BadFile{"layers not an object", R"({ "layers": ["Default"] })", "/layers"},
        BadFile{"key not a number", R"({ "layers": { "0": "Default", "x": "A" } })", "/layers/x"},
        BadFile{"key out of range", R"({ "layers": { "0": "Default", "32": "A" } })", "0 to 31"},
        BadFile{"name not a string", R"({ "layers": { "0": "Default", "8": 3 } })", "/layers/8"},
        BadFile{"empty name", R"({ "layers": { "0": "Default", "8": "" } })", "empty"},
        BadFile{"duplicate", R"({ "layers": { "0": "Default", "8": "A", "9": "A" } })",
                "already names layer 8"},
        BadFile{"layer 0 renamed", R"({ "layers": { "0": "Base" } })", "/layers/0"},
        BadFile{"unknown layer in matrix",
                R"({ "layers": { "0": "Default" }, "collisions": { "Grond": [] } })",
                "/collisions/Grond"},
        BadFile{
            "unknown name in a row",
            R"({ "layers": { "0": "Default" }, "collisions": { "Default": ["Default", "Ply"] } })",
            "/collisions/Default/1"},
        BadFile{"row not an array",
                R"({ "layers": { "0": "Default" }, "collisions": { "Default": "Default" } })",
                "must be an array"},
        BadFile{"unknown field", R"({ "layers": { "0": "Default" }, "colisions": {} })",
                "/colisions"}),
    [](const auto& param) {
      // GoogleTest accepts only letters, digits and underscores here, so "key not a number"
      // becomes "key_not_a_number".
      std::string n = param.param.what;
      for (char& ch : n) {
        // The cast matters where char is signed: isalnum is undefined for negative values other
        // than EOF.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST_F(LayersTest, MissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(PhysicsLayers::load("/nonexistent/layers.json", error));
  // The message must carry the path, so that the reader knows which file was looked for.
  EXPECT_NE(error.find("/nonexistent/layers.json"), std::string::npos);
}

}  // namespace
}  // namespace engine
