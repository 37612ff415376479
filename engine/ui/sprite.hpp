// SPDX-License-Identifier: MIT
// A picture for images: a texture and the part of it to show. Icons are painted by code
// (SpritePainter) into textures at start-up; the project ships no bitmap art.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Sprite {
 public:
  // The whole texture; null for a null texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<const Texture> texture,
                                        std::string name = {});
  // `pixels` in texture pixels, x from the left and y from the top; null when it is empty
  // or leaves the texture.
  static std::shared_ptr<Sprite> create(std::shared_ptr<const Texture> texture, Rect pixels,
                                        std::string name = {});

  const std::shared_ptr<const Texture>& texture() const { return _texture; }
  // Pixels in the texture, y from the top.
  const Rect& pixelRect() const { return _pixels; }
  // Texture coordinates of the lower-left and upper-right corners (v runs down the rows).
  Rect uvRect() const;
  // The size an image takes at its native size, in canvas units (one a pixel).
  Vector2 nativeSize() const { return _pixels.size(); }
  const std::string& name() const { return _name; }

 private:
  std::shared_ptr<const Texture> _texture;
  Rect _pixels;
  std::string _name;
};

// Paints anti-aliased shapes into an RGBA image, for icons made by code. Coordinates are
// pixels from the top-left corner; shapes blend over what is already there.
class SpritePainter {
 public:
  SpritePainter(int width, int height);

  void clear(const Color& c);
  void fillCircle(Vector2 centre, float radius, const Color& c);
  void ring(Vector2 centre, float radius, float thickness, const Color& c);
  void fillRoundedRect(Rect r, float radius, const Color& c);
  // Any simple polygon, even-odd filled.
  void fillPolygon(const std::vector<Vector2>& points, const Color& c);
  // A line with round ends.
  void line(Vector2 a, Vector2 b, float thickness, const Color& c);

  int width() const { return _w; }
  int height() const { return _h; }
  // The picture as RGBA8, rows from the top.
  std::vector<uint8_t> rgba8() const;
  std::shared_ptr<Texture> toTexture(const std::string& name) const;
  std::shared_ptr<Sprite> toSprite(const std::string& name) const;

 private:
  // Blends `c` by the coverage a signed distance (negative inside, in pixels) gives.
  template <class Distance>
  void paint(Rect bounds, const Color& c, Distance&& d);

  int _w, _h;
  std::vector<float> _rgba;  // straight alpha
};

}  // namespace engine
