// SPDX-License-Identifier: MIT
// The 2-D layout of a user-interface element: anchors in its parent's rectangle, a pivot,
// the pivot's offset from the anchors and the size beyond them. It sits beside the object's
// Transform, whose local rotation (about the screen axis) and local scale it uses, so that
// the ordinary rotation and scale tweens animate interface elements too; the Transform's
// position is not used.
#pragma once

#include <glm/mat3x3.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas;

// A 2-D affine map (column-major, the third column holds the translation).
using Matrix3 = glm::mat3;

class RectTransform final : public Component {
 public:
  std::string typeName() const override { return "RectTransform"; }

  // Normalised positions in the parent's rectangle (0, 0 lower-left; 1, 1 upper-right).
  // Equal anchors pin the element to a point; apart they stretch it with the parent.
  Vector2 anchorMin() const { return _anchorMin; }
  void setAnchorMin(Vector2 v) { _anchorMin = v; }
  Vector2 anchorMax() const { return _anchorMax; }
  void setAnchorMax(Vector2 v) { _anchorMax = v; }
  void setAnchors(Vector2 min, Vector2 max) {
    _anchorMin = min;
    _anchorMax = max;
  }
  // Normalised point of the element's own rectangle that it rotates and scales about.
  Vector2 pivot() const { return _pivot; }
  void setPivot(Vector2 v) { _pivot = v; }
  // The pivot's offset, in canvas units, from the anchors' reference point (the point
  // between the anchors at the pivot's proportions).
  Vector2 anchoredPosition() const { return _anchoredPosition; }
  void setAnchoredPosition(Vector2 v) { _anchoredPosition = v; }
  void setAnchoredPositionX(float x) { _anchoredPosition.x = x; }
  void setAnchoredPositionY(float y) { _anchoredPosition.y = y; }
  // How much bigger than the distance between the anchors the element is (its size when
  // the anchors are together).
  Vector2 sizeDelta() const { return _sizeDelta; }
  void setSizeDelta(Vector2 v) { _sizeDelta = v; }
  // The actual size in canvas units; setting it keeps the anchors and changes sizeDelta.
  Vector2 size() const { return rect().size(); }
  void setSize(Vector2 size);
  // Degrees about the screen axis, counter-clockwise (the Transform's local Z rotation).
  float localRotationDegrees() const;
  void setLocalRotationDegrees(float degrees);

  // The element's rectangle in its own units, relative to its pivot.
  Rect rect() const;
  // From the element's own units (pivot at the origin) to its canvas's units (origin at
  // the canvas's lower-left corner), through every parent's layout.
  Matrix3 localToCanvasMatrix() const;
  // The bounds of the element's four corners, in canvas units.
  Rect canvasRect() const;
  // The bounds in screen pixels (origin lower-left). Meaningful under a screen-space
  // canvas; elements under no canvas report canvas units.
  Rect screenRect() const;
  // The four corners in screen pixels: lower-left, upper-left, upper-right, lower-right.
  void screenCorners(Vector2 out[4]) const;
  // The pivot in screen pixels; setting it moves the anchored position (flying coins
  // tween this between two elements of different parents).
  Vector2 screenPosition() const;
  void setScreenPosition(Vector2 screen);
  // The anchored position that would put the pivot on the screen point (the current one
  // when no position can: a parent scaled to nothing).
  Vector2 anchoredPositionForScreenPoint(Vector2 screen) const;
  // The screen point in the element's own units; false when the element has no size in
  // some direction (scaled to zero), which hits nothing.
  bool screenToLocal(Vector2 screen, Vector2& local) const;
  bool containsScreenPoint(Vector2 screen) const;

  // The root canvas the element belongs to (the outermost enabled Canvas above it), or null.
  Canvas* canvas() const;
  // The RectTransform of the parent object, or null.
  RectTransform* parentRectTransform() const;

  // A scale multiplied into the layout without touching the Transform (a pressed button
  // shrinks a little through it while tweens own the Transform's scale).
  float extraScale() const { return _extraScale; }
  void setExtraScale(float s) { _extraScale = s; }

  // The parent's rectangle in the parent's own units: a canvas's full rectangle, another
  // element's rect(), or an empty one for an element under no canvas.
  Rect parentRect() const;
  // From this element's units to its parent's units.
  Matrix3 localToParentMatrix() const;

 private:
  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _anchoredPosition{0, 0};
  Vector2 _sizeDelta{100, 100};
  float _extraScale = 1.0f;
};

// 2-D affine helpers.
inline Vector2 transformPoint2(const Matrix3& m, Vector2 p) {
  Vector3 r = m * Vector3(p, 1.0f);
  return {r.x, r.y};
}

}  // namespace engine
