// SPDX-License-Identifier: MIT
// The bot's route over the stretch of track ahead: the track cut into slices along its
// length and lanes across it, each cell with a cost (an obstacle, a hole, a pickup as a
// negative cost), and the cheapest way through that a runner can steer.
#pragma once

#include <vector>

namespace game {

class LaneGrid {
 public:
  // Lanes run from `firstLane` metres (the left edge, a negative offset) in steps of
  // `laneSpacing`; slices are `sliceLength` metres apart, slice 0 at the runner.
  LaneGrid(int slices, int lanes, float firstLane, float laneSpacing, float sliceLength);

  int slices() const { return _slices; }
  int lanes() const { return _lanes; }
  float sliceLength() const { return _sliceLength; }
  float laneOffset(int lane) const { return _firstLane + _laneSpacing * static_cast<float>(lane); }
  // The lane nearest to a sideways offset, clamped to the grid.
  int laneAt(float offset) const;

  float cost(int slice, int lane) const { return _cost[index(slice, lane)]; }
  void add(int slice, int lane, float cost) { _cost[index(slice, lane)] += cost; }
  // Adds `cost` to every cell whose slice lies in [from, to] metres and whose lane lies in
  // [left, right] metres (both measured from the grid's origin).
  void addArea(float from, float to, float left, float right, float cost);
  void clear();

 private:
  int index(int slice, int lane) const { return slice * _lanes + lane; }

  int _slices;
  int _lanes;
  float _firstLane;
  float _laneSpacing;
  float _sliceLength;
  std::vector<float> _cost;
};

struct LaneRoute {
  // One lane per slice, slice 0 being `startLane`.
  std::vector<int> lanes;
  float cost = 0.0f;
};

// The cheapest route from `startLane`, moving at most `maxStep` lanes from one slice to the
// next and paying `stepCost` for each lane moved (so it does not weave for nothing). Ties
// go to the route that stays nearest the start lane, then to the left.
LaneRoute planLanes(const LaneGrid& grid, int startLane, int maxStep, float stepCost);

// planLanes into storage kept from plan to plan: planning every frame allocates nothing once
// the grid's size has been seen.
class LanePlanner {
 public:
  // Valid until the next plan.
  const LaneRoute& plan(const LaneGrid& grid, int startLane, int maxStep, float stepCost);

 private:
  std::vector<float> _best;
  std::vector<int> _next;
  LaneRoute _route;
};

}  // namespace game
