// SPDX-License-Identifier: MIT
// Where the bot steers on the run. It reads the track ahead as a person reads the screen
// (holes, obstacles and the rhythm of the moving ones, hoops, diamonds, the zones that spend
// the stack) into a LaneGrid, and takes the lane of the cheapest way through that a runner
// can steer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/math/math.hpp"
#include "game/autoplay/lane_planner.hpp"

namespace engine {
class BezierPath;
class Collider;
class Component;
}  // namespace engine

namespace game {

class Diamond;
class Obstacle;
class PickableHoopsTrigger;
class Player;

class RoutePlanner {
 public:
  RoutePlanner();

  // Finds again what lies on the track (things come and go); what was measured of what is
  // still there is kept.
  void rescan();
  // Another level: nothing measured is kept.
  void forgetLevel();
  // The sideways offset the guide point should take now, within [-clamp, clamp]. Called
  // every frame while the character waits too, so that the movers' rhythm is known when it
  // starts.
  float plannedOffset(Player& player, const engine::BezierPath& path, float clamp, int64_t frame);

 private:
  // Where a moving obstacle was at a moment of game time (heights from the road).
  struct Sample {
    double time = 0.0;
    float lateral = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
  };
  struct Seen {
    // What was measured; a dead or different owner at the same address starts afresh.
    engine::Ref<engine::Component> owner;
    engine::Vector3 lastCenter{0, 0, 0};
    float distance = 0.0f;  // along the path it was measured on
    float lateral = 0.0f;
    int64_t frame = -1;
    const engine::BezierPath* path = nullptr;
    // A mover's loop time (0: it stands still) and what was seen of it over the last loops:
    // it will be where it was a whole number of loops before.
    float period = 0.0f;
    // Oldest first; a vector, unlike a deque, takes no storage until a sample comes and keeps
    // what it took when old ones are dropped.
    std::vector<Sample> history;
  };
  // Whether the road is under each lane of each row along one path, rows one after the other
  // in one block (a row measured for the first time costs no allocation).
  struct Ground {
    std::vector<uint8_t> measured;  // per row
    std::vector<uint8_t> solid;     // per row and lane
  };

  // Where a point lies relative to the path: distance along it and signed offset across
  // (the follower's offset sign), measured again only when the point moved.
  Seen& locate(const engine::Component& owner, const engine::BezierPath& path,
               const engine::Vector3& at, int64_t frame);
  static std::optional<Sample> predict(const Seen& seen, double time);
  // Blocks the cells a collider will fill when the runner gets there, unless it gets there
  // within `smashFor` seconds (in fever).
  void addObstacle(const engine::Collider& collider, const engine::BezierPath& path, float here,
                   float speed, float cost, float smashFor, int64_t frame);
  // The row's lanes, solid or not.
  std::span<const uint8_t> groundRow(const engine::BezierPath& path, int index);
  // What is watched gets its record when it is first found, not when it first comes in
  // range in the middle of a run.
  void prepareSeen(const engine::Component& owner);
  // Whether the next hoop would start a fever that leaves the stack empty at a zone that
  // spends it.
  bool feverWouldEmptyASpender(Player& player, const engine::BezierPath& path, float here,
                               float speed, int64_t frame);
  // Whether the straight way from the body (at `lateral`) to the route's lane at `slice`
  // meets nothing worse than the route itself does.
  bool lineIsClear(const LaneRoute& route, float lateral, int slice) const;

  std::vector<engine::Ref<Obstacle>> _obstacles;
  std::vector<engine::Ref<PickableHoopsTrigger>> _pickups;
  std::vector<engine::Ref<Diamond>> _diamonds;
  // Zones that spend the stack (shortcuts, collector gates, swing chains): a fever just before
  // one would leave nothing to spend.
  std::vector<engine::Ref<engine::Component>> _spenders;
  std::map<const engine::Component*, Seen> _seen;
  std::map<const engine::BezierPath*, Ground> _ground;
  LaneGrid _grid;
  // The route planned last, as sideways offsets a metre apart from `_lastRouteFrom` on its
  // path.
  std::vector<float> _lastRoute;
  float _lastRouteFrom = 0.0f;
  const engine::BezierPath* _lastRoutePath = nullptr;
  // The slices of this frame's plan where a mover will be in reach as the body passes, and
  // the few before them where the side is chosen.
  std::vector<uint8_t> _moverSlices;
  // The runner's speed as the planner takes it (0: not measured yet on this level).
  float _speed = 0.0f;
  LanePlanner _planner;
  // When the running fever began, in real time (-1: none).
  double _feverSince = -1.0;
};

}  // namespace game
