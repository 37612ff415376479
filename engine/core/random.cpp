// SPDX-License-Identifier: MIT
#include "engine/core/random.hpp"

#include <cmath>

namespace engine {

namespace {
std::mt19937& gen() {
  static std::mt19937 g(12345u);
  return g;
}

// Starts at the same number as gen(), so seed() is right even before the first initState.
// Reseeding through generator() does not update it.
uint32_t& lastSeed() {
  static uint32_t s = 12345u;
  return s;
}

}  // namespace

void Random::initState(uint32_t seed) {
  lastSeed() = seed;
  gen().seed(seed);
}
uint32_t Random::seed() { return lastSeed(); }
std::mt19937& Random::generator() { return gen(); }
uint32_t Random::next() { return static_cast<uint32_t>(gen()()); }

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Rejection sampling: std's distributions differ between library versions, and a
  // plain modulo favours small values.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // The largest multiple of span within 2^32. For range(-2, 5) span is 7 and limit 4294967292, so
  // the top four raw values are redrawn; a draw of 9 gives 9 % 7 = 2, hence 0.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t x;
  do {
    x = next();
  } while (x >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(x % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(next()) / 4294967295.0); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

// Draws from the enclosing cube until a point falls in the ball, about half the time, so the
// number of values consumed varies.
Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float len = glm::length(p);
    // Too short a vector has no dependable direction and could divide by zero, so it is drawn
    // again.
    if (len > 1e-4f) return p / len;
  }
}

Quaternion Random::rotation() {
  // Shoemake's uniform quaternion.
  float u1 = value(), u2 = value() * 6.2831853f, u3 = value() * 6.2831853f;
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return glm::normalize(
      Quaternion(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace engine
