// SPDX-License-Identifier: MIT
// Visits the elements of a canvas in drawing order (depth first, parents before children,
// siblings in order), skipping inactive objects, with each element's rectangle and its
// map to canvas units worked out once on the way down.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::detail {

template <class Fn>
void walkElement(GameObject& o, const Matrix3& parentToCanvas, Fn& fn) {
  if (!o.activeInHierarchy()) return;
  RectTransform* r = o.getComponent<RectTransform>();
  // An object without a RectTransform ends the layout below it: it is not an element.
  if (!r) return;
  Matrix3 m = parentToCanvas * r->localToParentMatrix();
  fn(o, *r, m);
  for (size_t i = 0; i < o.childCount(); ++i) walkElement(*o.child(i), m, fn);
}

// fn(GameObject&, RectTransform&, const Matrix3& toCanvas)
template <class Fn>
void walkCanvas(Canvas& canvas, Fn&& fn) {
  GameObject& root = canvas.gameObject();
  if (!root.activeInHierarchy() || !canvas.enabled()) return;
  for (size_t i = 0; i < root.childCount(); ++i) walkElement(*root.child(i), Matrix3(1.0f), fn);
}

}  // namespace engine::detail
