// SPDX-License-Identifier: MIT
#include "engine/ui/ui_tweens.hpp"

#include "engine/tween/tweens.hpp"

namespace engine {

// Every tween holds a Ref to its element: once the element is destroyed the tween ends
// without touching it or running its callbacks.
Tween UiTweens::colorTo(Graphic& graphic, const Color& color, float duration) {
  // The callbacks copy this handle instead of capturing `graphic`, since they run after this
  // function has returned, when that reference may dangle.
  Ref<Graphic> g(&graphic);
  return Tweens::colorTo(
      graphic, [g] { return g ? g->color() : Color(0); },
      [g](const Vector4& c) {
        if (g) g->setColor(c);
      },
      color, duration);
}

// Only the alpha is given as a target, yet the callbacks read and write the whole colour, so this
// and a colorTo on one graphic write the same value.
Tween UiTweens::fadeTo(Graphic& graphic, float alpha, float duration) {
  Ref<Graphic> g(&graphic);
  return Tweens::fadeTo(
      graphic, [g] { return g ? g->color() : Color(0); },
      [g](const Vector4& c) {
        if (g) g->setColor(c);
      },
      alpha, duration);
}

Tween UiTweens::fillTo(Image& image, float fillAmount, float duration) {
  Ref<Image> i(&image);
  // The 0 is only a return value for when the image is gone. The target is passed on unclamped.
  return Tweens::floatTo(
      image, [i] { return i ? i->fillAmount() : 0.0f; },
      [i](float v) {
        if (i) i->setFillAmount(v);
      },
      fillAmount, duration);
}

Tween UiTweens::anchorPosTo(RectTransform& rect, const Vector2& anchoredPosition, float duration) {
  Ref<RectTransform> r(&rect);
  return Tweens::vector2To(
      rect, [r] { return r ? r->anchoredPosition() : Vector2(0); },
      [r](const Vector2& p) {
        if (r) r->setAnchoredPosition(p);
      },
      anchoredPosition, duration);
}

Tween UiTweens::counterTo(Text& text, int64_t from, int64_t to, float duration, std::string suffix,
                          bool separators) {
  Ref<Text> t(&text);
  // With no getter, counting starts at `from` whatever the text shows. Each string replaces the
  // whole text: 0 to 100 with "%" ends on "100%".
  return Tweens::counterTo(
      text, from, to, duration,
      [t](const std::string& s) {
        if (t) t->setText(s);
      },
      std::move(suffix), separators);
}

}  // namespace engine
