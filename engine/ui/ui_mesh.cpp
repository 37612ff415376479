// SPDX-License-Identifier: MIT
// Quads to vertices, and batching by texture.
#include "engine/ui/ui_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

void packColor(uint8_t out[4], const Color& c) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
  }
}

}  // namespace

void UiMeshBuilder::add(const UiQuad& q, const Matrix3& toCanvas,
                        const std::shared_ptr<const Texture>& sprite, const Font* font) {
  if (q.drawn.width <= 0 || q.drawn.height <= 0) return;
  // A clear quad (a hit area, an element faded out) changes no pixel, but the renderer would
  // still shade every pixel it covers: it is left out. A glyph's outline can show without
  // its fill.
  const bool outlined = q.kind == UiQuadKind::Glyph && q.outlineWidth > 0 && q.outlineColor.a > 0;
  if (q.color.a <= 0 && !outlined) return;
  const Texture* tex = q.kind == UiQuadKind::Sprite ? sprite.get() : nullptr;
  const Font* f = q.kind == UiQuadKind::Glyph ? font : nullptr;
  bool fits = !batches.empty() &&
              (!tex || !batches.back().sprite || batches.back().sprite == tex) &&
              (!f || !batches.back().font || batches.back().font == f);
  if (!fits) batches.push_back(UiBatch{nullptr, nullptr, nullptr, vertices.size(), 0});
  UiBatch& b = batches.back();
  if (tex && !b.sprite) {
    b.sprite = tex;
    b.spriteKeep = sprite;
  }
  if (f) b.font = f;
  if (q.kind == UiQuadKind::Glyph) {
    b.features |= kUiGlyphs | (q.outlineWidth > 0 ? kUiGlyphOutlines : 0);
  } else {
    b.features |= kUiShapes | (q.kind == UiQuadKind::Sprite ? kUiSprites : 0);
  }
  if (q.radialAmount >= 0) b.features |= kUiRadialFills;

  Vector2 centre = q.shape.center();
  Vector2 half = q.shape.size() * 0.5f;
  Vector2 corners[4] = {q.drawn.min(),
                        {q.drawn.xMin(), q.drawn.yMax()},
                        q.drawn.max(),
                        {q.drawn.xMax(), q.drawn.yMin()}};
  UiVertex v[4];
  for (int i = 0; i < 4; ++i) {
    Vector2 p = transformPoint2(toCanvas, corners[i]);
    Vector2 n{q.shape.width > 0 ? (corners[i].x - q.shape.x) / q.shape.width : 0.0f,
              q.shape.height > 0 ? (corners[i].y - q.shape.y) / q.shape.height : 0.0f};
    Vector2 uv = q.uv.pointAt(n);
    Vector2 local = corners[i] - centre;
    UiVertex& o = v[i];
    o.position[0] = p.x;
    o.position[1] = p.y;
    o.uv[0] = uv.x;
    o.uv[1] = uv.y;
    o.local[0] = local.x;
    o.local[1] = local.y;
    o.halfSize[0] = half.x;
    o.halfSize[1] = half.y;
    o.fill[0] = n.x;
    o.fill[1] = n.y;
    packColor(o.color, q.color);
    packColor(o.outline, q.outlineColor);
    o.params[0] = static_cast<float>(q.kind);
    o.params[1] = q.kind == UiQuadKind::Glyph ? q.outlineWidth : q.radius;
    o.params[2] = q.radialAmount;
    // The sign carries the sense; +1 keeps a start of 0 distinguishable from -0.
    o.params[3] = q.radialClockwise ? q.radialStart + 1.0f : -(q.radialStart + 1.0f);
  }
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) vertices.push_back(v[i]);
  b.vertexCount += 6;
}

}  // namespace engine::detail
