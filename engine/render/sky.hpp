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
};

// A sky material's colours; missing ones fall back to its main colour.
SkyColors skyColors(const Material& sky);
// The colour seen looking along `direction` (need not be unit length).
Color skyColor(const SkyColors& colors, const Vector3& direction);

}  // namespace engine
