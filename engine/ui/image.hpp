// SPDX-License-Identifier: MIT
// A drawn rectangle: a plain colour, a sprite, or a procedural shape (rounded rectangle,
// circle), optionally filled only in part (progress bars, meters), horizontally,
// vertically or radially.
#pragma once

#include <memory>

#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

enum class ImageShape { Rectangle, RoundedRectangle, Circle };
enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts. Default means left for horizontal, bottom for vertical and top
// for radial fills.
enum class FillOrigin { Default, Left, Right, Bottom, Top };

// The rule the shader applies: is the normalised point (0, 0 lower-left, 1, 1 upper-right
// of the image) inside the filled part?
bool fillContains(FillMethod method, FillOrigin origin, bool clockwise, float amount,
                  Vector2 point);
// The filled part of a linear fill, normalised; the whole rectangle for a radial one.
Rect linearFillRect(FillMethod method, FillOrigin origin, float amount);
// Radians clockwise from the top at which a radial fill starts.
float radialStartAngle(FillOrigin origin);

class Image final : public Graphic {
 public:
  std::string typeName() const override { return "Image"; }

  const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
  void setSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
  ImageShape shape() const { return _shape; }
  void setShape(ImageShape s) { _shape = s; }
  // Canvas units; clamped to half the shorter side when drawn.
  float cornerRadius() const { return _cornerRadius; }
  void setCornerRadius(float r) { _cornerRadius = r; }

  ImageType type() const { return _type; }
  void setType(ImageType t) { _type = t; }
  FillMethod fillMethod() const { return _fillMethod; }
  void setFillMethod(FillMethod m) { _fillMethod = m; }
  FillOrigin fillOrigin() const { return _fillOrigin; }
  void setFillOrigin(FillOrigin o) { _fillOrigin = o; }
  // Radial fills only.
  bool fillClockwise() const { return _fillClockwise; }
  void setFillClockwise(bool c) { _fillClockwise = c; }
  // 0 to 1; values outside are clamped.
  float fillAmount() const { return _fillAmount; }
  void setFillAmount(float a);

  // Draw the sprite at its own aspect ratio, centred in the rectangle.
  bool preserveAspect() const { return _preserveAspect; }
  void setPreserveAspect(bool p) { _preserveAspect = p; }
  // Sizes the rectangle to the sprite's pixels (nothing without a sprite).
  void setNativeSize();

  // The rectangle actually drawn (preserveAspect fits the sprite in), in the element's units.
  Rect drawnRect(const Rect& rect) const;
  void populate(std::vector<detail::UiQuad>& out, const Rect& rect) const override;
  std::shared_ptr<const Texture> spriteTexture() const override {
    return _sprite ? _sprite->texture() : nullptr;
  }

 private:
  std::shared_ptr<Sprite> _sprite;
  ImageShape _shape = ImageShape::Rectangle;
  float _cornerRadius = 0;
  ImageType _type = ImageType::Simple;
  FillMethod _fillMethod = FillMethod::Horizontal;
  FillOrigin _fillOrigin = FillOrigin::Default;
  bool _fillClockwise = true;
  float _fillAmount = 1.0f;
  bool _preserveAspect = false;
};

}  // namespace engine
