// SPDX-License-Identifier: MIT
// The one shared random generator. Seeded, and the same draws on every machine, so that a
// run replays exactly from its seed and input script.
#pragma once

#include <cstdint>
#include <random>

#include "engine/math/math.hpp"

namespace engine {

class Random {
 public:
  static void initState(uint32_t seed);
  // The seed of the last initState: what generators of their own start from, so that their
  // draws leave the shared sequence alone and still come out the same in every run.
  static uint32_t seed();
  // Integer in [min, max); min when max <= min.
  static int range(int min, int max);
  // Float in [min, max], both ends included.
  static float range(float min, float max);
  // Float in [0, 1], both ends included.
  static float value();
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  static Vector3 onUnitSphere();
  // A uniformly distributed rotation.
  static Quaternion rotation();
  // The generator itself, for algorithms that take one.
  static std::mt19937& generator();
  // Next raw 32-bit value.
  static uint32_t next();
};

}  // namespace engine
