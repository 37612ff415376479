// SPDX-License-Identifier: MIT
// The easing curves, written from their standard definitions.
#include "engine/tween/ease.hpp"

#include <array>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float outBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    // Centres the second arc on zero, where its low point is 0.75. For t = 0.5 the shifted t is
    // about -0.04545, and the result is 0.015625 + 0.75 = 0.765625.
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// A name's position is the numeric value of its Ease, as easeFromName and easeName both convert by
// index. Reordering this list or the enum alone would silently pair names with the wrong curves.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// Maps progress t to an eased fraction, clamping t outside 0 to 1 to the ends; overshoot matters
// only to the Back curves. Back and Elastic results can leave the 0 to 1 range, so callers must
// not assume it. The negated first test also sends NaN to 0.
float evaluateEase(Ease ease, float t, float overshoot) {
  // The ends are answered here rather than by the formulas: several curves (expo, elastic,
  // back with a custom overshoot) only approach 0 or 1 in floating point.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // The in-out power curves join two halves at 0.5. The first factor is 2 to the power minus
      // one (2, 4, 8, 16), so both formulas give 0.5 at the middle; here t = 0.75 gives 1 - 0.25 /
      // 2 = 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint:
      return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      // The early returns keep t strictly between 0 and 1, so the square root never gets a
      // negative argument.
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    case Ease::InBack: {
      float c3 = overshoot + 1.0f;
      // The cubic's factor is one more than the overshoot, so the curve ends at 1 for any
      // overshoot. With overshoot 1.70158, t = 0.5 gives about 0.3377 - 0.4254 = -0.0877, a dip
      // below the start.
      return c3 * t * t * t - overshoot * t * t;
    }
    case Ease::OutBack: {
      float c3 = overshoot + 1.0f;
      float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + overshoot * u * u;
    }
    case Ease::InOutBack: {
      // The in-out form scales the overshoot so that each half overshoots as much as the
      // one-sided curves do.
      float c2 = overshoot * 1.525f;
      if (t < 0.5f) {
        float u = 2.0f * t;
        return u * u * ((c2 + 1.0f) * u - c2) / 2.0f;
      }
      // u runs from -1 to 0 in this half. At t = 0.5 it is -1 and the bracket is -(c2 + 1) + c2 +
      // 2 = 1, giving 0.5, where the first half also ends.
      float u = 2.0f * t - 2.0f;
      return (u * u * ((c2 + 1.0f) * u + c2) + 2.0f) / 2.0f;
    }
    case Ease::InElastic: {
      // One wave lasts 0.3 of t. The offset 10.75 puts the sine at -1 when t = 1, because -0.75 *
      // c4 is -pi/2, so the curve arrives at 1.
      constexpr float c4 = 2.0f * kPi / 3.0f;
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
    }
    case Ease::OutElastic: {
      constexpr float c4 = 2.0f * kPi / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    }
    case Ease::InOutElastic: {
      // The offset 11.125 plays the same part at the middle: -1.125 * c5 is -pi/2, so both halves
      // give 0.5 at t = 0.5.
      constexpr float c5 = 2.0f * kPi / 4.5f;
      if (t < 0.5f)
        return -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f;
      return std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5) / 2.0f +
             1.0f;
    }
    case Ease::InBounce:
      // The out curve reversed in both time and value: t = 0.5 gives 1 - 0.765625 = 0.234375.
      return 1.0f - outBounce(1.0f - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only by an Ease value that matches no case, such as one cast from a stray integer; it
  // then moves linearly.
  return t;
}

std::optional<Ease> easeFromName(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (equalsIgnoreCase(kNames[static_cast<size_t>(i)], name)) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

std::string_view easeName(Ease ease) {
  int i = static_cast<int>(ease);
  // The range check keeps a value cast from an arbitrary integer from indexing outside kNames.
  if (i < 0 || i >= kEaseCount) return "Unknown";
  return kNames[static_cast<size_t>(i)];
}

}  // namespace engine
