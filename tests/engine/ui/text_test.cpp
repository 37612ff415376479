// SPDX-License-Identifier: MIT
// Fonts and text layout: string widths, alignment, wrapping, overflow, UTF-8 and missing
// fonts.
#include "engine/ui/text.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

// Checks font loading, UTF-8 decoding, text measuring and layout, and the label component that
// draws the result. Tests that need glyphs take the default bold font from one helper and stop at
// once when it is missing, while the decoding and load-refusal tests run without it. Widths
// measured with preferredTextWidth are the yardstick for the layout tests, so no glyph metric is
// written down as a number. The last test reaches the same layout through a canvas and counts the
// quads that come out.
std::shared_ptr<Font> font() {
  auto f = Font::defaultFont(FontStyle::Bold);
  return f;
}

// This has to be a macro: GTEST_FAIL returns from the function it stands in, so inside a helper
// function the test itself would carry on and dereference a null font.
#define NEED_FONT() \
  if (!font()) GTEST_FAIL() << "DejaVu Sans Bold is missing: install fonts-dejavu-core"

TEST(Font, HoldsAsciiAndLatin1) {
  NEED_FONT();
  const Font& f = *font();
  for (char32_t c : {U'A', U'z', U'0', U'+', U'é', U'ß', U'Ü', U'ÿ', U'¿'}) {
    // The cast makes a failure print the code point as a number.
    EXPECT_TRUE(f.hasGlyph(c)) << static_cast<int>(c);
    EXPECT_GT(f.glyph(c).advance, 0) << static_cast<int>(c);
  }
  // A space has nothing to draw but must still move the pen, or words would run together.
  EXPECT_GT(f.glyph(U' ').advance, 0);
  // Anything else is drawn as a question mark.
  EXPECT_EQ(f.glyph(U'\u4e2d').codepoint, U'?');
  EXPECT_GT(f.ascent(), 0);
  // Descent is signed, negative below the baseline, so a height is ascent minus descent and not
  // their sum.
  EXPECT_LT(f.descent(), 0);
}

TEST(Font, MissingOrMalformedFilesAreRefusedWithTheirName) {
  std::string error;
  EXPECT_EQ(Font::load("/nonexistent/NoSuchFont.ttf", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/NoSuchFont.ttf"), std::string::npos) << error;
  // The process id keeps test processes running side by side from sharing one file.
  auto path = std::filesystem::temp_directory_path() /
              ("hr_ui_not_a_font_" + std::to_string(::getpid()) + ".ttf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load below reads it.
  std::ofstream(path) << "this is not a font at all";
  error.clear();
  EXPECT_EQ(Font::load(path.string(), error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
  std::filesystem::remove(path);
}

TEST(Utf8, DecodesLatin1AndReplacesMalformedBytes) {
  EXPECT_EQ(decodeUtf8("Ab"), U"Ab");
  // The two bytes carry 00011 and 101001, which join to 0xE9, the é.
  EXPECT_EQ(decodeUtf8("caf\xc3\xa9"), U"café");
  EXPECT_EQ(decodeUtf8("\xe2\x80\xa6"), U"\u2026");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape.
  EXPECT_EQ(decodeUtf8("a\xff"
                       "b"),
            U"a\ufffdb");
  EXPECT_EQ(decodeUtf8("\xc3"), U"\ufffd") << "cut short";
  // Decoded naively these bytes would give 0x2F, a slash. Each byte is replaced on its own, hence
  // two replacement characters.
  EXPECT_EQ(decodeUtf8("\xc0\xaf"), U"\ufffd\ufffd") << "overlong";
}

TEST(TextLayout, WidthGrowsWithTheStringAndTheSize) {
  NEED_FONT();
  const Font& f = *font();
  float previous = 0;
  for (const char32_t* s : {U"1", U"12", U"123", U"1234", U"12345 678"}) {
    float w = preferredTextWidth(f, s, 40);
    EXPECT_GT(w, previous) << "for " << std::u32string(s).size() << " characters";
    previous = w;
  }
  // Width scales linearly with the font size, so glyph advances must not be rounded to whole units
  // at each size.
  EXPECT_NEAR(preferredTextWidth(f, U"SUPER COOL", 80),
              2 * preferredTextWidth(f, U"SUPER COOL", 40), 0.01f);
  EXPECT_EQ(preferredTextWidth(f, U"", 40), 0);
}

TEST(TextLayout, AlignmentOffsetsInTheRectangle) {
  NEED_FONT();
  const Font& f = *font();
  const Vector2 box{600, 300};
  const float width = preferredTextWidth(f, U"NICE WORK", 50);
  struct Case {
    TextAnchor anchor;
    float left;  // where the line starts
    int row;     // 0 top, 1 middle, 2 bottom
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},
      {TextAnchor::UpperCenter, (600 - width) / 2, 0},
      {TextAnchor::UpperRight, 600 - width, 0},
      {TextAnchor::MiddleLeft, 0, 1},
      {TextAnchor::MiddleCenter, (600 - width) / 2, 1},
      {TextAnchor::MiddleRight, 600 - width, 1},
      {TextAnchor::LowerLeft, 0, 2},
      {TextAnchor::LowerCenter, (600 - width) / 2, 2},
      {TextAnchor::LowerRight, 600 - width, 2},
  };
  for (const Case& c : cases) {
    TextLayoutSettings s;
    s.fontSize = 50;
    s.alignment = c.anchor;
    TextLayout l = layoutText(f, U"NICE WORK", s, box);
    ASSERT_EQ(l.lineWidths.size(), 1u);
    EXPECT_NEAR(l.bounds.x, c.left, 0.01f) << int(c.anchor);
    EXPECT_NEAR(l.bounds.width, width, 0.01f);
    // The rectangle's y runs upward from its bottom, so yMax is the line's top edge: 300 for the
    // upper row, half a line above the centre at 150 for the middle row, and one line height for
    // the lower row.
    float expectTop = c.row == 0 ? 300 : c.row == 1 ? 150 + l.bounds.height / 2 : l.bounds.height;
    EXPECT_NEAR(l.bounds.yMax(), expectTop, 0.01f) << int(c.anchor);
    // The glyphs are inside their line's box, give or take the distance field's margin.
    for (const PlacedGlyph& g : l.glyphs) {
      // kSpread is measured at kBaseSize, so it is scaled by 50 / kBaseSize to the size laid out
      // here. The 4 is extra slack.
      EXPECT_GE(g.box.x, l.bounds.x - Font::kSpread * 50 / Font::kBaseSize - 4);
      EXPECT_LE(g.box.xMax(), l.bounds.xMax() + Font::kSpread * 50 / Font::kBaseSize + 4);
    }
  }
}

TEST(TextLayout, WrapsAtSpacesBreaksLongWordsAndHonoursNewlines) {
  NEED_FONT();
  const Font& f = *font();
  TextLayoutSettings s;
  s.fontSize = 40;
  s.alignment = TextAnchor::UpperLeft;
  const float word = preferredTextWidth(f, U"hoops", 40);
  const float narrow = word * 2.5f;  // two words and a space fit, three do not
  TextLayout l = layoutText(f, U"hoops hoops hoops hoops hoops", s, {narrow, 1000});
  // Two words to a line puts five words on lines of 2, 2 and 1.
  EXPECT_EQ(l.lineWidths.size(), 3u);
  for (float w : l.lineWidths) EXPECT_LE(w, narrow + 0.01f);
  EXPECT_GT(l.glyphs.back().line, l.glyphs.front().line);
  // A single word wider than the line is split, every piece within the width.
  l = layoutText(f, U"Tapto_OpenGIFT_now", s, {word, 1000});
  // Only a lower bound, because where the 18 characters are split depends on their widths.
  EXPECT_GE(l.lineWidths.size(), 3u);
  for (float w : l.lineWidths) EXPECT_LE(w, word + 0.01f);
  // Without wrapping the line runs past the rectangle.
  s.wrap = false;
  l = layoutText(f, U"hoops hoops hoops hoops hoops", s, {narrow, 1000});
  EXPECT_EQ(l.lineWidths.size(), 1u);
  EXPECT_GT(l.lineWidths[0], narrow);
  // Newlines always break, an empty line included.
  l = layoutText(f, U"3 more\n\nhoops!", s, {1000, 1000});
  EXPECT_EQ(l.lineWidths.size(), 3u);
  EXPECT_EQ(l.lineWidths[1], 0);
  // Lines below a short rectangle are dropped unless overflow is allowed.
  s.wrap = true;
  s.verticalOverflow = false;
  // At size 40 a height of 60 has room for one line, so two of the three wrapped lines go.
  l = layoutText(f, U"hoops hoops hoops hoops hoops", s, {narrow, 60});
  EXPECT_EQ(l.lineWidths.size(), 1u);
}

TEST(Text, ComponentLaysOutInItsRectAndDrawsOutlinesAndShadows) {
  NEED_FONT();
  test::TestWorld world;
  Canvas& canvas = test::makeCanvas();
  Text& t = test::makeElement("Label", canvas.transform(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                              {0, 0}, {800, 200})
                .gameObject()
                .addComponent<Text>();
  EXPECT_FALSE(t.raycastTarget()) << "labels let taps through by default";
  t.setText("+1");
  t.setFontSize(60);
  std::vector<detail::UiQuad> quads;
  // One quad for each glyph, so the two characters of the first text give two.
  t.populate(quads, t.rectTransform()->rect());
  EXPECT_EQ(quads.size(), 2u);
  float narrow = t.preferredWidth();
  t.setText("+100");
  EXPECT_GT(t.preferredWidth(), narrow) << "the cached layout follows the text";
  t.setOutline(true);
  t.setOutlineWidth(4);
  t.setShadow(true);
  quads.clear();
  t.populate(quads, t.rectTransform()->rect());
  // Four characters drawn twice make eight. The outline adds no quads, as it travels as a width
  // inside each one. This is an ASSERT because quads 0 and 4 are read next.
  ASSERT_EQ(quads.size(), 8u) << "shadow glyphs first, then the label";
  EXPECT_EQ(quads[0].color, t.shadowColor());
  // Quad 4 is the label's first glyph. Its outline is expressed at kBaseSize, so 4 units at font
  // size 60 become 4 * kBaseSize / 60.
  EXPECT_NEAR(quads[4].outlineWidth, 4 * Font::kBaseSize / 60, 1e-3f);
  // Resizing the rectangle lays out again.
  t.setWrap(true);
  // The text has no space to wrap at, so a rectangle of 0.6 times its width splits the word itself
  // in two.
  t.rectTransform()->setSizeDelta({t.preferredWidth() * 0.6f, 200});
  EXPECT_EQ(t.layout().lineWidths.size(), 2u);
}

}  // namespace
