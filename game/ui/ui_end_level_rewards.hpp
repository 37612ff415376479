// SPDX-License-Identifier: MIT
// The arithmetic behind the end-of-level screen, apart from any display so that it can be
// checked on its own: how a claim splits into flying coins and cash paid at once, and how a
// percent meter steps from one level to the next.
#pragma once

namespace game::end_level {

struct ClaimSplit {
  int coins = 0;   // coin images that fly, one cash each
  int atOnce = 0;  // added without a flight, so that the whole reward is paid
};

// A reward of 0 or less pays nothing; a coin cap below 1 still lets one coin fly.
ClaimSplit splitClaim(int reward, int maxCoins);

struct MeterStep {
  int from = 0;  // the percent shown first
  int to = 0;    // the percent the meter fills to, never above 100
  bool full = false;
  int stored = 0;  // what the store keeps for the next level
};

// `stored` is what the store held; a damaged value outside 0..100 is read as the nearest end
// of the meter rather than shown as, say, 250%.
MeterStep stepMeter(int stored, int delta);

}  // namespace game::end_level
