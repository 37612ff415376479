// SPDX-License-Identifier: MIT
// The vertices interface elements produce for drawing: quads in canvas units with what the
// fragment shader needs to cut their shape (a rounded rectangle or a circle from its
// distance field), their radial fill, or their glyph from the font atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
class Texture;
class Font;
}  // namespace engine

namespace engine::detail {

enum class UiQuadKind : uint8_t { Shape = 0, Sprite = 1, Glyph = 2 };

// What the quads of a batch ask of the fragment shader, a bit each: the renderer draws the
// batch with a shader that does only that.
enum UiBatchFeature : uint8_t {
  kUiGlyphs = 1u << 0,
  kUiGlyphOutlines = 1u << 1,
  kUiShapes = 1u << 2,  // shapes and sprites: a rounded rectangle's or circle's edge
  kUiSprites = 1u << 3,
  kUiRadialFills = 1u << 4,
  kUiAllFeatures = (1u << 5) - 1,
};

struct UiVertex {
  float position[2];  // canvas units
  float uv[2];        // sprite or atlas coordinates
  float local[2];     // the point relative to the shape's centre, in the element's units
  float halfSize[2];  // the shape's half extent, in the element's units
  float fill[2];      // normalised point of the fill rectangle (radial fills)
  uint8_t color[4];
  uint8_t outline[4];
  // kind, corner radius (shapes) or outline width in atlas pixels (glyphs), radial fill
  // amount (negative: none), radial start angle in radians with the sign giving the sense
  float params[4];
};

// One quad of an element, in the element's own units.
struct UiQuad {
  UiQuadKind kind = UiQuadKind::Shape;
  Rect shape;           // the shape's full rectangle (what the corner radius rounds)
  Rect drawn;           // the part drawn (a linear fill cuts it); inside `shape`
  Rect uv{0, 0, 1, 1};  // texture coordinates of `shape`
  Color color{1, 1, 1, 1};
  Color outlineColor{0, 0, 0, 0};
  float radius = 0;         // shapes: corner radius; a circle passes half its size
  float outlineWidth = 0;   // glyphs, in atlas pixels
  float radialAmount = -1;  // [0, 1] for a radial fill
  float radialStart = 0;    // radians from the top, clockwise
  bool radialClockwise = true;
};

// The quads of one canvas, split into batches wherever the texture changes.
struct UiBatch {
  const Texture* sprite = nullptr;  // null: no sprite quads in this batch
  const Font* font = nullptr;       // null: no glyph quads in this batch
  std::shared_ptr<const Texture> spriteKeep;
  size_t firstVertex = 0;
  size_t vertexCount = 0;
  uint8_t features = 0;  // UiBatchFeature bits
};

class UiMeshBuilder {
 public:
  void clear() {
    vertices.clear();
    batches.clear();
  }
  // Adds the quad, transformed by `toCanvas`, to the batch that can take it.
  void add(const UiQuad& q, const Matrix3& toCanvas, const std::shared_ptr<const Texture>& sprite,
           const Font* font);

  std::vector<UiVertex> vertices;  // six a quad (two triangles)
  std::vector<UiBatch> batches;
};

}  // namespace engine::detail
