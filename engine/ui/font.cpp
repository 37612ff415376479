// SPDX-License-Identifier: MIT
// Font loading and the distance-field atlas.
#include "engine/ui/font.hpp"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

bool& atlasOnDemandFlag() {
  static bool onDemand = false;
  return onDemand;
}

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
  f->_cacheDir = atlasCacheDirectory();
  f->_onDemand = atlasOnDemandFlag();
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

  // Each glyph's distance field is its bitmap box grown by the spread on every side, the
  // size stb_truetype gives it: known from the outline's box alone, so the atlas is laid
  // out (and every text measured) without making a single field.
  struct Placed {
    char32_t c;
    Slot slot;
    int xoff = 0, yoff = 0;
  };
  std::vector<Placed> placed;
  for (char32_t c : wantedCharacters()) {
    int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    if (g == 0 && c != U' ') continue;
    Placed p{c, Slot{g}};
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, g, f->_scale, f->_scale, 0, 0, &x0, &y0, &x1, &y1);
    if (x0 != x1 && y0 != y1) {
      const int pad = static_cast<int>(kSpread);
      p.slot.w = x1 - x0 + 2 * pad;
      p.slot.h = y1 - y0 + 2 * pad;
      p.xoff = x0 - pad;
      p.yoff = y0 - pad;
    }
    placed.push_back(p);
  }
  if (placed.empty()) {
    error = fmt::format("{}: the font has none of the Latin-1 characters", path);
    return nullptr;
  }
  // Shelves, tallest first; one pixel between glyphs keeps filtering from bleeding.
  std::vector<Placed*> order;
  for (Placed& p : placed) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](const Placed* a, const Placed* b) { return a->slot.h > b->slot.h; });
  const int width = 1024;
  int x = 1, y = 1, shelf = 0;
  for (Placed* p : order) {
    if (p->slot.w == 0) continue;
    if (x + p->slot.w + 1 > width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    p->slot.x = x;
    p->slot.y = y;
    x += p->slot.w + 1;
    shelf = std::max(shelf, p->slot.h);
  }
  int needed = y + shelf + 1;
  int height = 64;
  while (height < needed) height *= 2;
  if (height > 4096) {
    error = fmt::format("{}: the glyphs do not fit a {} × 4096 atlas", path, width);
    return nullptr;
  }
  f->_atlasWidth = width;
  f->_atlasHeight = height;
  for (const Placed& p : placed) {
    const Slot& b = p.slot;
    Glyph gl;
    gl.codepoint = p.c;
    if (b.w > 0) gl.slot = static_cast<int>(f->_slots.size());
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, b.glyph, &advance, &bearing);
    gl.advance = advance * f->_scale;
    if (b.w > 0) {
      // stb's offsets run down from the baseline; ours run up.
      gl.box = {static_cast<float>(p.xoff), static_cast<float>(-(p.yoff + b.h)),
                static_cast<float>(b.w), static_cast<float>(b.h)};
      float u0 = static_cast<float>(b.x) / width, u1 = static_cast<float>(b.x + b.w) / width;
      float vTop = static_cast<float>(b.y) / height,
            vBottom = static_cast<float>(b.y + b.h) / height;
      gl.uv = {u0, vBottom, u1 - u0, vTop - vBottom};
      f->_slots.push_back(b);
    }
    f->_glyphs[p.c] = gl;
  }
  auto q = f->_glyphs.find(U'?');
  if (q != f->_glyphs.end()) f->_fallback = q->second;
  if (f->_onDemand) f->_slotState.assign(f->_slots.size(), 0);
  return f;
}

// [SECTION] The atlas and its cache file

namespace {

// A cache file: this header, then the atlas's bytes row by row.
struct CacheHeader {
  char magic[8];
  uint64_t key;  // what the atlas was made from (Font::atlasKey)
  uint32_t width, height;
  uint64_t checksum;  // of the bytes after the header
};
constexpr char kCacheMagic[8] = {'H', 'R', 'S', 'D', 'F', 'A', 'T', '1'};
// Raised whenever the way a field is made changes, so that old files read as stale.
constexpr uint64_t kAtlasFormat = 1;

uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

template <class T>
uint64_t mix(uint64_t h, const T& value) {
  return fnv1a(&value, sizeof value, h);
}

std::string& cacheDirectory() {
  static std::string dir;
  return dir;
}

}  // namespace

void Font::setAtlasCacheDirectory(std::string dir) { cacheDirectory() = std::move(dir); }
void Font::setAtlasOnDemand(bool onDemand) { atlasOnDemandFlag() = onDemand; }
const std::string& Font::atlasCacheDirectory() { return cacheDirectory(); }

std::string Font::atlasCachePath(const std::string& dir, const std::string& fontPath) {
  // The font's own name, kept to characters that are safe in any file name, and a hash of
  // its whole path so that two fonts of one name in different folders do not share a file.
  std::string stem = std::filesystem::path(fontPath).stem().string();
  std::string safe;
  for (char c : stem) {
    bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    safe += keep ? c : '_';
  }
  if (safe.size() > 64) safe.resize(64);
  uint32_t where = static_cast<uint32_t>(fnv1a(fontPath.data(), fontPath.size()));
  return (std::filesystem::path(dir) / fmt::format("{}-{:08x}.sdf", safe, where)).string();
}

uint64_t Font::atlasKey() const {
  uint64_t h = fnv1a(_data.data(), _data.size());
  h = mix(h, kAtlasFormat);
  h = mix(h, kBaseSize);
  h = mix(h, kSpread);
  h = mix(h, _atlasWidth);
  h = mix(h, _atlasHeight);
  for (const Slot& s : _slots) h = fnv1a(&s, sizeof s, h);
  return h;
}

const std::vector<uint8_t>& Font::atlas() const {
  if (_onDemand) {
    if (!_atlasReady) {
      _atlas.assign(static_cast<size_t>(_atlasWidth) * _atlasHeight, 0);
      _atlasSource = AtlasSource::Built;
      _atlasReady = true;
      ++_atlasVersion;
    }
    buildWanted();
    return _atlas;
  }
  if (!_atlasReady) {
    std::string file = _cacheDir.empty() ? std::string() : atlasCachePath(_cacheDir, _path);
    if (file.empty() || !readAtlasCache(file)) {
      buildAtlas();
      if (!file.empty()) writeAtlasCache(file);
    }
    _atlasReady = true;
  }
  return _atlas;
}

void Font::buildAtlas() const {
  _atlas.assign(static_cast<size_t>(_atlasWidth) * _atlasHeight, 0);
  for (const Slot& b : _slots) buildSlot(b);
  _atlasSource = AtlasSource::Built;
}

void Font::buildSlot(const Slot& b) const {
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* pixels =
      stbtt_GetGlyphSDF(&_info->info, _scale, b.glyph, static_cast<int>(kSpread), kOnEdge,
                        kPerPixel, &w, &h, &xoff, &yoff);
  if (!pixels) return;
  // The slot was sized from the same box; a field of another size would spill into its
  // neighbours, so only the common part is copied.
  const int cw = std::min(w, b.w), ch = std::min(h, b.h);
  for (int row = 0; row < ch; ++row) {
    std::copy_n(pixels + static_cast<size_t>(row) * w, cw,
                _atlas.data() + static_cast<size_t>(b.y + row) * _atlasWidth + b.x);
  }
  stbtt_FreeSDF(pixels, nullptr);
}

void Font::buildWanted() const {
  if (_wanted.empty()) return;
  for (int slot : _wanted) {
    buildSlot(_slots[static_cast<size_t>(slot)]);
    _slotState[static_cast<size_t>(slot)] = 2;
  }
  _wanted.clear();
  ++_atlasVersion;
}

size_t Font::glyphFieldsMade() const {
  if (!_atlasReady) return 0;
  if (!_onDemand) return _slots.size();
  return static_cast<size_t>(std::count(_slotState.begin(), _slotState.end(), uint8_t{2}));
}

bool Font::readAtlasCache(const std::string& file) const {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  CacheHeader h{};
  const size_t bytes = static_cast<size_t>(_atlasWidth) * _atlasHeight;
  std::string problem;
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) ||
      !std::equal(std::begin(kCacheMagic), std::end(kCacheMagic), h.magic)) {
    problem = "not an atlas cache file";
  } else if (h.key != atlasKey() || h.width != static_cast<uint32_t>(_atlasWidth) ||
             h.height != static_cast<uint32_t>(_atlasHeight)) {
    // Made from another version of the font, or by another build: normal after an update.
    Log::info("ui: the glyph atlas cache {} is out of date; making it again", file);
    return false;
  } else {
    _atlas.resize(bytes);
    if (!in.read(reinterpret_cast<char*>(_atlas.data()), static_cast<std::streamsize>(bytes)) ||
        in.peek() != std::char_traits<char>::eof()) {
      problem = "its length is wrong";
    } else if (fnv1a(_atlas.data(), bytes) != h.checksum) {
      problem = "its checksum does not match";
    }
  }
  if (!problem.empty()) {
    _atlas.clear();
    Log::warn("ui: the glyph atlas cache {} is damaged ({}); making it again", file, problem);
    return false;
  }
  _atlasSource = AtlasSource::Cache;
  return true;
}

void Font::writeAtlasCache(const std::string& file) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(file).parent_path(), ec);
  // Written aside and renamed over, so that a reader never sees half a file.
  std::string temp = fmt::format("{}.{}.tmp", file, static_cast<long>(::getpid()));
  CacheHeader h{};
  std::copy(std::begin(kCacheMagic), std::end(kCacheMagic), h.magic);
  h.key = atlasKey();
  h.width = static_cast<uint32_t>(_atlasWidth);
  h.height = static_cast<uint32_t>(_atlasHeight);
  h.checksum = fnv1a(_atlas.data(), _atlas.size());
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    ok = out && out.write(reinterpret_cast<const char*>(&h), sizeof h) &&
         out.write(reinterpret_cast<const char*>(_atlas.data()),
                   static_cast<std::streamsize>(_atlas.size()));
    if (ok) {
      out.close();
      ok = !out.fail();
    }
  }
  if (ok) {
    fs::rename(temp, file, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(temp, ec);
    // The atlas is in memory all the same; only the next start is slower.
    Log::warn("ui: cannot write the glyph atlas cache {}; texts are drawn all the same", file);
  }
}

const Glyph& Font::glyph(char32_t c) const {
  auto it = _glyphs.find(c);
  const Glyph& g = it != _glyphs.end() ? it->second : _fallback;
  if (_onDemand && g.slot >= 0 && _slotState[static_cast<size_t>(g.slot)] == 0) {
    _slotState[static_cast<size_t>(g.slot)] = 1;
    _wanted.push_back(g.slot);
  }
  return g;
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
