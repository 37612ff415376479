// SPDX-License-Identifier: MIT
// The bot's route through the stretch ahead: around what blocks it, over what rewards it,
// never faster across than the runner can steer.
#include "game/autoplay/lane_planner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Nine lanes from -1.2 to 1.2 metres, twelve one-metre slices.
game::LaneGrid grid() { return game::LaneGrid(12, 9, -1.2f, 0.3f, 1.0f); }

TEST(LaneGrid, LanesAndAreasAreMeasuredInMetres) {
  game::LaneGrid g = grid();
  // A lane's offset is -1.2 + 0.3 * lane, measured at its centre, so lane 4 lies on the middle of
  // the track.
  EXPECT_FLOAT_EQ(g.laneOffset(0), -1.2f);
  EXPECT_FLOAT_EQ(g.laneOffset(4), 0.0f);
  EXPECT_FLOAT_EQ(g.laneOffset(8), 1.2f);
  // Lane 4 reaches from -0.15 to 0.15, so 0.14 still belongs to it and 0.16 falls to lane 5.
  EXPECT_EQ(g.laneAt(0.14f), 4);
  EXPECT_EQ(g.laneAt(0.16f), 5);
  EXPECT_EQ(g.laneAt(-9.0f), 0) << "clamped to the grid";
  EXPECT_EQ(g.laneAt(9.0f), 8);

  // Cells touched only in part take the full cost. Lengthwise, 2.0 to 3.5 touches slices 2 and 3;
  // sideways, -0.1 to 0.35 touches lane 4 (-0.15 to 0.15) and lane 5 (0.15 to 0.45).
  g.addArea(2.0f, 3.5f, -0.1f, 0.35f, 5.0f);
  for (int s = 0; s < g.slices(); ++s) {
    for (int l = 0; l < g.lanes(); ++l) {
      const bool inside = s >= 2 && s <= 3 && (l == 4 || l == 5);
      EXPECT_FLOAT_EQ(g.cost(s, l), inside ? 5.0f : 0.0f) << "slice " << s << " lane " << l;
    }
  }
  g.addArea(-5.0f, 100.0f, 5.0f, 9.0f, 1.0f);  // off the grid sideways: nothing
  g.addArea(3.0f, 2.0f, -1.0f, 1.0f, 1.0f);    // empty span: nothing
  EXPECT_FLOAT_EQ(g.cost(5, 0), 0.0f);
  g.clear();
  EXPECT_FLOAT_EQ(g.cost(2, 4), 0.0f);
}

// One picture of a track with the route wanted through it. Each string is a slice, nearest first,
// and each character's position in it is a lane, counted from the left.
struct RouteCase {
  const char* name;
  // Rows of the grid from slice 0: '.' free, 'X' blocked (100), 'o' a reward (-5), '*' a
  // reward on something that blocks (95).
  std::vector<std::string> rows;
  int startLane;
  // The lane the route must take at each slice (-1: any free one).
  std::vector<int> expected;
};

// The lane count comes from the first row, so there must be at least one row and the others must
// be as long. Origin and spacing match grid(), and cells start at cost 0.
game::LaneGrid fromRows(const std::vector<std::string>& rows) {
  game::LaneGrid g(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), -1.2f, 0.3f,
                   1.0f);
  for (int s = 0; s < g.slices(); ++s) {
    for (int l = 0; l < g.lanes(); ++l) {
      const char c = rows[static_cast<size_t>(s)][static_cast<size_t>(l)];
      if (c == 'X') g.add(s, l, 100.0f);
      if (c == 'o') g.add(s, l, -5.0f);
      if (c == '*') g.add(s, l, 95.0f);
    }
  }
  return g;
}

// Expected lanes are given only where one answer is right; where several routes cost the same the
// entry is -1. In the case with one way round, the gap is at lane 8 and the start at lane 0. Two
// lanes a slice gives 0, 2, 4, 6, 8, which reaches the gap exactly at the wall's first slice, so
// any delay at the start would fail.
TEST(PlanLanes, FindsTheCheapestRouteARunnerCanSteer) {
  const RouteCase cases[] = {
      {"a free track is run straight",
       {".........", ".........", ".........", "........."},
       3,
       {3, 3, 3, 3}},
      {"a wall ahead is passed on the nearer free side",
       {".........", ".........", ".........", "...XXXXX.", "...XXXXX.", "........."},
       4,
       {4, -1, -1, 2, 2, -1}},
      {"of two sides as near, the left",
       {".........", ".........", ".........", "..XXXXX..", "........."},
       4,
       {4, -1, -1, 1, -1}},
      {"a reward off to the side is worth the detour",
       {".........", ".........", ".........", "........o", "........."},
       4,
       {4, -1, -1, 8, -1}},
      {"a reward on an obstacle is not",
       {".........", ".........", ".........", "....*....", "........."},
       4,
       {4, -1, -1, -1, -1}},
      {"a wall with one way round is rounded at the runner's steering speed",
       {".........", ".........", ".........", ".........", "XXXXXXXX.", "XXXXXXXX.", "........."},
       0,
       {0, 2, 4, 6, 8, 8, -1}},
      {"a gap between two blocks is threaded",
       {".........", ".........", ".........", "XXX.XXXXX", "........."},
       4,
       {4, -1, -1, 3, -1}},
  };
  for (const RouteCase& c : cases) {
    const game::LaneGrid g = fromRows(c.rows);
    // The 2 is the most lanes the route may cross from one slice to the next, which the last check
    // in the loop verifies.
    const game::LaneRoute route = game::planLanes(g, c.startLane, 2, 0.05f);
    // An ASSERT, since the loop below indexes the route by slice.
    ASSERT_EQ(route.lanes.size(), c.rows.size()) << c.name;
    for (size_t s = 0; s < c.expected.size(); ++s) {
      if (c.expected[s] >= 0) {
        EXPECT_EQ(route.lanes[s], c.expected[s]) << c.name << ", slice " << s;
      }
      // Checked for every slice, the -1 ones included, so a free choice of lane still may not end
      // on a blocked cell. A reward on an obstacle counts as blocked, as its net cost is 95.
      const char cell = c.rows[s][static_cast<size_t>(route.lanes[s])];
      EXPECT_TRUE(cell != 'X' && cell != '*') << c.name << ": runs into slice " << s;
      if (s > 0) {
        EXPECT_LE(std::abs(route.lanes[s] - route.lanes[s - 1]), 2)
            << c.name << ": faster across than it can steer at slice " << s;
      }
    }
  }
}

TEST(PlanLanes, ATrackBlockedEverywhereStillGivesARouteFromTheStart) {
  // Nothing can be dodged: the route stays where the runner is and pays.
  const game::LaneGrid g = fromRows({".........", "XXXXXXXXX", "........."});
  const game::LaneRoute route = game::planLanes(g, 6, 2, 0.05f);
  ASSERT_EQ(route.lanes.size(), 3u);
  EXPECT_EQ(route.lanes[0], 6);
  EXPECT_EQ(route.lanes[1], 6);
  // Exactly one blocked cell is paid for, and running straight adds nothing to it.
  EXPECT_FLOAT_EQ(route.cost, 100.0f);
}

TEST(PlanLanes, AStartOutsideTheGridIsClampedIntoIt) {
  const game::LaneGrid g = fromRows({".........", "........."});
  // The grid has nine lanes, so 40 comes down to the last index, 8, and -3 below comes up to 0.
  EXPECT_EQ(game::planLanes(g, 40, 2, 0.05f).lanes.front(), 8);
  EXPECT_EQ(game::planLanes(g, -3, 2, 0.05f).lanes.front(), 0);
}

}  // namespace
