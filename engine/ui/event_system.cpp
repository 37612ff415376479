// SPDX-License-Identifier: MIT
// Hit tests and click routing.
#include "engine/ui/event_system.hpp"

#include <cmath>

#include "engine/input/input.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_walk.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_module.hpp"

namespace engine {

// With no engine running, or an engine that has no UI module, the caller gets one shared fallback
// object, so the returned reference is always usable.
EventSystem& EventSystem::current() {
  if (Engine* e = Engine::tryCurrent()) {
    if (UIModule* m = e->module<UIModule>()) return m->eventSystem();
  }
  static EventSystem idle;
  return idle;
}

std::vector<RaycastResult> EventSystem::raycastAll(Vector2 screenPoint) const {
  std::vector<RaycastResult> hits;
  raycastAll(screenPoint, hits);
  return hits;
}

// Hits are gathered in drawing order and reversed at the end, which puts the topmost first. The
// canvas list is a member reused by every call, so a hit test must not start another on the same
// object while it is walking.
void EventSystem::raycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) const {
  hits.clear();
  Canvas::drawOrder(_canvases);
  for (Canvas* c : _canvases) {
    if (c->renderMode() != CanvasRenderMode::ScreenSpaceOverlay) continue;
    // Each canvas has its own scale, so the point is converted per canvas: at a scale factor of
    // 0.5, pixel (270, 480) becomes (540, 960) in canvas units.
    const Vector2 p = c->screenToCanvas(screenPoint);
    detail::walkCanvas(*c, [&](GameObject& o, RectTransform& r, const Matrix3& toCanvas) {
      // Graphics on one object share its rectangle, so the matrix is inverted at most once per
      // element, and not at all when no graphic there takes raycasts.
      bool tested = false, inside = false;
      for (const auto& component : o.components()) {
        auto* g = dynamic_cast<Graphic*>(component.get());
        if (!g || !g->isAlive() || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
        if (!tested) {
          tested = true;
          // An element scaled to zero has no inverse matrix; it counts as not hit.
          if (std::fabs(glm::determinant(toCanvas)) > 1e-12f) {
            inside = r.rect().contains(transformPoint2(glm::inverse(toCanvas), p));
          }
        }
        if (inside) hits.push_back({g, c});
      }
    });
  }
  // Drawn last is on top.
  std::reverse(hits.begin(), hits.end());
}

bool EventSystem::isPointOverGameObject(Vector2 screenPoint) const {
  raycastAll(screenPoint, _hits);
  return !_hits.empty();
}

bool EventSystem::isPointerOverGameObject(int fingerId) const {
  if (!InputState::current()) return false;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::getTouch(i);
    if (t.fingerId == fingerId) return isPointOverGameObject(t.position);
  }
  // Reached only when no current touch carries the id -1.
  if (fingerId == -1) return isPointOverGameObject(Input::mousePosition());
  return false;
}

Button* EventSystem::buttonAt(Vector2 screenPoint) const {
  raycastAll(screenPoint, _hits);
  if (_hits.empty()) return nullptr;
  // Only the topmost hit is looked at, so a label inside a button leads up to that button.
  return _hits.front().graphic->getComponentInParent<Button>();
}

void EventSystem::process() {
  if (!InputState::current()) return;
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::getTouch(i);
    switch (t.phase) {
      case TouchPhase::Began: {
        Button* b = buttonAt(t.position);
        // A press on a disabled button is not recorded, so enabling it before the finger lifts
        // cannot produce a click.
        if (b && b->isInteractable()) {
          _held[t.fingerId] = b;
          b->setHeld(true);
        } else {
          _held.erase(t.fingerId);
        }
        break;
      }
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        auto it = _held.find(t.fingerId);
        // Sliding off shows the button released; sliding back shows it pressed again.
        if (it != _held.end() && it->second)
          it->second->setHeld(buttonAt(t.position) == it->second.get());
        break;
      }
      case TouchPhase::Ended: {
        auto it = _held.find(t.fingerId);
        if (it == _held.end()) break;
        // The reference is copied and the entry erased before click() runs handlers, so nothing
        // they do to the map can invalidate an iterator still in use here.
        Ref<Button> b = it->second;
        _held.erase(it);
        if (!b) break;
        // Released first, so click handlers see the button in its normal state.
        b->setHeld(false);
        if (buttonAt(t.position) == b.get()) b->click();
        break;
      }
      case TouchPhase::Canceled: {
        auto it = _held.find(t.fingerId);
        if (it == _held.end()) break;
        // Cancelling releases the button without a click.
        if (it->second) it->second->setHeld(false);
        _held.erase(it);
        break;
      }
    }
  }
  // Drop fingers whose touch vanished without an end (input reset) or whose button died.
  for (auto it = _held.begin(); it != _held.end();) {
    bool touching = false;
    for (int i = 0; i < Input::touchCount(); ++i)
      touching |= Input::getTouch(i).fingerId == it->first;
    if (!it->second || !touching) {
      if (it->second) it->second->setHeld(false);
      // erase() returns the next entry, so the iterator advances by itself only when the entry is
      // kept.
      it = _held.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
