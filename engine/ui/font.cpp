// SPDX-License-Identifier: MIT
// Font loading and the distance-field atlas.
#include "engine/ui/font.hpp"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/log.hpp"

namespace engine {

struct Font::Info {
  stbtt_fontinfo info;
};

Font::~Font() = default;

namespace {

// The value stb_truetype writes on the edge, and how many values a pixel of distance is.
constexpr unsigned char kOnEdge = 128;
constexpr float kPerPixel = 127.0f / Font::kSpread;

std::vector<char32_t> wantedCharacters() {
  std::vector<char32_t> out;
  for (char32_t c = 0x20; c < 0x7f; ++c) out.push_back(c);
  for (char32_t c = 0xa0; c <= 0xff; ++c) out.push_back(c);
  out.push_back(0x2026);  // an ellipsis is worth having for truncated labels
  return out;
}

}  // namespace

std::shared_ptr<Font> Font::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open the font file", path);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->_path = path;
  f->_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f->_info = std::make_unique<Info>();
  stbtt_fontinfo& info = f->_info->info;
  const unsigned char* data = f->_data.data();
  int offset = f->_data.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&info, data, offset)) {
    error = fmt::format("{}: not a TrueType font", path);
    return nullptr;
  }
  f->_scale = stbtt_ScaleForMappingEmToPixels(&info, kBaseSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  f->_ascent = ascent * f->_scale;
  f->_descent = descent * f->_scale;
  f->_lineGap = gap * f->_scale;

  struct Bitmap {
    char32_t c;
    int glyph;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* pixels = nullptr;
    int x = 0, y = 0;
  };
  std::vector<Bitmap> bitmaps;
  for (char32_t c : wantedCharacters()) {
    int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    if (g == 0 && c != U' ') continue;
    Bitmap b{c, g};
    b.pixels = stbtt_GetGlyphSDF(&info, f->_scale, g, static_cast<int>(kSpread), kOnEdge, kPerPixel,
                                 &b.w, &b.h, &b.xoff, &b.yoff);
    bitmaps.push_back(b);
  }
  if (bitmaps.empty()) {
    error = fmt::format("{}: the font has none of the Latin-1 characters", path);
    return nullptr;
  }
  // Shelves, tallest first; one pixel between glyphs keeps filtering from bleeding.
  std::vector<Bitmap*> order;
  for (Bitmap& b : bitmaps) order.push_back(&b);
  std::sort(order.begin(), order.end(),
            [](const Bitmap* a, const Bitmap* b) { return a->h > b->h; });
  const int width = 1024;
  int x = 1, y = 1, shelf = 0;
  for (Bitmap* b : order) {
    if (!b->pixels) continue;
    if (x + b->w + 1 > width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    b->x = x;
    b->y = y;
    x += b->w + 1;
    shelf = std::max(shelf, b->h);
  }
  int needed = y + shelf + 1;
  int height = 64;
  while (height < needed) height *= 2;
  if (height > 4096) {
    for (Bitmap& b : bitmaps) stbtt_FreeSDF(b.pixels, nullptr);
    error = fmt::format("{}: the glyphs do not fit a {} × 4096 atlas", path, width);
    return nullptr;
  }
  f->_atlasWidth = width;
  f->_atlasHeight = height;
  f->_atlas.assign(static_cast<size_t>(width) * height, 0);
  for (Bitmap& b : bitmaps) {
    Glyph gl;
    gl.codepoint = b.c;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, b.glyph, &advance, &bearing);
    gl.advance = advance * f->_scale;
    if (b.pixels) {
      for (int row = 0; row < b.h; ++row) {
        std::copy_n(b.pixels + static_cast<size_t>(row) * b.w, b.w,
                    f->_atlas.data() + static_cast<size_t>(b.y + row) * width + b.x);
      }
      stbtt_FreeSDF(b.pixels, nullptr);
      // stb's offsets run down from the baseline; ours run up.
      gl.box = {static_cast<float>(b.xoff), static_cast<float>(-(b.yoff + b.h)),
                static_cast<float>(b.w), static_cast<float>(b.h)};
      float u0 = static_cast<float>(b.x) / width, u1 = static_cast<float>(b.x + b.w) / width;
      float vTop = static_cast<float>(b.y) / height,
            vBottom = static_cast<float>(b.y + b.h) / height;
      gl.uv = {u0, vBottom, u1 - u0, vTop - vBottom};
    }
    f->_glyphs[b.c] = gl;
  }
  auto q = f->_glyphs.find(U'?');
  if (q != f->_glyphs.end()) f->_fallback = q->second;
  return f;
}

const Glyph& Font::glyph(char32_t c) const {
  auto it = _glyphs.find(c);
  return it != _glyphs.end() ? it->second : _fallback;
}

float Font::kerning(char32_t left, char32_t right) const {
  return stbtt_GetCodepointKernAdvance(&_info->info, static_cast<int>(left),
                                       static_cast<int>(right)) *
         _scale;
}

std::string Font::systemFontDirectory() {
  const char* dir = std::getenv("HR_FONT_DIR");
  return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

std::shared_ptr<Font> Font::defaultFont(FontStyle style) {
  struct Slot {
    std::once_flag once;
    std::shared_ptr<Font> font;
  };
  static Slot slots[2];
  Slot& s = slots[style == FontStyle::Bold ? 1 : 0];
  std::call_once(s.once, [&] {
    std::string path = systemFontDirectory() +
                       (style == FontStyle::Bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    std::string error;
    s.font = load(path, error);
    if (!s.font)
      Log::error("ui: no default font, texts will not be drawn: {} (install fonts-dejavu-core)",
                 error);
  });
  return s.font;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (p[i + k] & 0x3f);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace engine
