// SPDX-License-Identifier: MIT
#include "game/utility/utils.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using game::Utils;

namespace {

// Checks the number, angle, layer and random helpers and the lazy shuffle. Tables of cases hold
// the edge values, and random helpers are seeded and judged by rough counts. shuffle takes its
// generator as a callable, so ScriptedRng can dictate the draws and record the ranges asked for.
// That shows when draws are made as well as the resulting order: one for each element, as the
// iteration reaches it.
TEST(Utils, MapClampsToTheTargetRange) {
  struct Case {
    float value, fromMin, fromMax, toMin, toMax, expected;
  };
  // In {3, 0, 0, 1, 2, 1} the source range is empty and the result is toMin, with no division by
  // zero. The target range may run downwards: 2.5 is a quarter of the way from 0 to 10, and a
  // quarter of the way from 1 to 0 is 0.75.
  const Case cases[] = {
      {5, 0, 10, 100, 200, 150}, {-1, 0, 10, 100, 200, 100}, {11, 0, 10, 100, 200, 200},
      {3, 0, 0, 1, 2, 1},        {5, 0, 10, 200, 100, 150},  {2.5f, 0, 10, 1, 0, 0.75f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Utils::map(c.value, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected)
        << c.value << " in [" << c.fromMin << ", " << c.fromMax << "]";
  }
}

TEST(Utils, AnglesWrapAndUnwrap) {
  struct Case {
    float in, wrapped, unwrapped;
  };
  // The two are not mirror images. wrapAngle turns 190 into -170 but leaves -190 as it is, and
  // unwrapAngle lifts -190 to 170 but leaves 540 as it is. A full negative turn, -360, unwraps to
  // 360 and not to 0.
  const Case cases[] = {
      {190, -170, 190}, {540, 180, 540},    {-190, -190, 170}, {-30, -30, 330},
      {720, 0, 720},    {-360, -0.0f, 360}, {-90, -90, 270},   {180, 180, 180},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Utils::wrapAngle(c.in), c.wrapped) << c.in;
    EXPECT_FLOAT_EQ(Utils::unwrapAngle(c.in), c.unwrapped) << c.in;
  }
}

TEST(Utils, LayerMaskTestUsesTheLayerModulo32) {
  // 33 modulo 32 is 1, and bit 1 is set in 0b10; 32 falls on bit 0, which is clear.
  EXPECT_TRUE(Utils::checkoutLayer(0b10, 33));
  EXPECT_FALSE(Utils::checkoutLayer(0b10, 32));
  EXPECT_TRUE(Utils::checkoutLayer(1 << 8, 8));
  // Bit 31 is the sign bit of an int, so the mask is negative here and must still match.
  EXPECT_TRUE(Utils::checkoutLayer(static_cast<int>(1u << 31), 31));
  EXPECT_EQ(Utils::toInt(true), 1);
  EXPECT_FALSE(Utils::toBool(0));
  EXPECT_TRUE(Utils::toBool(-4));
}

TEST(Utils, InverseLerpProjectsOntoTheSegment) {
  // Only the part along the segment counts: 5 of 10, whatever the 3 to the side. Points beyond
  // either end are held at 0 or 1.
  EXPECT_FLOAT_EQ(Utils::InverseLerp({0, 0, 0}, {10, 0, 0}, {5, 3, 0}), 0.5f);
  EXPECT_FLOAT_EQ(Utils::InverseLerp({0, 0, 0}, {10, 0, 0}, {-5, 0, 0}), 0.0f);
  EXPECT_FLOAT_EQ(Utils::InverseLerp({0, 0, 0}, {10, 0, 0}, {50, 0, 0}), 1.0f);
}

TEST(Utils, RandomHelpersDrawFromTheSharedGenerator) {
  engine::Random::initState(3);
  std::map<int, int> signs;
  for (int i = 0; i < 400; ++i) signs[Utils::randomSign()]++;
  EXPECT_EQ(signs.size(), 2u);
  EXPECT_GT(signs[-1], 150);
  EXPECT_GT(signs[1], 150);
  engine::Vector4 c = Utils::randomColor();
  EXPECT_EQ(c.a, 1.0f);
  // A vertical axis gives a turn about y only.
  engine::Vector3 up = Utils::randomRotation({0, 1, 0}) * engine::Vec3::up;
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);
}

TEST(Utils, SetLayerRecursivelyReachesEveryDescendantAndLogsNull) {
  engine::test::TestWorld world;
  auto* root = world.create("Root");
  auto* child = world.create("Child", &root->transform());
  auto* grandchild = world.create("Grandchild", &child->transform());
  Utils::setLayerRecursively(root, 9);
  EXPECT_EQ(root->layer(), 9);
  EXPECT_EQ(grandchild->layer(), 9);
  engine::test::LogCapture log;
  Utils::setLayerRecursively(nullptr, 3);
  EXPECT_TRUE(log.contains("Obj == null"));
}

// A scripted generator: hands out the given draws and records the ranges asked for.
struct ScriptedRng {
  std::vector<int> draws;
  std::vector<std::pair<int, int>> asked;
  // The range is half-open, [lo, hi). Once the script has run out, the answer is lo, so a
  // generator without a script picks the first candidate each time.
  int operator()(int lo, int hi) {
    asked.emplace_back(lo, hi);
    int v = draws.empty() ? lo : draws.front();
    if (!draws.empty()) draws.erase(draws.begin());
    return v;
  }
};

TEST(Shuffle, YieldsEachElementOnceDrawingAsItGoes) {
  ScriptedRng rng{{1, 0, 0}, {}};
  std::vector<char> out;
  for (char c : game::shuffle(std::vector<char>{'a', 'b', 'c'}, rng)) out.push_back(c);
  // Draw 1 from [0,3) picks b, c moves into its place; 0 from [0,2) picks a; then c.
  EXPECT_EQ(out, (std::vector<char>{'b', 'a', 'c'}));
  // The range shrinks by one with each element handed out, and the last still costs a draw
  // although [0, 1) has a single outcome.
  EXPECT_EQ(rng.asked, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {0, 1}}));
}

TEST(Shuffle, EmptyDrawsNothingAndFirstElementDrawsOnce) {
  ScriptedRng rng;
  auto empty = game::shuffle(std::vector<int>{}, rng);
  EXPECT_TRUE(empty.begin() == empty.end());
  EXPECT_TRUE(rng.asked.empty());
  auto one = game::shuffle(std::vector<int>{42}, rng);
  EXPECT_EQ(*one.begin(), 42);
  EXPECT_EQ(rng.asked, (std::vector<std::pair<int, int>>{{0, 1}}));
  auto many = game::shuffle(std::vector<int>{1, 2, 3, 4}, rng);
  // Drops the draw recorded for one, so the count below belongs to the begin of many: four
  // elements, but a single draw.
  rng.asked.clear();
  (void)*many.begin();
  EXPECT_EQ(rng.asked.size(), 1u);
}

TEST(Shuffle, EveryOrderAppears) {
  std::mt19937 gen(5);
  // uniform_int_distribution includes its upper end while shuffle passes an exclusive one, hence
  // hi - 1.
  auto rng = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(gen); };
  std::map<std::vector<int>, int> orders;
  auto s = game::shuffle(std::vector<int>{1, 2, 3}, rng);
  // Each pass over the same s shuffles afresh. Six orders share 600 passes, about 100 each, and
  // the limit of 60 allows for chance.
  for (int i = 0; i < 600; ++i) {
    std::vector<int> order;
    for (int v : s) order.push_back(v);
    orders[order]++;
  }
  EXPECT_EQ(orders.size(), 6u);
  for (auto& [order, count] : orders) EXPECT_GT(count, 60);
}

}  // namespace
