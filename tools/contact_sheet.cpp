// SPDX-License-Identifier: MIT
// hr_contact_sheet: lays screenshots out in a grid, each scaled to one width with its
// caption over its top edge, and writes the sheet as a PNG. scripts/contact_sheet.sh makes
// docs/levels.png with it from one shot a level.
//
//   hr_contact_sheet --out FILE [--columns N] [--tile-width PX] SHOT.png=CAPTION ...
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/font.hpp"

namespace {

// Turns the arguments into tiles, then decodes and shrinks every shot before the sheet is
// allocated, because the tallest shrunk shot sets the height of all rows. The sheet is then filled
// with the background, the shots are copied in, captions are drawn over them and the result is
// written. Every image keeps its rows from the top with three bytes a pixel and no padding, so
// pixel (x, y) starts at (y * width + x) * 3. Bad arguments or an unreadable shot end the run with
// status 2 before anything is written, a failed write with 1.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

struct Tile {
  std::string path;
  std::string caption;
};

constexpr int kMargin = 10;
constexpr unsigned char kBackground[3] = {28, 26, 38};

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "hr_contact_sheet: %s\nusage: hr_contact_sheet --out FILE [--columns N] "
               "[--tile-width PX] SHOT.png=CAPTION ...\n",
               problem.c_str());
  return 2;
}

bool load(const std::string& path, Image& out, std::string& error) {
  int channels = 0;
  // The last argument makes stb deliver three channels whatever the file holds; `channels` only
  // receives the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "not an image");
    return false;
  }
  out.rgb.assign(data, data + static_cast<size_t>(out.width) * out.height * 3);
  stbi_image_free(data);
  return true;
}

// Each target pixel averages the block of source pixels it covers: a clean shrink of a
// screenshot without aliasing the thin lines of borders and hoops.
Image shrink(const Image& src, int width) {
  Image out;
  // A shot narrower than the tile keeps its size, so a block never covers less than one source
  // pixel. The height follows in proportion: 1080x1920 at width 270 becomes 270x480.
  out.width = std::min(width, src.width);
  out.height = std::max(1, src.height * out.width / src.width);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    const int y0 = y * src.height / out.height;
    const int y1 = std::max(y0 + 1, (y + 1) * src.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * src.width / out.width;
      // Each block ends where the next begins, so no source pixel is skipped or counted twice:
      // from 1000 to 270 wide, the first blocks are columns 0-2 and 3-6. The max keeps a block
      // from being empty, which would make `n` zero.
      const int x1 = std::max(x0 + 1, (x + 1) * src.width / out.width);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const unsigned char* p = &src.rgb[(static_cast<size_t>(sy) * src.width + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
            static_cast<unsigned char>(sum[c] / n);
    }
  }
  return out;
}

class Captions {
 public:
  bool open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    _ttf.assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened leaves no bytes, and that is checked before stb_truetype reads
    // any.
    return !_ttf.empty() &&
           stbtt_InitFont(&_font, _ttf.data(), stbtt_GetFontOffsetForIndex(_ttf.data(), 0));
  }

  // White text with a dark band behind it, from (x, y) on the sheet.
  void draw(Image& sheet, int x, int y, int width, const std::string& text, float px) const {
    const float scale = stbtt_ScaleForPixelHeight(&_font, px);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_font, &ascent, &descent, &gap);
    const int band = static_cast<int>(px * 1.5f);
    for (int by = y; by < std::min(sheet.height, y + band); ++by) {
      for (int bx = x; bx < std::min(sheet.width, x + width); ++bx) {
        unsigned char* p = &sheet.rgb[(static_cast<size_t>(by) * sheet.width + bx) * 3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * 0.35f);
      }
    }
    float pen = static_cast<float>(x) + px * 0.4f;
    // The scale makes ascent to descent span `px`, so a quarter of `px` above the text leaves
    // about as much below it in a band of 1.5 `px`.
    const int baseline = y + static_cast<int>(px * 0.25f) + static_cast<int>(ascent * scale);
    for (unsigned char ch : text) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&_font, ch, &advance, &bearing);
      int gw = 0, gh = 0, ox = 0, oy = 0;
      // `ox` and `oy` lead from the pen and baseline to the bitmap's top left corner. A space has
      // no bitmap and an empty size, so it only moves the pen.
      unsigned char* glyph = stbtt_GetCodepointBitmap(&_font, 0, scale, ch, &gw, &gh, &ox, &oy);
      for (int gy = 0; gy < gh; ++gy) {
        for (int gx = 0; gx < gw; ++gx) {
          const int sx = static_cast<int>(pen) + ox + gx, sy = baseline + oy + gy;
          // A caption too long for its shot is cut at the right edge, not wrapped, so it cannot
          // run into the next tile.
          if (sx < x || sx >= std::min(sheet.width, x + width) || sy < 0 || sy >= sheet.height)
            continue;
          // Coverage blends the pixel towards white, which keeps the glyphs' edges smooth over the
          // band.
          const float a = glyph[gy * gw + gx] / 255.0f;
          unsigned char* p = &sheet.rgb[(static_cast<size_t>(sy) * sheet.width + sx) * 3];
          for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * (1 - a) + 255 * a);
        }
      }
      stbtt_FreeBitmap(glyph, nullptr);
      // The advance comes in unscaled font units; a float pen keeps the fractions from being lost
      // letter by letter.
      pen += advance * scale;
    }
  }

 private:
  // `_font` points into these bytes, so they must stay in place and unchanged while it is used.
  std::vector<unsigned char> _ttf;
  stbtt_fontinfo _font{};
};

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int columns = 4;
  int tileWidth = 270;
  std::vector<Tile> tiles;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, falls through to the unknown option message.
    const bool hasValue = i + 1 < argc;
    if (a == "--out" && hasValue) {
      out = argv[++i];
    } else if ((a == "--columns" || a == "--tile-width") && hasValue) {
      const int v = std::atoi(argv[++i]);
      // atoi gives 0 for text that is no number, so that is refused here too.
      if (v < 1 || v > 4096) return usage(a + " takes a number from 1 to 4096");
      (a == "--columns" ? columns : tileWidth) = v;
    } else if (a.rfind("--", 0) == 0) {
      return usage("unknown option " + a);
    } else {
      const size_t eq = a.find('=');
      // The first '=' splits path from caption; without one the whole argument is the path and the
      // shot gets no caption.
      tiles.push_back({a.substr(0, eq), eq == std::string::npos ? "" : a.substr(eq + 1)});
    }
  }
  if (out.empty()) return usage("--out is missing");
  if (tiles.empty()) return usage("no screenshot given");

  std::vector<Image> images;
  int tileHeight = 0;
  for (const Tile& t : tiles) {
    Image image;
    std::string error;
    if (!load(t.path, image, error)) return usage(error);
    images.push_back(shrink(image, tileWidth));
    tileHeight = std::max(tileHeight, images.back().height);
  }
  // Fewer shots than columns narrow the sheet instead of leaving empty columns.
  columns = std::min(columns, static_cast<int>(images.size()));
  // Rounds up, so a part-filled last row counts: 5 shots in 4 columns give (5 + 3) / 4 = 2 rows.
  const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
  Image sheet;
  // One margin before the first tile and one after each: 4 columns of 270 make 10 + 4 * 280 =
  // 1130.
  sheet.width = kMargin + columns * (tileWidth + kMargin);
  sheet.height = kMargin + rows * (tileHeight + kMargin);
  sheet.rgb.resize(static_cast<size_t>(sheet.width) * sheet.height * 3);
  for (size_t i = 0; i < sheet.rgb.size(); ++i) sheet.rgb[i] = kBackground[i % 3];

  Captions captions;
  const std::string fontPath = engine::Font::systemFontDirectory() + "/DejaVuSans-Bold.ttf";
  const bool captioned = captions.open(fontPath);
  if (!captioned)
    std::fprintf(stderr, "hr_contact_sheet: %s: no font, no captions\n", fontPath.c_str());
  for (size_t i = 0; i < images.size(); ++i) {
    const int x0 = kMargin + static_cast<int>(i % columns) * (tileWidth + kMargin);
    const int y0 = kMargin + static_cast<int>(i / columns) * (tileHeight + kMargin);
    const Image& im = images[i];
    for (int y = 0; y < im.height; ++y) {
      // Goes row by row because the sheet's rows are longer than the shot's. The shot fits its
      // cell, as it is no wider than `tileWidth` and no taller than `tileHeight`; a smaller one
      // leaves background to its right or below.
      std::copy_n(&im.rgb[static_cast<size_t>(y) * im.width * 3], im.width * 3,
                  &sheet.rgb[(static_cast<size_t>(y0 + y) * sheet.width + x0) * 3]);
    }
    // Comes after the copy, since the band darkens the pixels already there.
    if (captioned && !tiles[i].caption.empty())
      captions.draw(sheet, x0, y0, im.width, tiles[i].caption, tileWidth / 14.0f);
  }
  if (!stbi_write_png(out.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(),
                      sheet.width * 3)) {
    std::fprintf(stderr, "hr_contact_sheet: %s: cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}
