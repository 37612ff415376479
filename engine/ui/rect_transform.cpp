// SPDX-License-Identifier: MIT
// Layout maths of rect transforms.
#include "engine/ui/rect_transform.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {

// Turns anchors, pivot, offset and size into rectangles and matrices that place an element in its
// parent, its canvas and on the screen. Sizes resolve upwards: rect() asks parentRect(), which
// asks the parent's rect(), until a root canvas supplies its size. Positions go the same way,
// localToCanvasMatrix() chaining localToParentMatrix() through the parents, and the canvas then
// converts to or from pixels. Results are computed on demand from the fields, so no call order is
// needed after a setter.
Matrix3 translation2(Vector2 t) {
  Matrix3 m(1.0f);
  m[2] = Vector3(t, 1.0f);
  return m;
}

// The canvas this object's layout is measured in: the object's own Canvas when it is the
// root of one.
Canvas* rootCanvasOf(const GameObject& object) {
  // The walk goes on to the topmost object and later finds overwrite earlier ones, so with nested
  // canvases the outermost wins.
  Canvas* found = nullptr;
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (Canvas* c = o->getComponent<Canvas>()) found = c;
  }
  return found;
}

}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
  GameObject* p = gameObject().parent();
  return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return rootCanvasOf(gameObject()); }

Rect RectTransform::parentRect() const {
  GameObject* p = gameObject().parent();
  if (!p) return {};
  // A nested canvas fails this test and is measured as an ordinary element through its
  // RectTransform.
  if (Canvas* c = p->getComponent<Canvas>(); c && c == rootCanvasOf(*p)) {
    // A canvas's own units start at its lower-left corner.
    Vector2 s = c->size();
    return {0, 0, s.x, s.y};
  }
  if (RectTransform* r = p->getComponent<RectTransform>()) return r->rect();
  return {};
}

Rect RectTransform::rect() const {
  if (Canvas* c = gameObject().getComponent<Canvas>(); c && c == canvas()) {
    // A root canvas's object is laid out by the canvas, not by its own fields.
    Vector2 s = c->size();
    return {0, 0, s.x, s.y};
  }
  Rect parent = parentRect();
  Vector2 a0 = parent.pointAt(_anchorMin);
  Vector2 a1 = parent.pointAt(_anchorMax);
  Vector2 size = (a1 - a0) + _sizeDelta;
  // The pivot is the origin of local units. In an 800 by 600 parent, anchors (0, 0) and (1, 1)
  // with a sizeDelta of (-20, -20) give a size of 780 by 580, and a centred pivot puts the
  // lower-left corner at (-390, -290).
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

// Inverts the size sum in rect(): with anchors 800 apart, asking for 780 stores -20. The stored
// delta is relative, so the size still follows the parent afterwards.
void RectTransform::setSize(Vector2 size) {
  Rect parent = parentRect();
  Vector2 span = parent.pointAt(_anchorMax) - parent.pointAt(_anchorMin);
  _sizeDelta = size - span;
}

float RectTransform::localRotationDegrees() const {
  // The angle that the local X axis makes on the screen plane.
  Vector3 x = transform().localRotation() * Vec3::right;
  return std::atan2(x.y, x.x) * kRad2Deg;
}

void RectTransform::setLocalRotationDegrees(float degrees) {
  // Replaces the whole local rotation, so a tilt about X or Y is lost.
  transform().setLocalRotation(angleAxis(degrees, Vec3::forward));
}

Matrix3 RectTransform::localToParentMatrix() const {
  if (Canvas* c = gameObject().getComponent<Canvas>(); c && c == canvas()) return Matrix3(1.0f);
  Rect parent = parentRect();
  Vector2 a0 = parent.pointAt(_anchorMin);
  Vector2 a1 = parent.pointAt(_anchorMax);
  // For a stretched element the reference lies between the anchors in the pivot's proportions;
  // with equal anchors it is the anchor point itself.
  Vector2 reference = a0 + (a1 - a0) * _pivot;
  Vector2 pivotInParent = reference + _anchoredPosition;

  // Rotation and scale come from the Transform (see the header); only their projection on
  // the screen plane matters.
  const Quaternion& q = transform().localRotation();
  Vector3 s = transform().localScale() * _extraScale;
  // Scale is applied before rotation, and dropping z afterwards foreshortens a tilted element: a
  // 60 degree turn about Y halves its width.
  Vector3 ax = q * Vector3(s.x, 0, 0);
  Vector3 ay = q * Vector3(0, s.y, 0);
  Matrix3 m(1.0f);
  m[0] = Vector3(ax.x, ax.y, 0);
  m[1] = Vector3(ay.x, ay.y, 0);
  // The translation goes on the left so that rotation and scale happen about the pivot, which is
  // the local origin.
  return translation2(pivotInParent) * m;
}

Matrix3 RectTransform::localToCanvasMatrix() const {
  Matrix3 m = localToParentMatrix();
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    Canvas* c = o->getComponent<Canvas>();
    // The root canvas's units are the target, so its own layout is not multiplied in.
    if (c && c == rootCanvasOf(*o)) break;
    const RectTransform* r = o->getComponent<RectTransform>();
    if (!r) break;
    // Parents multiply on the left because their maps apply after the child's.
    m = r->localToParentMatrix() * m;
  }
  return m;
}

Rect RectTransform::canvasRect() const {
  Matrix3 m = localToCanvasMatrix();
  Rect r = rect();
  // All four corners are needed since rotation can make any of them the extreme: a 100 by 100
  // square turned 45 degrees has bounds about 141 wide.
  Vector2 c[4] = {transformPoint2(m, r.min()), transformPoint2(m, {r.xMin(), r.yMax()}),
                  transformPoint2(m, r.max()), transformPoint2(m, {r.xMax(), r.yMin()})};
  Vector2 lo = c[0], hi = c[0];
  for (const Vector2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect::minMax(lo, hi);
}

void RectTransform::screenCorners(Vector2 out[4]) const {
  Matrix3 m = localToCanvasMatrix();
  Canvas* c = canvas();
  Rect r = rect();
  Vector2 local[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
  for (int i = 0; i < 4; ++i) {
    Vector2 p = transformPoint2(m, local[i]);
    out[i] = c ? c->canvasToScreen(p) : p;
  }
}

Rect RectTransform::screenRect() const {
  Vector2 c[4];
  screenCorners(c);
  Vector2 lo = c[0], hi = c[0];
  for (const Vector2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect::minMax(lo, hi);
}

Vector2 RectTransform::screenPosition() const {
  Vector2 p = transformPoint2(localToCanvasMatrix(), {0, 0});
  Canvas* c = canvas();
  return c ? c->canvasToScreen(p) : p;
}

void RectTransform::setScreenPosition(Vector2 screen) {
  _anchoredPosition = anchoredPositionForScreenPoint(screen);
}

Vector2 RectTransform::anchoredPositionForScreenPoint(Vector2 screen) const {
  // Solve in the parent's units: the pivot's place there is the reference point plus the
  // anchored position.
  RectTransform* parent = parentRectTransform();
  Canvas* root = canvas();
  // Directly under the root canvas, parent units already are canvas units, so the identity serves.
  bool parentIsCanvas = !parent || (root && &parent->gameObject() == &root->gameObject());
  Matrix3 parentToCanvas = parentIsCanvas ? Matrix3(1.0f) : parent->localToCanvasMatrix();
  Vector2 inCanvas = root ? root->screenToCanvas(screen) : screen;
  float det = glm::determinant(parentToCanvas);
  // A flattened parent has no inverse, so the current position is kept.
  if (std::fabs(det) < 1e-12f) return _anchoredPosition;
  Vector2 inParent = transformPoint2(glm::inverse(parentToCanvas), inCanvas);
  Matrix3 now = localToParentMatrix();
  Vector2 pivotInParent{now[2].x, now[2].y};
  // Moves by the difference between target and present pivot, which leaves the anchors' reference
  // out of the sum: position (10, 0) with the pivot at (410, 300) and a target of (450, 320) gives
  // (50, 20).
  return _anchoredPosition + inParent - pivotInParent;
}

bool RectTransform::screenToLocal(Vector2 screen, Vector2& local) const {
  Matrix3 m = localToCanvasMatrix();
  // On failure `local` is left unwritten, so callers must test the result first, as
  // containsScreenPoint() does.
  if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
  Canvas* c = canvas();
  Vector2 inCanvas = c ? c->screenToCanvas(screen) : screen;
  local = transformPoint2(glm::inverse(m), inCanvas);
  return true;
}

bool RectTransform::containsScreenPoint(Vector2 screen) const {
  Vector2 local;
  return screenToLocal(screen, local) && rect().contains(local);
}

}  // namespace engine
