// SPDX-License-Identifier: MIT
// Image geometry: aspect fitting, fills and shapes.
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.hpp"

namespace engine {

namespace {

// Turns an image's settings into at most one quad: populate() fits the sprite's aspect, picks the
// corner radius, then cuts the quad for a linear fill or passes a radial fill on as angles.
// fillContains() answers for a single point by the same rules, sharing linearFillRect() and
// radialStartAngle() with populate(). Fill positions are normalised with y up, and angles run
// clockwise from the top.
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// An explicit origin comes back unchanged even if it does not suit the method; the callers settle
// that case.
FillOrigin resolve(FillMethod m, FillOrigin o) {
  if (o != FillOrigin::Default) return o;
  switch (m) {
    case FillMethod::Horizontal:
      return FillOrigin::Left;
    case FillMethod::Vertical:
      return FillOrigin::Bottom;
    case FillMethod::Radial360:
      return FillOrigin::Top;
  }
  return o;
}

}  // namespace

float radialStartAngle(FillOrigin origin) {
  switch (resolve(FillMethod::Radial360, origin)) {
    case FillOrigin::Right:
      return kTau * 0.25f;
    case FillOrigin::Bottom:
      return kTau * 0.5f;
    case FillOrigin::Left:
      return kTau * 0.75f;
    default:
      return 0.0f;
  }
}

// For example, a horizontal fill of 0.25 from the right gives {0.75, 0, 0.25, 1}.
Rect linearFillRect(FillMethod method, FillOrigin origin, float amount) {
  float a = std::clamp(amount, 0.0f, 1.0f);
  FillOrigin o = resolve(method, origin);
  if (method == FillMethod::Horizontal) {
    // A vertical origin makes no sense for a horizontal fill: it counts as the default.
    return o == FillOrigin::Right ? Rect{1 - a, 0, a, 1} : Rect{0, 0, a, 1};
  }
  if (method == FillMethod::Vertical) {
    return o == FillOrigin::Top ? Rect{0, 1 - a, 1, a} : Rect{0, 0, 1, a};
  }
  return {0, 0, 1, 1};
}

bool fillContains(FillMethod method, FillOrigin origin, bool clockwise, float amount, Vector2 p) {
  float a = std::clamp(amount, 0.0f, 1.0f);
  // Without this, an empty radial fill would still contain the points on its starting edge, where
  // t is 0.
  if (a <= 0) return false;
  if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) return false;
  if (method != FillMethod::Radial360) return linearFillRect(method, origin, a).contains(p);
  if (a >= 1) return true;
  // Clockwise angle from the top, as the shader measures it.
  float angle = std::atan2(p.x - 0.5f, p.y - 0.5f);
  float rel = (clockwise ? 1.0f : -1.0f) * (angle - radialStartAngle(origin));
  // Wraps the turn into 0 to 1. With a quarter fill from the top, the point (1, 0.5) has the angle
  // pi/2: clockwise t is 0.25, inside; counter-clockwise -0.25 wraps to 0.75, outside.
  float t = rel / kTau - std::floor(rel / kTau);
  return t <= a;
}

void Image::setFillAmount(float a) { _fillAmount = std::clamp(a, 0.0f, 1.0f); }

void Image::setNativeSize() {
  RectTransform* r = rectTransform();
  if (!_sprite || !r) return;
  // The anchors stay; the size becomes the sprite's.
  r->setSize(_sprite->nativeSize());
}

Rect Image::drawnRect(const Rect& rect) const {
  if (!_preserveAspect || !_sprite) return rect;
  Vector2 native = _sprite->nativeSize();
  if (native.x <= 0 || native.y <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  // The smaller ratio lets both sides fit: a 200 x 100 sprite in a 100 x 100 rectangle gets k =
  // 0.5 and is drawn 100 x 50, with 25 free above and below.
  float k = std::min(rect.width / native.x, rect.height / native.y);
  Vector2 size = native * k;
  Vector2 c = rect.center();
  return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

void Image::populate(std::vector<detail::UiQuad>& out, const Rect& rect) const {
  detail::UiQuad q;
  q.kind = _sprite ? detail::UiQuadKind::Sprite : detail::UiQuadKind::Shape;
  q.shape = drawnRect(rect);
  // shape stays whole, so a linear fill cuts the image off without squeezing its corners; only
  // drawn shrinks.
  q.drawn = q.shape;
  if (_sprite) q.uv = _sprite->uvRect();
  q.color = drawColor();
  float shortHalf = std::min(q.shape.width, q.shape.height) * 0.5f;
  switch (_shape) {
    case ImageShape::Rectangle:
      q.radius = 0;
      break;
    case ImageShape::RoundedRectangle:
      q.radius = std::clamp(_cornerRadius, 0.0f, shortHalf);
      break;
    case ImageShape::Circle:
      // In a rectangle that is not square this gives a pill: 100 x 40 has radius 20 and straight
      // long sides.
      q.radius = shortHalf;
      break;
  }
  if (_type == ImageType::Filled) {
    if (_fillAmount <= 0) return;
    if (_fillMethod == FillMethod::Radial360) {
      // A full radial fill keeps the quad's default radial fields and is drawn like an unfilled
      // image.
      if (_fillAmount < 1) {
        q.radialAmount = _fillAmount;
        q.radialStart = radialStartAngle(_fillOrigin);
        q.radialClockwise = _fillClockwise;
      }
    } else {
      Rect n = linearFillRect(_fillMethod, _fillOrigin, _fillAmount);
      q.drawn = Rect::minMax(q.shape.pointAt(n.min()), q.shape.pointAt(n.max()));
    }
  }
  out.push_back(q);
}

}  // namespace engine
