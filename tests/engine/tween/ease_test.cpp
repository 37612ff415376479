// SPDX-License-Identifier: MIT
#include "engine/tween/ease.hpp"

#include <gtest/gtest.h>

#include <set>

using engine::Ease;

namespace {

// One row of expected results. The name serves both as the trace label and as the text that the
// name lookups must give and accept.
struct EaseCase {
  Ease ease;
  const char* name;
  // The standard curves' values at t = 0.25, 0.5 and 0.75, computed apart from the engine.
  double q1, half, q3;
};

// Rows can be checked against each other: an Out curve is its In curve turned round, Out(t) = 1 -
// In(1 - t). InQuad is 0.0625 at 0.25, so OutQuad is 0.9375 at 0.75. The Back and Elastic rows
// leave the 0 to 1 range on purpose.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.25, 0.5, 0.75},
    {Ease::InSine, "InSine", 0.0761204675, 0.292893219, 0.617316568},
    {Ease::OutSine, "OutSine", 0.382683432, 0.707106781, 0.923879533},
    {Ease::InOutSine, "InOutSine", 0.146446609, 0.5, 0.853553391},
    {Ease::InQuad, "InQuad", 0.0625, 0.25, 0.5625},
    {Ease::OutQuad, "OutQuad", 0.4375, 0.75, 0.9375},
    {Ease::InOutQuad, "InOutQuad", 0.125, 0.5, 0.875},
    {Ease::InCubic, "InCubic", 0.015625, 0.125, 0.421875},
    {Ease::OutCubic, "OutCubic", 0.578125, 0.875, 0.984375},
    {Ease::InOutCubic, "InOutCubic", 0.0625, 0.5, 0.9375},
    {Ease::InQuart, "InQuart", 0.00390625, 0.0625, 0.31640625},
    {Ease::OutQuart, "OutQuart", 0.68359375, 0.9375, 0.99609375},
    {Ease::InOutQuart, "InOutQuart", 0.03125, 0.5, 0.96875},
    {Ease::InQuint, "InQuint", 0.0009765625, 0.03125, 0.237304688},
    {Ease::OutQuint, "OutQuint", 0.762695312, 0.96875, 0.999023438},
    {Ease::InOutQuint, "InOutQuint", 0.015625, 0.5, 0.984375},
    {Ease::InExpo, "InExpo", 0.00552427173, 0.03125, 0.176776695},
    {Ease::OutExpo, "OutExpo", 0.823223305, 0.96875, 0.994475728},
    {Ease::InOutExpo, "InOutExpo", 0.015625, 0.5, 0.984375},
    {Ease::InCirc, "InCirc", 0.0317541634, 0.133974596, 0.338562172},
    {Ease::OutCirc, "OutCirc", 0.661437828, 0.866025404, 0.968245837},
    {Ease::InOutCirc, "InOutCirc", 0.0669872981, 0.5, 0.933012702},
    {Ease::InBack, "InBack", -0.0641365625, -0.0876975, 0.182590312},
    {Ease::OutBack, "OutBack", 0.817409688, 1.0876975, 1.06413656},
    {Ease::InOutBack, "InOutBack", -0.0996818437, 0.5, 1.09968184},
    {Ease::InElastic, "InElastic", -0.00552427173, -0.015625, 0.0883883476},
    {Ease::OutElastic, "OutElastic", 0.911611652, 1.015625, 1.00552427},
    {Ease::InOutElastic, "InOutElastic", 0.0119694444, 0.5, 0.988030556},
    {Ease::InBounce, "InBounce", 0.02734375, 0.234375, 0.52734375},
    {Ease::OutBounce, "OutBounce", 0.47265625, 0.765625, 0.97265625},
    {Ease::InOutBounce, "InOutBounce", 0.1171875, 0.5, 0.8828125},
};

TEST(Ease, EveryCurveMatchesTheStandardValuesAndEndsExactly) {
  // Collects distinct curves rather than counting rows, so a row entered twice cannot hide one
  // that is missing.
  std::set<Ease> covered;
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    covered.insert(c.ease);
    // The two ends are compared exactly, since a tween must land on its target with no rounding
    // left over. The points between are float results set against rounded decimals, so they get a
    // tolerance.
    EXPECT_EQ(engine::evaluateEase(c.ease, 0.0f), 0.0f);
    EXPECT_NEAR(engine::evaluateEase(c.ease, 0.25f), c.q1, 2e-6);
    EXPECT_NEAR(engine::evaluateEase(c.ease, 0.5f), c.half, 2e-6);
    EXPECT_NEAR(engine::evaluateEase(c.ease, 0.75f), c.q3, 2e-6);
    EXPECT_EQ(engine::evaluateEase(c.ease, 1.0f), 1.0f);
    // Out of range input is clamped, never extrapolated.
    EXPECT_EQ(engine::evaluateEase(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::evaluateEase(c.ease, 1.5f), 1.0f);
  }
  // Adding a curve to the engine without giving it a row in the table fails here.
  EXPECT_EQ(covered.size(), static_cast<size_t>(engine::kEaseCount));
}

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad); }

TEST(Ease, OvershootChangesOnlyTheBackCurves) {
  // With the usual back formula the value half way is 0.875 + overshoot / 8, so 3 gives 1.25 and 4
  // gives 1.375.
  EXPECT_LT(engine::evaluateEase(Ease::OutBack, 0.5f, 3.0f),
            engine::evaluateEase(Ease::OutBack, 0.5f, 4.0f));
  EXPECT_NEAR(engine::evaluateEase(Ease::OutBack, 0.5f, 0.0f), 0.875, 1e-6);  // cubic out
  // The overshoot argument is accepted for every curve but must not alter this one: 0.75 is the
  // same value as in the table.
  EXPECT_EQ(engine::evaluateEase(Ease::OutQuad, 0.5f, 9.0f), 0.75f);
  // However large the overshoot, the curve still has to finish on exactly 1.
  EXPECT_EQ(engine::evaluateEase(Ease::InBack, 1.0f, 5.0f), 1.0f);
}

TEST(Ease, NamesRoundTripAndAreReadWithoutRegardToCase) {
  for (const EaseCase& c : kCases) {
    EXPECT_EQ(engine::easeName(c.ease), c.name);
    // The lookup returns an optional. An empty one compares unequal to any Ease, so an
    // unrecognised name fails here too.
    EXPECT_EQ(engine::easeFromName(c.name), c.ease);
  }
  EXPECT_EQ(engine::easeFromName("outquad"), Ease::OutQuad);
  EXPECT_EQ(engine::easeFromName("INOUTBOUNCE"), Ease::InOutBounce);
}

TEST(Ease, UnknownNamesAreRefused) {
  // Only a whole name counts: a missing direction, extra letters, an inner space and a trailing
  // space are each refused, so input is not trimmed or matched by prefix.
  for (const char* bad : {"", "Quad", "OutQuadratic", "Out Quad", "Linear ", "Flash"}) {
    EXPECT_FALSE(engine::easeFromName(bad).has_value()) << bad;
  }
}

}  // namespace
