// SPDX-License-Identifier: MIT
// World, screen and canvas conversions.
#include "engine/ui/ui_conversions.hpp"

#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

// Forwards conversions to the camera and the element, with the pixel position on the screen as the
// meeting point between the two.
bool worldToScreenPoint(const Camera& camera, const Vector3& world, Vector2& screen) {
  Vector3 p = camera.worldToScreenPoint(world);
  screen = {p.x, p.y};
  // A depth of exactly zero also counts as not in front.
  return p.z > 0;
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, Vector2& local) {
  return rect.screenToLocal(screen, local);
}

Vector2 screenToAnchoredPosition(const RectTransform& element, Vector2 screen) {
  return element.anchoredPositionForScreenPoint(screen);
}

Vector2 worldToAnchoredPosition(const Camera& camera, const RectTransform& element,
                                const Vector3& world) {
  Vector2 screen;
  // The result is ignored, so a point behind the camera still yields a position; callers who must
  // hide the element have to test visibility themselves.
  worldToScreenPoint(camera, world, screen);
  return element.anchoredPositionForScreenPoint(screen);
}

}  // namespace engine
