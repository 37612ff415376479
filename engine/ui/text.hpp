// SPDX-License-Identifier: MIT
// A label: a UTF-8 string drawn from a font's glyph atlas in the element's rectangle, with
// alignment, wrapping, and an optional outline and drop shadow. Formatting ("+{0}") is the
// caller's.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/font.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

class Text final : public Graphic {
 public:
  // Labels let taps through unless asked to catch them: a caption over the play area
  // must not keep the run from starting.
  Text() : Graphic(false) {}
  std::string typeName() const override { return "Text"; }

  const std::string& text() const { return _text; }
  void setText(std::string t);
  // Null: the default bold font.
  const std::shared_ptr<Font>& fontAsset() const { return _font; }
  void setFont(std::shared_ptr<Font> f);
  float fontSize() const { return _settings.fontSize; }
  void setFontSize(float s);
  TextAnchor alignment() const { return _settings.alignment; }
  void setAlignment(TextAnchor a);
  bool wrap() const { return _settings.wrap; }
  void setWrap(bool w);
  bool verticalOverflow() const { return _settings.verticalOverflow; }
  void setVerticalOverflow(bool v);
  float lineSpacing() const { return _settings.lineSpacing; }
  void setLineSpacing(float s);

  bool outline() const { return _outline; }
  void setOutline(bool on) { _outline = on; }
  const Color& outlineColor() const { return _outlineColor; }
  void setOutlineColor(const Color& c) { _outlineColor = c; }
  // Canvas units; at most Font::kSpread atlas pixels (a sixth of the font size).
  float outlineWidth() const { return _outlineWidth; }
  void setOutlineWidth(float w) { _outlineWidth = w; }
  bool shadow() const { return _shadow; }
  void setShadow(bool on) { _shadow = on; }
  const Color& shadowColor() const { return _shadowColor; }
  void setShadowColor(const Color& c) { _shadowColor = c; }
  Vector2 shadowOffset() const { return _shadowOffset; }
  void setShadowOffset(Vector2 o) { _shadowOffset = o; }

  // The layout in the current rectangle (cached until the text, settings or size change).
  const TextLayout& layout() const;
  // The width and height the text needs on one line / in the current width.
  float preferredWidth() const;
  float preferredHeight() const;

  void populate(std::vector<detail::UiQuad>& out, const Rect& rect) const override;
  const Font* font() const override;

 private:
  const Font* resolvedFont() const;
  void invalidate() { _dirty = true; }

  std::string _text;
  std::u32string _decoded;
  std::shared_ptr<Font> _font;
  TextLayoutSettings _settings;
  bool _outline = false;
  Color _outlineColor{0, 0, 0, 1};
  float _outlineWidth = 3;
  bool _shadow = false;
  Color _shadowColor{0, 0, 0, 0.5f};
  Vector2 _shadowOffset{3, -3};

  mutable bool _dirty = true;
  mutable Vector2 _layoutSize{-1, -1};
  mutable const Font* _layoutFont = nullptr;
  mutable TextLayout _layout;
};

}  // namespace engine
