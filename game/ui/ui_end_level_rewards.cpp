// SPDX-License-Identifier: MIT
#include "game/ui/ui_end_level_rewards.hpp"

#include <algorithm>

namespace game::end_level {

ClaimSplit splitClaim(int reward, int maxCoins) {
  if (reward <= 0) return {};
  const int coins = std::clamp(reward, 1, std::max(1, maxCoins));
  return {coins, reward - coins};
}

MeterStep stepMeter(int stored, int delta) {
  MeterStep step;
  step.from = std::clamp(stored, 0, 100);
  // In 64 bits: a huge step from the scene must not wrap round to an empty meter.
  step.to =
      static_cast<int>(std::clamp<long long>(static_cast<long long>(step.from) + delta, 0, 100));
  step.full = step.to >= 100;
  step.stored = step.full ? 0 : step.to;
  return step;
}

}  // namespace game::end_level
