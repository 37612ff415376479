// SPDX-License-Identifier: MIT
// The glyph atlas: made only when something draws, its fields where the glyphs' texture
// coordinates say, and its cache file taken only when it is whole and made from this font.
#include "engine/ui/font.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/log_capture.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string regularFontPath() { return Font::systemFontDirectory() + "/DejaVuSans.ttf"; }

class FontAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("hr_font_atlas_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    if (!fs::exists(regularFontPath())) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  void TearDown() override {
    Font::setAtlasCacheDirectory("");
    fs::remove_all(_dir);
  }
  // A font loaded afresh (never the shared default), caching in `cacheDir` ("" for none).
  std::shared_ptr<Font> load(const std::string& cacheDir) {
    Font::setAtlasCacheDirectory(cacheDir);
    std::string error;
    auto f = Font::load(regularFontPath(), error);
    Font::setAtlasCacheDirectory("");
    EXPECT_TRUE(f) << error;
    return f;
  }
  std::string cacheFile() const {
    return Font::atlasCachePath((_dir / "cache").string(), regularFontPath());
  }
  fs::path _dir;
};

TEST_F(FontAtlas, LoadingMeasuresEveryGlyphButMakesNoField) {
  auto f = load("");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->atlasReady()) << "a headless run must not pay for distance fields";
  EXPECT_GT(f->glyph(U'W').advance, 0);
  EXPECT_GT(f->glyph(U'W').box.width, Font::kSpread * 2);
  EXPECT_EQ(f->glyph(U' ').box.width, 0) << "a blank has no field";
  EXPECT_EQ(f->atlas().size(), static_cast<size_t>(f->atlasWidth()) * f->atlasHeight());
  EXPECT_TRUE(f->atlasReady());
  EXPECT_EQ(f->atlasSource(), Font::AtlasSource::Built);
}

// The slots are sized from the outlines' boxes before any field exists: a field of another
// size, or one put elsewhere, shows as ink outside its rectangle or none inside it.
TEST_F(FontAtlas, EachFieldLiesInTheRectangleItsTextureCoordinatesName) {
  auto f = load("");
  ASSERT_TRUE(f);
  const auto& atlas = f->atlas();
  const int w = f->atlasWidth(), h = f->atlasHeight();
  std::vector<bool> covered(atlas.size(), false);
  int checked = 0;
  std::vector<char32_t> characters{U'\u2026'};
  for (char32_t c = 0x21; c <= 0xff; ++c) {
    if (c < 0x7f || c > 0xa0) characters.push_back(c);
  }
  for (char32_t c : characters) {
    if (!f->hasGlyph(c)) continue;
    const Glyph& g = f->glyph(c);
    if (g.box.width == 0) continue;
    const int x0 = static_cast<int>(std::lround(g.uv.x * w));
    const int x1 = static_cast<int>(std::lround((g.uv.x + g.uv.width) * w));
    const int y0 = static_cast<int>(std::lround((g.uv.y + g.uv.height) * h));  // top row
    const int y1 = static_cast<int>(std::lround(g.uv.y * h));
    ASSERT_EQ(x1 - x0, static_cast<int>(g.box.width)) << static_cast<int>(c);
    ASSERT_EQ(y1 - y0, static_cast<int>(g.box.height)) << static_cast<int>(c);
    int inside = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        EXPECT_FALSE(covered[i]) << "two glyphs share pixel " << x << "," << y;
        covered[i] = true;
        inside += atlas[i] >= 128;
      }
    }
    EXPECT_GT(inside, 0) << "no ink for character " << static_cast<int>(c);
    ++checked;
  }
  EXPECT_GT(checked, 180);
  // Between the fields there is only empty atlas: nothing spilled over a slot's edge.
  for (size_t i = 0; i < atlas.size(); ++i) {
    if (!covered[i] && atlas[i] != 0) {
      ADD_FAILURE() << "pixel " << i % w << "," << i / w << " lies outside every glyph";
      break;
    }
  }
}

// On demand (the browser), each field is made once a text asks for its glyph, into the
// same place with the same values as the whole atlas, and each growth is a new version.
TEST_F(FontAtlas, OnDemandOnlyTheGlyphsAskedForAreMadeEachAsInTheWholeAtlas) {
  const std::vector<uint8_t> whole = load("")->atlas();
  Font::setAtlasOnDemand(true);
  auto f = load("");
  Font::setAtlasOnDemand(false);
  ASSERT_TRUE(f);
  // The pixels of a glyph's rectangle in an atlas.
  auto field = [&](const std::vector<uint8_t>& atlas, const Glyph& g) {
    const int w = f->atlasWidth(), h = f->atlasHeight();
    const int x0 = static_cast<int>(std::lround(g.uv.x * w));
    const int y0 = static_cast<int>(std::lround((g.uv.y + g.uv.height) * h));
    std::vector<uint8_t> out;
    for (int y = y0; y < y0 + static_cast<int>(g.box.height); ++y) {
      for (int x = x0; x < x0 + static_cast<int>(g.box.width); ++x) {
        out.push_back(atlas[static_cast<size_t>(y) * w + x]);
      }
    }
    return out;
  };

  const Glyph a = f->glyph(U'A');
  f->glyph(U' ');  // a blank has no field to make
  f->glyph(U'A');  // asked for twice, made once
  EXPECT_EQ(f->glyphFieldsMade(), 0u) << "nothing is made before the atlas is read";
  const std::vector<uint8_t> first = f->atlas();
  const uint64_t v1 = f->atlasVersion();
  EXPECT_EQ(f->glyphFieldsMade(), 1u);
  EXPECT_EQ(field(first, a), field(whole, a));
  f->atlas();
  EXPECT_EQ(f->atlasVersion(), v1) << "nothing new asked for: the upload stands";

  const Glyph b = f->glyph(U'b');
  EXPECT_EQ(field(first, b), std::vector<uint8_t>(field(first, b).size(), 0)) << "not asked yet";
  const Glyph unknown = f->glyph(U'\u4e00');  // drawn as '?', whose field it takes
  const std::vector<uint8_t>& second = f->atlas();
  EXPECT_GT(f->atlasVersion(), v1);
  EXPECT_EQ(f->glyphFieldsMade(), 3u);
  EXPECT_EQ(field(second, b), field(whole, b));
  EXPECT_EQ(field(second, unknown), field(whole, f->glyph(U'?')));
  EXPECT_EQ(field(second, a), field(whole, a)) << "what was made stays";
}

TEST_F(FontAtlas, TheCacheFileGivesTheSameAtlasNextTime) {
  const std::string dir = (_dir / "cache").string();
  auto first = load(dir);
  ASSERT_TRUE(first);
  const std::vector<uint8_t> built = first->atlas();
  EXPECT_EQ(first->atlasSource(), Font::AtlasSource::Built);
  ASSERT_TRUE(fs::exists(cacheFile())) << "the cache folder is made when missing";
  EXPECT_EQ(fs::path(cacheFile()).parent_path(), fs::path(dir));

  auto second = load(dir);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->atlas(), built);
  EXPECT_EQ(second->atlasSource(), Font::AtlasSource::Cache);
}

// Each damage is found, the atlas is made again (the same as a fresh one) and the file is
// written anew, so that the start after it reads the cache again.
TEST_F(FontAtlas, ADamagedOrStaleCacheFileIsMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* logged;
  };
  auto editByte = [](std::streamoff at) {
    return [at](const std::string& file) {
      std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
      io.seekg(at);
      char c = 0;
      io.read(&c, 1);
      io.seekp(at);
      c = static_cast<char>(c ^ 0x5a);
      io.write(&c, 1);
    };
  };
  const Case cases[] = {
      {"cut short", [](const std::string& file) { fs::resize_file(file, fs::file_size(file) / 2); },
       "damaged"},
      {"a byte of the atlas changed", editByte(32 + 5000), "checksum"},
      {"not an atlas file", editByte(0), "damaged"},
      {"made from another font or build", editByte(8), "out of date"},
      {"empty", [](const std::string& file) { std::ofstream(file, std::ios::trunc); }, "damaged"},
      {"longer than its atlas",
       [](const std::string& file) {
         std::ofstream(file, std::ios::binary | std::ios::app) << "extra";
       },
       "damaged"},
  };
  const std::string dir = (_dir / "cache").string();
  const std::vector<uint8_t> reference = load("")->atlas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    load(dir)->atlas();
    c.damage(cacheFile());

    test::LogCapture log;
    auto f = load(dir);
    EXPECT_EQ(f->atlas(), reference);
    EXPECT_EQ(f->atlasSource(), Font::AtlasSource::Built);
    EXPECT_TRUE(log.contains(c.logged)) << "the log does not say why the cache was not used";
    EXPECT_TRUE(log.contains(cacheFile())) << "the log does not name the file";

    auto after = load(dir);
    EXPECT_EQ(after->atlas(), reference);
    EXPECT_EQ(after->atlasSource(), Font::AtlasSource::Cache) << "the file was not written anew";
  }
}

TEST_F(FontAtlas, ACacheThatCannotBeWrittenLeavesTextsDrawn) {
  // A file where the cache folder should be: nothing can be written under it.
  const fs::path blocked = _dir / "blocked";
  std::ofstream(blocked) << "x";
  test::LogCapture log;
  auto f = load(blocked.string());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->atlas(), load("")->atlas());
  EXPECT_TRUE(log.contains("cannot write the glyph atlas cache")) << "said once, as a warning";
  EXPECT_TRUE(fs::is_regular_file(blocked));
}

TEST(FontAtlasCachePath, StaysInItsFolderWhateverTheFontIsCalled) {
  const std::string dir = "/data/cache";
  const std::string names[] = {"/fonts/DejaVuSans.ttf",
                               "/fonts/../../etc/passwd",
                               "/fonts/we ird;name$(x).ttf",
                               "/fonts/..",
                               "relative.otf",
                               ""};
  for (const std::string& n : names) {
    fs::path p = Font::atlasCachePath(dir, n);
    EXPECT_EQ(p.parent_path(), fs::path(dir)) << n;
    for (char c : p.filename().string()) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
          << n << " gave " << p;
    }
  }
  EXPECT_NE(Font::atlasCachePath(dir, "/a/DejaVuSans.ttf"),
            Font::atlasCachePath(dir, "/b/DejaVuSans.ttf"))
      << "two fonts of one name in two folders would take turns overwriting one file";
}

}  // namespace
