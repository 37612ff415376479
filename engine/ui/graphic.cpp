// SPDX-License-Identifier: MIT
// Shared parts of drawn elements.
#include "engine/ui/graphic.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

Canvas* Graphic::canvas() const {
  RectTransform* r = rectTransform();
  return r ? r->canvas() : nullptr;
}

bool Graphic::raycast(Vector2 screenPoint) const {
  RectTransform* r = rectTransform();
  return r && r->containsScreenPoint(screenPoint);
}

}  // namespace engine
