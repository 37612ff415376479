// SPDX-License-Identifier: MIT
// Sprites and the painter for procedural icons.
#include "engine/ui/sprite.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Cuts validated sprites out of textures and paints icons from signed distances. A painter starts
// fully transparent; each shape method passes its bounds and a distance function to paint(), which
// blends into one shared float buffer, so later shapes cover earlier ones. rgba8() converts that
// buffer to bytes, toTexture() wraps them, and toSprite() goes on through Sprite::create(), where
// a null texture becomes a null sprite.
std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<const Texture> texture, std::string name) {
  if (!texture) return nullptr;
  Rect all{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return create(std::move(texture), all, std::move(name));
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<const Texture> texture, Rect pixels,
                                       std::string name) {
  // The null test comes first because the later ones read the texture's size. A rectangle that
  // exactly touches the right or bottom edge is accepted.
  if (!texture || pixels.width <= 0 || pixels.height <= 0 || pixels.x < 0 || pixels.y < 0 ||
      pixels.xMax() > texture->width() || pixels.yMax() > texture->height()) {
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->_texture = std::move(texture);
  s->_pixels = pixels;
  s->_name = std::move(name);
  return s;
}

Rect Sprite::uvRect() const {
  float w = static_cast<float>(_texture->width()), h = static_cast<float>(_texture->height());
  // Rows are uploaded as they are stored (row 0 at v = 0), so the bottom of the picture
  // is its last row.
  float u0 = _pixels.x / w, u1 = _pixels.xMax() / w;
  float vBottom = _pixels.yMax() / h, vTop = _pixels.y / h;
  // The height comes out negative, so that y is the picture's bottom and yMax() its top. Pixels
  // {0, 0, 32, 16} of a 64 by 64 texture give {0, 0.25, 0.5, -0.25}.
  return {u0, vBottom, u1 - u0, vTop - vBottom};
}

SpritePainter::SpritePainter(int width, int height)
    : _w(std::max(width, 1)),
      _h(std::max(height, 1)),
      _rgba(static_cast<size_t>(_w) * _h * 4, 0.0f) {}

// Overwrites all four channels, alpha included, instead of blending.
void SpritePainter::clear(const Color& c) {
  for (size_t i = 0; i < _rgba.size(); i += 4) {
    for (int k = 0; k < 4; ++k) _rgba[i + k] = c[k];
  }
}

template <class Distance>
void SpritePainter::paint(Rect bounds, const Color& c, Distance&& d) {
  // The bounds grow by a pixel to take in the soft edge, then are cut to the image; a shape wholly
  // outside leaves an empty loop.
  int x0 = std::max(0, static_cast<int>(std::floor(bounds.x - 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(bounds.y - 1)));
  int x1 = std::min(_w, static_cast<int>(std::ceil(bounds.xMax() + 1)));
  int y1 = std::min(_h, static_cast<int>(std::ceil(bounds.yMax() + 1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Distance is sampled at the pixel's centre and the edge is one pixel wide: -0.5 or less is
      // full coverage, 0 is half, 0.5 or more is none.
      float cov = std::clamp(0.5f - d(Vector2(x + 0.5f, y + 0.5f)), 0.0f, 1.0f);
      if (cov <= 0) continue;
      float* p = &_rgba[(static_cast<size_t>(y) * _w + x) * 4];
      float a = c.a * cov;
      float outA = a + p[3] * (1 - a);
      for (int k = 0; k < 3; ++k) {
        // Colours are weighted by alpha and divided by the result to stay straight. Half coverage
        // of an opaque colour over a transparent pixel keeps the colour pure with alpha 0.5. The
        // old alpha p[3] is needed here, so it is replaced after the loop.
        p[k] = outA > 0 ? (c[k] * a + p[k] * p[3] * (1 - a)) / outA : 0;
      }
      p[3] = outA;
    }
  }
}

void SpritePainter::fillCircle(Vector2 centre, float radius, const Color& c) {
  paint({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, c,
        [&](Vector2 p) { return glm::length(p - centre) - radius; });
}

// The band is centred on the radius: radius 10 and thickness 4 cover 8 to 12.
void SpritePainter::ring(Vector2 centre, float radius, float thickness, const Color& c) {
  paint({centre.x - radius - thickness, centre.y - radius - thickness, 2 * (radius + thickness),
         2 * (radius + thickness)},
        c,
        [&](Vector2 p) { return std::fabs(glm::length(p - centre) - radius) - thickness * 0.5f; });
}

void SpritePainter::fillRoundedRect(Rect r, float radius, const Color& c) {
  Vector2 centre = r.center(), half = r.size() * 0.5f;
  // A radius beyond half the shorter side is cut to it, so a 40 by 20 rectangle with radius 50
  // gets 10 and becomes a capsule.
  float rad = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  paint(r, c, [&](Vector2 p) {
    // abs() folds the four quarters into one, and q is measured from the corner arc's centre. At
    // the centre of a 40 by 20 rectangle with radius 4, q is (-16, -6) and the distance is -6 - 4
    // = -10.
    Vector2 q = glm::abs(p - centre) - half + Vector2(rad);
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - rad;
  });
}

void SpritePainter::line(Vector2 a, Vector2 b, float thickness, const Color& c) {
  Vector2 lo = glm::min(a, b) - Vector2(thickness), hi = glm::max(a, b) + Vector2(thickness);
  paint(Rect::minMax(lo, hi), c, [&](Vector2 p) {
    Vector2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Clamping t to the segment is what rounds the ends. When both ends coincide, t is 0 and the
    // result is a dot.
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t)) - thickness * 0.5f;
  });
}

void SpritePainter::fillPolygon(const std::vector<Vector2>& pts, const Color& c) {
  if (pts.size() < 3) return;
  Vector2 lo = pts[0], hi = pts[0];
  for (const Vector2& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  paint(Rect::minMax(lo, hi), c, [&](Vector2 p) {
    // Distance to the nearest edge, signed by the even-odd rule.
    float best = 1e30f;
    bool inside = false;
    // j trails i and starts at the last point, which closes the outline.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      Vector2 a = pts[j], b = pts[i], ab = b - a;
      float len2 = glm::dot(ab, ab);
      float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      best = std::min(best, glm::length(p - (a + ab * t)));
      // The first test counts a vertex shared by two edges consistently and rules out horizontal
      // edges, so the division by b.y - a.y never meets zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
        inside = !inside;
      }
    }
    return inside ? -best : best;
  });
}

std::vector<uint8_t> SpritePainter::rgba8() const {
  std::vector<uint8_t> px(_rgba.size());
  for (size_t i = 0; i < _rgba.size(); ++i) {
    // Rounds to nearest rather than truncating: 0.5 becomes 127.5 and then 128.
    px[i] = static_cast<uint8_t>(std::lround(std::clamp(_rgba[i], 0.0f, 1.0f) * 255.0f));
  }
  return px;
}

std::shared_ptr<Texture> SpritePainter::toTexture(const std::string& name) const {
  std::string error;
  auto t = Texture::fromRgba8(_w, _h, rgba8(), error);
  if (t) t->setName(name);
  return t;
}

std::shared_ptr<Sprite> SpritePainter::toSprite(const std::string& name) const {
  return Sprite::create(toTexture(name), name);
}

}  // namespace engine
