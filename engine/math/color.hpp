// SPDX-License-Identifier: MIT
// Colours as the game writes them: RGBA floats in [0, 1], in display (gamma) space, and the
// "#rrggbb" / "#rrggbbaa" text form that every asset file (scenes, materials, sprites) uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.hpp"

namespace engine {

// A plain vec4 so that tweens, lerps and the reflection layer treat it as one.
using Color = Vector4;

namespace Colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1};
}  // namespace Colors

// "#rgb", "#rrggbb" or "#rrggbbaa" (the '#' is optional); nothing on anything else.
std::optional<Color> parseHexColor(std::string_view text);
// "#rrggbbaa", each channel rounded to the nearest of 256 steps.
std::string toHexColor(const Color& c);
// Channels clamped to [0, 1].
Color saturate(const Color& c);

}  // namespace engine
