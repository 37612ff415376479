// SPDX-License-Identifier: MIT
// The sky gradient: the horizon colour at eye level, blending to the sky colour straight up
// and to the ground colour straight down. The GPU shader computes the same formula.
#pragma once

#include "engine/render/material.hpp"

namespace engine {

struct SkyColors {
  Color sky;
  Color horizon;
  Color ground;
  float exponent = 1.0f;
  // With fog on, the fog colour covers the sky below the horizon and fades out up to this
  // height (the sine of the elevation).
  float fogBand = 0.06f;
};

// A sky material's colours; missing ones fall back to its main colour.
SkyColors skyColors(const Material& sky);
// The colour seen looking along `direction` (need not be unit length).
Color skyColor(const SkyColors& colors, const Vector3& direction);
// The same with the scene fog's colour risen into it at the horizon (as drawn with fog on).
Color skyColor(const SkyColors& colors, const Vector3& direction, const Color& fog);

}  // namespace engine
