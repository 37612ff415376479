// SPDX-License-Identifier: MIT
// Reading and comparing pixels of a drawn frame, for the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "engine/math/color.hpp"
#include "engine/math/math.hpp"
#include "engine/render/renderer.hpp"

namespace engine::test {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The frame's rows run from the top; tests count y from the bottom, as screen points do.
inline Rgb pixel(const PixelImage& img, int x, int yFromBottom) {
  int y = img.height - 1 - yFromBottom;
  const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
  return {p[0], p[1], p[2]};
}

inline Rgb pixel(const PixelImage& img, Vector2 screen) {
  return pixel(img, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

// Every channel within `tolerance` (of 255) of the colour.
inline ::testing::AssertionResult near(const Rgb& got, const Color& want, int tolerance = 3) {
  const Rgb w{int(std::lround(want.r * 255)), int(std::lround(want.g * 255)),
              int(std::lround(want.b * 255))};
  if (std::abs(w.r - got.r) <= tolerance && std::abs(w.g - got.g) <= tolerance &&
      std::abs(w.b - got.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got << ", want " << w << " ± " << tolerance;
}

}  // namespace engine::test
