// SPDX-License-Identifier: MIT
// Line breaking and alignment.
#include "engine/ui/text_layout.hpp"

#include <algorithm>

namespace engine {

namespace {

// Splits text into lines, then stacks them from the top of the block downwards and places a box
// for each visible glyph. Font measures are scaled by k, the font size over Font::kBaseSize.
// Breaking, measuring and placing all take their steps from advanceOf, so a change to spacing
// there keeps line widths and glyph positions in agreement. No state is kept between calls.
struct Line {
  size_t begin, end;  // characters [begin, end), trailing blanks excluded
  float width;
};

float advanceOf(const Font& f, const std::u32string& t, size_t i, float k) {
  float a = f.glyph(t[i]).advance;
  if (i + 1 < t.size() && t[i + 1] != U'\n') a += f.kerning(t[i], t[i + 1]);
  return a * k;
}

float widthOf(const Font& f, const std::u32string& t, size_t begin, size_t end, float k) {
  float w = 0;
  for (size_t i = begin; i < end; ++i) {
    // Kerning with the character after the line's end does not count.
    w += i + 1 < end ? advanceOf(f, t, i, k) : f.glyph(t[i]).advance * k;
  }
  return w;
}

// Returns at least one line, even for empty text; layoutText relies on this when it subtracts one
// from the count.
std::vector<Line> breakLines(const Font& f, const std::u32string& t, float k, bool wrap,
                             float maxWidth) {
  std::vector<Line> lines;
  size_t start = 0;
  // The test includes t.size() so that a final newline opens an empty last line: "a\n" gives two
  // lines.
  while (start <= t.size()) {
    size_t hardEnd = t.find(U'\n', start);
    if (hardEnd == std::u32string::npos) hardEnd = t.size();
    // One paragraph; break it where it overflows.
    size_t lineStart = start;
    while (true) {
      size_t end = hardEnd;
      if (wrap && widthOf(f, t, lineStart, hardEnd, k) > maxWidth) {
        // The last space that keeps the line within the width; else as many characters
        // as fit (at least one, so that the loop always advances).
        size_t lastSpace = std::u32string::npos;
        float w = 0;
        size_t i = lineStart;
        for (; i < hardEnd; ++i) {
          float a = f.glyph(t[i]).advance * k;
          if (t[i] == U' ') lastSpace = i;
          // Blanks may hang past the edge, as they are trimmed later. With glyphs 10 wide, no
          // kerning and a limit of 45, "ab cd ef" stops at d (40 + 10), goes back to the space at
          // 2 and yields "ab", then "cd" and "ef".
          if (w + a > maxWidth && t[i] != U' ') break;
          w += i + 1 < hardEnd ? advanceOf(f, t, i, k) : a;
        }
        // A space in first position is no break point, since nothing would stand before it.
        if (lastSpace != std::u32string::npos && lastSpace > lineStart) {
          end = lastSpace;
        } else {
          end = std::max(i, lineStart + 1);
        }
      }
      size_t visibleEnd = end;
      while (visibleEnd > lineStart && t[visibleEnd - 1] == U' ') --visibleEnd;
      lines.push_back({lineStart, visibleEnd, widthOf(f, t, lineStart, visibleEnd, k)});
      if (end >= hardEnd) break;
      lineStart = end;
      while (lineStart < hardEnd && t[lineStart] == U' ') ++lineStart;
      // Only blanks were left, so they make no line of their own.
      if (lineStart >= hardEnd) break;
    }
    start = hardEnd + 1;
  }
  return lines;
}

}  // namespace

float preferredTextWidth(const Font& font, const std::u32string& text, float fontSize) {
  float k = fontSize / Font::kBaseSize;
  float best = 0;
  for (const Line& l : breakLines(font, text, k, false, 0)) best = std::max(best, l.width);
  return best;
}

TextLayout layoutText(const Font& font, const std::u32string& text, const TextLayoutSettings& s,
                      Vector2 rectSize) {
  TextLayout out;
  const float k = s.fontSize / Font::kBaseSize;
  const float lineHeight = font.lineHeight() * k * s.lineSpacing;
  out.lineHeight = lineHeight;
  std::vector<Line> lines = breakLines(font, text, k, s.wrap, rectSize.x);
  const float ascent = font.ascent() * k, descent = font.descent() * k;
  const float block = ascent - descent + lineHeight * static_cast<float>(lines.size() - 1);

  // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, hence column 2,
  // row 1. Reordering the enumerators would break this.
  int column = static_cast<int>(s.alignment) % 3;  // left, centre, right
  int row = static_cast<int>(s.alignment) / 3;     // upper, middle, lower
  // Y grows upwards. In a rectangle 200 high, a block of 140 has its top at 200, 170 or 140 for
  // upper, middle and lower.
  float top = row == 0 ? rectSize.y : row == 1 ? (rectSize.y + block) * 0.5f : block;

  float minX = 1e30f, maxX = -1e30f;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float baseline = top - ascent - lineHeight * static_cast<float>(li);
    // The small tolerance keeps rounding from dropping a last line that just fits. Even the first
    // line can be dropped.
    if (!s.verticalOverflow && baseline + descent < -0.01f) break;
    out.lineWidths.push_back(l.width);
    float x = column == 0 ? 0 : column == 1 ? (rectSize.x - l.width) * 0.5f : rectSize.x - l.width;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + l.width);
    for (size_t i = l.begin; i < l.end; ++i) {
      const Glyph& g = font.glyph(text[i]);
      // Blanks and empty glyphs get no box but still advance x below.
      if (g.box.width > 0 && text[i] != U' ') {
        out.glyphs.push_back(
            {&g,
             {x + g.box.x * k, baseline + g.box.y * k, g.box.width * k, g.box.height * k},
             static_cast<int>(li)});
      }
      x += i + 1 < l.end ? advanceOf(font, text, i, k) : g.advance * k;
    }
  }
  // With no line shown, minX and maxX still hold their starting extremes, so the bounds stay at
  // their default.
  if (!out.lineWidths.empty()) {
    float bottom = top - block;
    out.bounds = {minX, bottom, maxX - minX, top - bottom};
    // Lines were left out: the bounds shrink to those shown, measured down from the same top.
    if (out.lineWidths.size() < lines.size()) {
      float shown = ascent - descent + lineHeight * static_cast<float>(out.lineWidths.size() - 1);
      out.bounds = {minX, top - shown, maxX - minX, shown};
    }
  }
  return out;
}

}  // namespace engine
