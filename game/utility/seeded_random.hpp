// SPDX-License-Identifier: MIT
// A generator of its own for a draw that must leave the game's shared random sequence alone
// and still replay: a run (a replay, a seed played again) draws the same numbers.
#pragma once

#include <cstdint>
#include <random>

namespace game {

class SeededRandom {
 public:
  // Started from the run's seed and the draw's number, which tells one owner's draws apart.
  static SeededRandom forDraw(uint32_t drawNumber);
  explicit SeededRandom(uint32_t seed) : _engine(seed) {}

  // Integer in [lo, hi); lo when hi <= lo. Drawn by rejection, which the standard library's
  // distributions do differently from one library to another (the browser build's included).
  int operator()(int lo, int hi);

 private:
  std::mt19937 _engine;
};

}  // namespace game
