// SPDX-License-Identifier: MIT
// Tweens of interface elements: colours and fades of images and texts, fill amounts,
// anchored positions, and a text that counts. Each stops with its element.
#pragma once

#include <cstdint>
#include <string>

#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class UiTweens {
 public:
  static Tween colorTo(Graphic& graphic, const Color& color, float duration);
  static Tween fadeTo(Graphic& graphic, float alpha, float duration);
  static Tween fillTo(Image& image, float fillAmount, float duration);
  static Tween anchorPosTo(RectTransform& rect, const Vector2& anchoredPosition, float duration);
  // The text shows the integers from `from` to `to`, grouped with the locale's thousands
  // separator (when `separators`), each followed by `suffix` (e.g. "%").
  static Tween counterTo(Text& text, int64_t from, int64_t to, float duration,
                         std::string suffix = {}, bool separators = true);
};

}  // namespace engine
