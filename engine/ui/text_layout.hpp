// SPDX-License-Identifier: MIT
// Places the glyphs of a string in a rectangle: lines broken at spaces (or inside a word
// longer than the line), aligned left, centre or right and top, middle or bottom.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/font.hpp"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextLayoutSettings {
  float fontSize = 40;  // canvas units per em
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Break lines to the rectangle's width; otherwise lines run past its sides.
  bool wrap = true;
  // Lines below the rectangle are drawn all the same; otherwise they are left out.
  bool verticalOverflow = true;
  float lineSpacing = 1.0f;
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  Rect box;  // in the rectangle's units, relative to its lower-left corner
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // visible glyphs only (no blanks)
  std::vector<float> lineWidths;    // every line, in canvas units
  float lineHeight = 0;
  // The bounds of the text's lines (advance boxes from ascent to descent).
  Rect bounds;
};

TextLayout layoutText(const Font& font, const std::u32string& text, const TextLayoutSettings& s,
                      Vector2 rectSize);
// Width of the text on one line (no wrapping), in canvas units.
float preferredTextWidth(const Font& font, const std::u32string& text, float fontSize);

}  // namespace engine
