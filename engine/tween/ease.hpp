// SPDX-License-Identifier: MIT
// Easing curves by name: the standard Penner set, plus the name table scene files use.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// What a tween uses when nobody picks a curve ("the tweening library's default ease").
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// The usual back overshoot: about 10% past the target.
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased fraction for `t` in [0, 1]; t is clamped, and every curve gives exactly 0 at 0
// and exactly 1 at 1 so that tweens land on their end values. `overshoot` only affects the
// back curves.
float evaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

// "OutQuad" and the like, as scene files write them; case-insensitive. Nothing for an
// unknown name: the caller reports it with the file and field.
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease ease);

}  // namespace engine
