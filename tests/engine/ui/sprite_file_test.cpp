// SPDX-License-Identifier: MIT
// Sprite files: pictures described as shapes, painted when they load, and PNG files; each
// malformed file refused with a message naming the file and the place, through the same
// assets folder and cache as every asset, and caught by the content check.
#include "engine/ui/sprite_file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/data_layer.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/renderer.hpp"

using namespace engine;

namespace {

// RGBA of a painted pixel, x from the left and y from the top.
std::array<int, 4> at(const Sprite& s, int x, int y) {
  // Reading pixels() also makes a texture paint itself if that is still pending. The bytes are
  // returned as ints, so a failed comparison prints numbers.
  const auto& px = s.texture()->pixels();
  // In a picture 64 wide, the pixel (4, 16) starts at byte (16 × 64 + 4) × 4 = 4112.
  const size_t i = (static_cast<size_t>(y) * s.texture()->width() + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Painted when first read, or (in a window) beside the loading: the same picture either way.
TEST(SpriteFile, PaintsItsShapesInOrderWithClearAroundThem) {
  // Coordinates start at the upper left with y downwards, and later shapes are painted over
  // earlier ones. A colour may have two more digits for its alpha: 80 in hexadecimal is 128.
  const auto doc = nlohmann::json::parse(R"({"size": [64, 32], "shapes": [
      {"shape": "roundedRect", "rect": [0, 0, 32, 32], "radius": 8, "color": "#ff0000"},
      {"shape": "circle", "centre": [16, 16], "radius": 6, "color": "#00ff00"},
      {"shape": "ring", "centre": [48, 16], "radius": 10, "thickness": 4, "color": "#0000ff80"},
      {"shape": "line", "from": [34, 2], "to": [62, 2], "thickness": 2, "color": "#ffffff"},
      {"shape": "polygon", "points": [[40, 28], [56, 28], [48, 20]], "color": "#ffff00"}]})");
  std::vector<std::vector<uint8_t>> pictures;
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "painted ahead" : "painted when read");
    SpriteFile::setPaintAhead(ahead);
    std::string error;
    auto s = SpriteFile::fromDocument(doc, "icon.json", error);
    // Switched back before the assertion below, because the setting is static and a failed ASSERT
    // returns at once, which would leave it on for later tests.
    SpriteFile::setPaintAhead(false);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->texture()->width(), 64);
    EXPECT_EQ(s->texture()->height(), 32);
    // When painting ahead, the work may already be finished at this point, so the pending state is
    // checked only for the other way.
    if (!ahead) {
      EXPECT_TRUE(s->texture()->paintPending()) << "nothing has read it yet";
    }
    EXPECT_EQ(at(*s, 4, 16), (std::array<int, 4>{255, 0, 0, 255})) << "the rectangle";
    // Must follow the read above, which is what triggers the painting.
    EXPECT_FALSE(s->texture()->paintPending());
    EXPECT_EQ(at(*s, 16, 16), (std::array<int, 4>{0, 255, 0, 255})) << "the circle over it";
    EXPECT_EQ(at(*s, 0, 0)[3], 0) << "a rounded corner stays clear";
    // The stroke is centred on the radius: 10 with a thickness of 4 covers distances from 8 to 12.
    // The middle of this pixel is about 10.5 from the ring's centre, so it is fully covered.
    EXPECT_EQ(at(*s, 58, 16)[2], 255) << "on the ring";
    EXPECT_NEAR(at(*s, 58, 16)[3], 128, 2) << "with its alpha";
    EXPECT_EQ(at(*s, 48, 16)[3], 0) << "the ring's hole";
    EXPECT_EQ(at(*s, 48, 2)[0], 255) << "the line";
    EXPECT_EQ(at(*s, 48, 26), (std::array<int, 4>{255, 255, 0, 255})) << "the triangle";
    pictures.push_back(s->texture()->pixels());
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

// Each document is valid JSON with one thing wrong for the reader to find, and the message must
// give the file and then the place, such as shapes[0].radius. The size is checked against a limit:
// 100000 × 100000 at four bytes a pixel would need 40 GB.
TEST(SpriteFile, AMalformedPictureIsRefusedNamingThePlace) {
  struct Case {
    const char* doc;
    const char* message;
  };
  const Case cases[] = {
      {R"([1, 2])", "icon.json: expected an object with \"size\" and \"shapes\""},
      {R"({"size": [8, 8], "shapes": [], "colour": 1})", "icon.json: unknown key \"colour\""},
      {R"({"shapes": []})", "icon.json: \"size\": expected [width, height] in whole pixels"},
      {R"({"size": [8.5, 8], "shapes": []})", "icon.json: \"size\": expected [width, height]"},
      {R"({"size": [0, 8], "shapes": []})", "icon.json: \"size\": 0 × 8 is outside 1 to 1024"},
      {R"({"size": [100000, 100000], "shapes": []})", "icon.json: \"size\": 100000 × 100000"},
      {R"({"size": [8, 8]})", "icon.json: \"shapes\": expected a list of shapes"},
      {R"({"size": [8, 8], "shapes": [{"shape": "star", "color": "#fff"}]})",
       "icon.json: shapes[0].shape: unknown shape \"star\""},
      {R"({"size": [8, 8], "shapes": [{"shape": "circle", "centre": [1, 1], "color": "#fff"}]})",
       "icon.json: shapes[0].radius: missing"},
      {R"({"size": [8, 8], "shapes": [{"shape": "circle", "centre": [1], "radius": 1, "color": "#fff"}]})",
       "icon.json: shapes[0].centre: expected [x, y]"},
      {R"({"size": [8, 8], "shapes": [{"shape": "circle", "centre": [1, 1], "radius": 1, "color": "red"}]})",
       "icon.json: shapes[0].color: expected \"#rrggbb\""},
      {R"({"size": [8, 8], "shapes": [{"shape": "polygon", "points": [[0, 0], [1, 1]], "color": "#fff"}]})",
       "icon.json: shapes[0].points: expected a list of at least three"},
      {R"({"size": [8, 8], "shapes": [{"shape": "roundedRect", "rect": [0, 0, 4], "radius": 1, "color": "#fff"}]})",
       "icon.json: shapes[0].rect: expected [x, y, width, height]"},
      {R"({"size": [8, 8], "shapes": [{"shape": "line", "from": [0, 0], "to": [1, 1], "thickness": "2", "color": "#fff"}]})",
       "icon.json: shapes[0].thickness: expected a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    std::string error;
    EXPECT_FALSE(SpriteFile::fromDocument(nlohmann::json::parse(c.doc), "icon.json", error));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // error begins with the message. The rest of the text may change freely.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

// Gives a test an assets folder of its own on disk and puts the shared state of Resources back
// afterwards. The folder holds a small set of valid project files, so the content check has
// nothing to report but the sprites a test adds.
class SpriteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = std::filesystem::temp_directory_path() /
          ("hr_sprites_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "sprites");
    write("layers.json", R"({"layers": {"0": "Default"}})");
    std::filesystem::create_directories(dir / "scenes");
    write("scenes/main.json", R"({"objects": []})");
    write("build.json", R"({"scenes": [{"name": "Main", "path": "scenes/main.json"}]})");
    // Saved before a test points Resources at its own folder, so that TearDown can restore it.
    before = Resources::assetsDirectory();
    SpriteFile::registerLoader();
  }
  void TearDown() override {
    // Cached sprites are found by path, so without this a later test could get a picture from a
    // folder that no longer exists.
    Resources::clearCache();
    Resources::setAssetsDirectory(before);
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which closes the file, so it
    // can be read as soon as this returns. The folder must exist already.
    std::ofstream(dir / name) << text;
  }
  std::filesystem::path dir, before;
};

TEST_F(SpriteFolder, SpritesLoadByPathOnceAndPngsToo) {
  write(
      "sprites/dot.json",
      R"({"size": [4, 4], "shapes": [{"shape": "circle", "centre": [2, 2], "radius": 2, "color": "#ffffff"}]})");
  // Three bytes a pixel without alpha: 2 × 3 × 3 = 18 bytes, which give a uniform grey.
  PixelImage png{2, 3, std::vector<uint8_t>(2 * 3 * 3, 200)};
  std::string error;
  ASSERT_TRUE(writePng((dir / "sprites/photo.png").string(), png, error)) << error;
  Resources::setAssetsDirectory(dir);
  auto a = SpriteFile::load("sprites/dot.json", error);
  ASSERT_TRUE(a) << error;
  // The path without its extension leads to the same cache entry, and comparing the pointers
  // proves that no second picture was made.
  EXPECT_EQ(SpriteFile::load("sprites/dot", error), a) << "one picture per path, cached";
  auto photo = SpriteFile::load("sprites/photo.png", error);
  ASSERT_TRUE(photo) << error;
  EXPECT_EQ(photo->nativeSize(), Vector2(2, 3));
  // A path that climbs out of the assets folder is refused.
  EXPECT_FALSE(SpriteFile::load("../outside.json", error));
  EXPECT_FALSE(SpriteFile::load("sprites/missing.png", error));
  EXPECT_NE(error.find("sprites/missing.png"), std::string::npos) << error;
}

// The folder is handed straight to the check, so Resources need not point at it. A sprite with no
// shapes is valid, which leaves one error, and the broken shape is reported once although it lacks
// a colour as well.
TEST_F(SpriteFolder, TheContentCheckNamesABrokenSprite) {
  write("sprites/good.json", R"({"size": [2, 2], "shapes": []})");
  write("sprites/bad.json", R"({"size": [2, 2], "shapes": [{"shape": "blob"}]})");
  std::vector<std::string> errors;
  EXPECT_FALSE(validateAssets(dir, errors));
  // Fatal, because the next check reads errors[0]. The message guards against an empty list for
  // the same reason.
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
  EXPECT_NE(errors[0].find("sprites/bad.json: shapes[0].shape: unknown shape \"blob\""),
            std::string::npos)
      << errors[0];
}

}  // namespace
