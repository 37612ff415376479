// SPDX-License-Identifier: MIT
// Text layout caching and glyph quads.
#include "engine/ui/text.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace engine {

// Keeps a label's string and settings, and turns them into glyph quads on demand. Setters that
// affect placement only mark the cached layout stale; layout() rebuilds it at the next request, so
// several changes in a row cost one rebuild. populate() reads that layout and adds colours,
// outline and shadow, which it takes fresh on each call and which therefore need no invalidation.
void Text::setText(std::string t) {
  if (t == _text) return;
  _text = std::move(t);
  // Decodes from the member, because t has been moved from by now.
  _decoded = decodeUtf8(_text);
  invalidate();
}

void Text::setFont(std::shared_ptr<Font> f) {
  _font = std::move(f);
  invalidate();
}
void Text::setFontSize(float s) {
  _settings.fontSize = std::max(s, 0.0f);
  invalidate();
}
void Text::setAlignment(TextAnchor a) {
  _settings.alignment = a;
  invalidate();
}
void Text::setWrap(bool w) {
  _settings.wrap = w;
  invalidate();
}
void Text::setVerticalOverflow(bool v) {
  _settings.verticalOverflow = v;
  invalidate();
}
void Text::setLineSpacing(float s) {
  _settings.lineSpacing = s;
  invalidate();
}

const Font* Text::resolvedFont() const {
  if (_font) return _font.get();
  // Made on first use and held for the rest of the program, so the raw pointer returned stays
  // valid.
  static std::shared_ptr<Font> fallback = Font::defaultFont(FontStyle::Bold);
  return fallback.get();
}

const Font* Text::font() const { return resolvedFont(); }

const TextLayout& Text::layout() const {
  RectTransform* r = rectTransform();
  Vector2 size = r ? r->rect().size() : Vector2(0);
  const Font* f = resolvedFont();
  // Size and font are compared because either can change without a setter of this class being
  // called.
  if (_dirty || size != _layoutSize || f != _layoutFont) {
    _layout = f ? layoutText(*f, _decoded, _settings, size) : TextLayout{};
    _layoutSize = size;
    _layoutFont = f;
    _dirty = false;
  }
  return _layout;
}

float Text::preferredWidth() const {
  const Font* f = resolvedFont();
  return f ? preferredTextWidth(*f, _decoded, _settings.fontSize) : 0.0f;
}

float Text::preferredHeight() const { return layout().bounds.height; }

void Text::populate(std::vector<detail::UiQuad>& out, const Rect& rect) const {
  const Font* f = resolvedFont();
  if (!f || _decoded.empty()) return;
  const TextLayout& l = layout();
  const float k = _settings.fontSize / Font::kBaseSize;
  // Canvas units become atlas pixels: at k = 0.5 a width of 3 gives 6, before the clamp. A font
  // size of 0 skips the division.
  const float outlinePx =
      _outline && k > 0 ? std::clamp(_outlineWidth / k, 0.0f, Font::kSpread - 0.5f) : 0.0f;
  auto emit = [&](Vector2 offset, const Color& color, bool withOutline) {
    for (const PlacedGlyph& g : l.glyphs) {
      detail::UiQuad q;
      q.kind = detail::UiQuadKind::Glyph;
      q.shape = {rect.x + g.box.x + offset.x, rect.y + g.box.y + offset.y, g.box.width,
                 g.box.height};
      q.drawn = q.shape;
      q.uv = g.glyph->uv;
      q.color = color;
      if (withOutline && outlinePx > 0) {
        q.outlineColor = _outlineColor;
        q.outlineColor.a *= drawColor().a;
        q.outlineWidth = outlinePx;
      }
      out.push_back(q);
    }
  };
  if (_shadow) {
    Color c = _shadowColor;
    c.a *= drawColor().a;
    // The shadow takes the outline's width too, so that it sits under the whole label.
    emit(_shadowOffset, c, false);
    if (outlinePx > 0) {
      // The shadow's quads are the last ones appended; out may already hold others. With 4 earlier
      // quads and 5 glyphs, the loop covers 4 to 8.
      for (size_t i = out.size() - l.glyphs.size(); i < out.size(); ++i) {
        out[i].outlineColor = c;
        out[i].outlineWidth = outlinePx;
      }
    }
  }
  emit({0, 0}, drawColor(), true);
}

}  // namespace engine
