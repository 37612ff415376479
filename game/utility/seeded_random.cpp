// SPDX-License-Identifier: MIT
#include "game/utility/seeded_random.hpp"

#include "engine/core/random.hpp"

namespace game {

// Gives a draw its own generator, seeded from the run's seed mixed with the draw number, and turns
// its raw output into bounded integers without modulo bias.
SeededRandom SeededRandom::forDraw(uint32_t drawNumber) {
  return SeededRandom(engine::Random::seed() ^ (0x9E3779B9u * drawNumber));
}

int SeededRandom::operator()(int lo, int hi) {
  if (hi <= lo) return lo;
  const auto span = static_cast<uint32_t>(hi - lo);
  // Last value of the largest whole multiple of span: 4294967291 for span 6, so each remainder is
  // equally likely.
  const uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % span + 1) % span;
  uint32_t x;
  do {
    x = static_cast<uint32_t>(_engine());
  } while (x > limit);
  return lo + static_cast<int>(x % span);
}

}  // namespace game
