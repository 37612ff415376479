// SPDX-License-Identifier: MIT
// The base of every drawn interface element (images and texts): a colour, whether it
// catches pointers, and the quads it draws in its RectTransform's rectangle.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_mesh.hpp"

namespace engine {

class Canvas;

class Graphic : public Component {
 public:
  const Color& color() const { return _color; }
  void setColor(const Color& c) { _color = c; }
  // Alpha alone, for fades.
  float alpha() const { return _color.a; }
  void setAlpha(float a) { _color.a = a; }
  // Whether pointers stop at this element (it counts for isPointerOverGameObject and
  // keeps taps from what is below it). Transparent elements catch pointers all the same.
  bool raycastTarget() const { return _raycastTarget; }
  void setRaycastTarget(bool v) { _raycastTarget = v; }
  // A colour multiplied into color() when drawing; a Button drives it for its states.
  const Color& tint() const { return _tint; }
  void setTint(const Color& c) { _tint = c; }
  Color drawColor() const { return _color * _tint; }

  // Null when the object has none (the element then draws nothing and catches nothing).
  RectTransform* rectTransform() const { return getComponent<RectTransform>(); }
  Canvas* canvas() const;

  // Is the screen point on this element? The rectangle, rotated and scaled with it.
  virtual bool raycast(Vector2 screenPoint) const;

  // For the renderer: this element's quads, in its own units.
  virtual void populate(std::vector<detail::UiQuad>& out, const Rect& rect) const = 0;
  // The sprite texture and the font the quads use, if any.
  virtual std::shared_ptr<const Texture> spriteTexture() const { return nullptr; }
  virtual const Font* font() const { return nullptr; }

 protected:
  Graphic() = default;
  explicit Graphic(bool raycastTarget) : _raycastTarget(raycastTarget) {}

 private:
  Color _color{1, 1, 1, 1};
  Color _tint{1, 1, 1, 1};
  bool _raycastTarget = true;
};

}  // namespace engine
