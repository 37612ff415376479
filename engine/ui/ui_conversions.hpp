// SPDX-License-Identifier: MIT
// Placing interface elements over points of the 3-D world: world to screen through a
// camera, screen to an element's units and to the anchored position that puts an element
// on a screen point (floating scores, the finish hand, coins flying from the track).
#pragma once

#include "engine/math/math.hpp"

namespace engine {

class Camera;
class RectTransform;

// The screen point (pixels, origin lower-left) of a world point; false when the point is
// behind the camera (the point is then still computed, mirrored, as cameras do).
bool worldToScreenPoint(const Camera& camera, const Vector3& world, Vector2& screen);
// The screen point in the element's own units (pivot at the origin); false when the
// element is scaled to nothing.
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, Vector2& local);
// The anchored position that puts the element's pivot on the screen point.
Vector2 screenToAnchoredPosition(const RectTransform& element, Vector2 screen);
// The anchored position that puts the element's pivot over the world point.
Vector2 worldToAnchoredPosition(const Camera& camera, const RectTransform& element,
                                const Vector3& world);

}  // namespace engine
