// SPDX-License-Identifier: MIT
// A TrueType font turned into a glyph atlas of signed distance fields (stb_truetype), so
// that one atlas draws crisp text at every size and gives outlines for free. Holds ASCII
// and Latin-1; any other character is drawn as '?'. Loading reads only the metrics and lays
// out the atlas: the distance fields, the slow part, are made the first time something draws
// (never in a headless run), and kept in a cache file when a cache folder is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/rect.hpp"

namespace engine {

struct Glyph {
  char32_t codepoint = 0;
  // Pen advance, in atlas pixels at the font's base size.
  float advance = 0;
  // The quad relative to the pen on the baseline (y up), in atlas pixels; empty for blanks.
  Rect box;
  // Its place in the atlas, normalised (v runs down the rows, as the atlas is stored).
  Rect uv;
  // Its field's slot in the atlas; -1 for a blank.
  int slot = -1;
};

enum class FontStyle { Regular, Bold };

class Font : public std::enable_shared_from_this<Font> {
 public:
  // The font's size in the atlas; larger text scales the distance field up.
  static constexpr float kBaseSize = 48.0f;
  // How far (in atlas pixels) the distance field reaches beyond a glyph's edge: the widest
  // outline possible, at the base size.
  static constexpr float kSpread = 8.0f;

  // Null and a reason naming the file when it cannot be read, is not a font, or its
  // glyphs do not fit the atlas.
  static std::shared_ptr<Font> load(const std::string& path, std::string& error);
  // DejaVu Sans (Bold) from the system's fonts, loaded once. When it is missing an error
  // is logged (once) and the result is null: texts then draw nothing.
  static std::shared_ptr<Font> defaultFont(FontStyle style = FontStyle::Bold);
  // Where defaultFont looks; HR_FONT_DIR overrides it.
  static std::string systemFontDirectory();
  // The folder for atlas cache files (the program's data folder); empty, the default, keeps
  // atlases in memory only. Taken by atlases made after the call.
  static void setAtlasCacheDirectory(std::string dir);
  static const std::string& atlasCacheDirectory();
  // The cache file of a font's atlas in that folder.
  static std::string atlasCachePath(const std::string& dir, const std::string& fontPath);
  // On where no cache folder outlives the run (the browser): fonts loaded after the call
  // make the field of each glyph only once a text has asked for it (glyph()), at the next
  // atlas() call, so that a start pays for the few dozen characters its first screens show
  // and not for every one of the font's. Off by default: the whole atlas at the first draw,
  // which is what the cache file keeps.
  static void setAtlasOnDemand(bool onDemand);

  const std::string& path() const { return _path; }
  // Above and below the baseline (descent is negative) and the gap between lines, in
  // atlas pixels.
  float ascent() const { return _ascent; }
  float descent() const { return _descent; }
  float lineGap() const { return _lineGap; }
  float lineHeight() const { return _ascent - _descent + _lineGap; }

  // The glyph for the character, or '?' when the font has none. With the atlas on demand,
  // its field is made at the next atlas() call.
  const Glyph& glyph(char32_t c) const;
  bool hasGlyph(char32_t c) const { return _glyphs.contains(c); }
  // Extra advance between a pair, in atlas pixels.
  float kerning(char32_t left, char32_t right) const;

  int atlasWidth() const { return _atlasWidth; }
  int atlasHeight() const { return _atlasHeight; }
  // One byte a pixel, rows from the top: 128 on a glyph's edge, more inside. Made (or read
  // from the cache) on the first call.
  const std::vector<uint8_t>& atlas() const;
  // Whether atlas() has been made; false until something draws.
  bool atlasReady() const { return _atlasReady; }
  // Changes whenever atlas() has made more of the atlas (with the atlas on demand): what
  // was uploaded before is out of date.
  uint64_t atlasVersion() const { return _atlasVersion; }
  // Glyphs whose fields have been made (every one, once the whole atlas is).
  size_t glyphFieldsMade() const;
  // How the atlas was come by: built from the font or read from the cache file.
  enum class AtlasSource { None, Built, Cache };
  AtlasSource atlasSource() const { return _atlasSource; }

  ~Font();

 private:
  Font() = default;
  struct Slot {
    int glyph = 0;                   // stb_truetype's index
    int x = 0, y = 0, w = 0, h = 0;  // in the atlas; 0 × 0 for blanks
  };
  void buildAtlas() const;
  void buildSlot(const Slot& b) const;
  // Makes the fields asked for since the last call (the atlas on demand).
  void buildWanted() const;
  bool readAtlasCache(const std::string& file) const;
  void writeAtlasCache(const std::string& file) const;
  uint64_t atlasKey() const;

  std::string _path;
  std::vector<uint8_t> _data;  // the file; stb_truetype reads it in place
  struct Info;
  std::unique_ptr<Info> _info;
  float _scale = 1;
  float _ascent = 0, _descent = 0, _lineGap = 0;
  std::unordered_map<char32_t, Glyph> _glyphs;
  Glyph _fallback;
  std::vector<Slot> _slots;
  int _atlasWidth = 0, _atlasHeight = 0;
  std::string _cacheDir;
  mutable std::vector<uint8_t> _atlas;
  mutable bool _atlasReady = false;
  mutable AtlasSource _atlasSource = AtlasSource::None;
  mutable uint64_t _atlasVersion = 0;
  bool _onDemand = false;
  // Per slot, with the atlas on demand: 0 not asked for, 1 asked for, 2 made.
  mutable std::vector<uint8_t> _slotState;
  mutable std::vector<int> _wanted;
};

// UTF-8 to code points; a malformed sequence gives U+FFFD for each bad byte.
std::u32string decodeUtf8(std::string_view text);

}  // namespace engine
