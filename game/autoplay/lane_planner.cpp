// SPDX-License-Identifier: MIT
#include "game/autoplay/lane_planner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace game {

// At least one slice and one lane, so that the planner always has a first and a last slice to read
// and laneAt a valid range to clamp to. `_cost` is sized from the clamped members, which must stay
// declared before it. Both spacings are divided by later and must not be zero.
LaneGrid::LaneGrid(int slices, int lanes, float firstLane, float laneSpacing, float sliceLength)
    : _slices(std::max(slices, 1)),
      _lanes(std::max(lanes, 1)),
      _firstLane(firstLane),
      _laneSpacing(laneSpacing),
      _sliceLength(sliceLength),
      _cost(static_cast<size_t>(_slices) * static_cast<size_t>(_lanes), 0.0f) {}

// With lanes from -1.2 in steps of 0.3, offset 0.4 gives 1.6 / 0.3 = 5.33, so lane 5, which lies
// at 0.3.
int LaneGrid::laneAt(float offset) const {
  const int lane = static_cast<int>(std::lround((offset - _firstLane) / _laneSpacing));
  return std::clamp(lane, 0, _lanes - 1);
}

// Only slices standing inside the range count: with 1 m slices, 2.3 to 4.7 marks slices 3 and 4,
// and 0.2 to 0.8 marks none. Overlapping areas add up.
void LaneGrid::addArea(float from, float to, float left, float right, float cost) {
  if (to < from || right < left) return;
  const int s0 = std::max(0, static_cast<int>(std::ceil(from / _sliceLength)));
  const int s1 = std::min(_slices - 1, static_cast<int>(std::floor(to / _sliceLength)));
  for (int s = s0; s <= s1; ++s) {
    for (int l = 0; l < _lanes; ++l) {
      const float offset = laneOffset(l);
      if (offset >= left && offset <= right) add(s, l, cost);
    }
  }
}

void LaneGrid::clear() { std::fill(_cost.begin(), _cost.end(), 0.0f); }

// The route is copied out, since the one plan() refers to goes away with this local planner.
LaneRoute planLanes(const LaneGrid& grid, int startLane, int maxStep, float stepCost) {
  LanePlanner planner;
  return planner.plan(grid, startLane, maxStep, stepCost);
}

const LaneRoute& LanePlanner::plan(const LaneGrid& grid, int startLane, int maxStep,
                                   float stepCost) {
  const int slices = grid.slices();
  const int lanes = grid.lanes();
  startLane = std::clamp(startLane, 0, lanes - 1);
  // With no negative step a cell can at least keep its own lane, so the search below always has a
  // candidate.
  maxStep = std::max(maxStep, 0);
  constexpr float kUnreached = std::numeric_limits<float>::infinity();
  // Planned backwards: best[s][l] is the cheapest cost from cell (s, l) to the last slice.
  std::vector<float>& best = _best;
  std::vector<int>& next = _next;
  best.assign(static_cast<size_t>(slices) * lanes, kUnreached);
  next.assign(static_cast<size_t>(slices) * lanes, -1);
  auto at = [lanes](int s, int l) { return static_cast<size_t>(s) * lanes + l; };
  for (int l = 0; l < lanes; ++l) best[at(slices - 1, l)] = grid.cost(slices - 1, l);
  // Runs from the end because a cell's cost needs the finished row of the slice after it.
  for (int s = slices - 2; s >= 0; --s) {
    for (int l = 0; l < lanes; ++l) {
      float chosen = kUnreached;
      int chosenLane = -1;
      for (int n = std::max(0, l - maxStep); n <= std::min(lanes - 1, l + maxStep); ++n) {
        // At 0.05 a lane, a cell worth -6 two lanes over costs -5.9 and beats a free lane straight
        // ahead at 0.
        const float c = best[at(s + 1, n)] + stepCost * static_cast<float>(std::abs(n - l));
        // Equal costs: keep the lane nearer to where this cell is, so a free track is run
        // straight.
        if (c < chosen || (c == chosen && std::abs(n - l) < std::abs(chosenLane - l))) {
          chosen = c;
          chosenLane = n;
        }
      }
      best[at(s, l)] = grid.cost(s, l) + chosen;
      next[at(s, l)] = chosenLane;
    }
  }
  LaneRoute& route = _route;
  route.lanes.clear();
  // Includes the start cell's own cost and the price of every lane change.
  route.cost = best[at(0, startLane)];
  int lane = startLane;
  for (int s = 0; s < slices; ++s) {
    route.lanes.push_back(lane);
    // The last slice has no successor: its entries in `next` are still -1 and must not be
    // followed.
    if (s + 1 < slices) lane = next[at(s, lane)];
  }
  return route;
}

}  // namespace game
