// SPDX-License-Identifier: MIT
// Pointers against the interface: which elements are under a finger, and clicks routed to
// the topmost button (the one drawn last: the later canvas in sorting order, then the later
// element in hierarchy order). The game asks isPointerOverGameObject(fingerId) so that a tap
// on a button does not also act on the world.
#pragma once

#include <map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Button;
class Canvas;
class Graphic;
class GameObject;

struct RaycastResult {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
};

class EventSystem {
 public:
  // The UI module's; without one, an idle event system that answers hit tests from the
  // live layout but routes no clicks.
  static EventSystem& current();

  // The raycast targets under a screen point (pixels, origin lower-left), topmost first,
  // from every enabled screen-space canvas on an active object.
  std::vector<RaycastResult> raycastAll(Vector2 screenPoint) const;
  // The same into `hits` (emptied first), for a list kept from call to call.
  void raycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const;
  bool isPointOverGameObject(Vector2 screenPoint) const;
  // Is the finger's touch (this frame, including one that ended this frame) over a raycast
  // target? -1 asks about the mouse (or the primary pointer). A finger that is not touching
  // is over nothing.
  bool isPointerOverGameObject(int fingerId) const;
  bool isPointerOverGameObject() const { return isPointerOverGameObject(-1); }

  // The button that would take a press at the point: the nearest Button at or above the
  // topmost raycast target (a target with no button above it swallows the press).
  Button* buttonAt(Vector2 screenPoint) const;

  // Once a frame after the input is read: presses, releases and clicks.
  void process();
  // Fingers currently holding a button down.
  size_t heldCount() const { return _held.size(); }

 private:
  std::map<int, Ref<Button>> _held;  // finger → the button it went down on
  // The hit tests' own list (they run every frame a finger is down).
  mutable std::vector<RaycastResult> _hits;
  mutable std::vector<Canvas*> _canvases;
};

}  // namespace engine
