// SPDX-License-Identifier: MIT
#include "game/autoplay/route_planner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/autoplay/objects_of_type.hpp"
#include "game/hoops/diamond.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/hoops/moving_obstacles.hpp"
#include "game/hoops/obstacle.hpp"
#include "game/hoops/pickable_hoops_trigger.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/shortcut_controller.hpp"
#include "game/path/spline_follower.hpp"
#include "game/player/player.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/zones/swing_collector.hpp"
#include "game/zones/swing_controller.hpp"

namespace game {

namespace {

using engine::Vector3;

// The stretch of track it plans over, and how finely.
constexpr int kSlices = 36;
constexpr float kSliceLength = 1.0f;
constexpr float kLaneSpacing = 0.3f;
// What a cell costs. A hole is a fall (the level is lost), an obstacle the carried hoops
// (or the level with none left); hoops and diamonds are worth a small detour.
constexpr float kHoleCost = 400.0f;
constexpr float kObstacleCost = 120.0f;
constexpr float kHoopReward = -6.0f;
constexpr float kDiamondReward = -3.0f;
// A hoop kept away from, and the metres after a fever in which a stack is gathered again.
constexpr float kHoopAvoided = 20.0f;
constexpr float kRegather = 30.0f;
constexpr float kStepCost = 0.05f;
// The share of a frame's measured speed in the speed the planner goes by.
constexpr float kSpeedSmoothing = 0.1f;
// What staying on the route planned a frame before is worth, per cell where a mover will be
// (elsewhere the route stays free to turn for a hoop).
constexpr float kKeepSide = -10.0f;
constexpr int kKeepSideBefore = 6;
// A cell that costs this much holds something to go round (an obstacle or a hole), not just
// the approach to one or a hoop left lying.
constexpr float kBlockedCell = 0.5f * kObstacleCost;
// The body's half width and a little room; a pickup is taken within about its radius.
constexpr float kBodyMargin = 0.55f;
// A mover is placed exactly (its loop is known), so it gets only the body's radius and a
// little more: the widest margin would leave no way past a fast one.
constexpr float kMoverMargin = 0.42f;
// Half the body's width: a mover nearer than this to its centre line hits it; the share of a
// hit's cost that the rest of the mover's margin takes.
constexpr float kBodyRadius = 0.3f;
constexpr float kMoverEdgeShare = 0.25f;
// Metres before a standing obstacle where the body must already be clear of it, and how far
// past the guide point the lane it is pulled to is taken.
constexpr float kApproach = 1.5f;
constexpr float kApproachShare = 0.1f;
constexpr float kAnticipation = 1.0f;
// Seconds before the fever's end from which an obstacle is dodged again.
constexpr float kFeverEndSlack = 0.3f;
constexpr float kPickupReach = 0.45f;
// What a body this tall meets above the road.
constexpr float kBodyHeight = 1.9f;
}  // namespace

RoutePlanner::RoutePlanner() : _grid(kSlices, 1, 0.0f, kLaneSpacing, kSliceLength) {}

void RoutePlanner::forgetLevel() {
  _speed = 0.0f;
  _lastRoutePath = nullptr;
  _seen.clear();
  _ground.clear();
}

void RoutePlanner::rescan() {
  findRefs(_obstacles);
  findRefs(_pickups);
  findRefs(_diamonds);
  _spenders.clear();
  for (auto* c : objectsOfType<ShortcutController>()) _spenders.emplace_back(c);
  for (auto* c : objectsOfType<SwingCollector>()) _spenders.emplace_back(c);
  for (auto* c : objectsOfType<SwingController>()) _spenders.emplace_back(c);
  for (auto it = _seen.begin(); it != _seen.end();) {
    it = it->second.owner.get() == it->first ? std::next(it) : _seen.erase(it);
  }
  for (const auto& ref : _obstacles) {
    if (const Obstacle* obstacle = ref.get()) {
      for (const auto& collider : obstacle->Colliders()) {
        if (collider) prepareSeen(*collider.get());
      }
    }
  }
  for (const auto& ref : _pickups) {
    if (ref) prepareSeen(*ref.get());
  }
  for (const auto& ref : _diamonds) {
    if (ref) prepareSeen(*ref.get());
  }
  for (const auto& ref : _spenders) {
    if (ref) prepareSeen(*ref.get());
  }
}

void RoutePlanner::prepareSeen(const engine::Component& owner) {
  auto [it, made] = _seen.try_emplace(&owner);
  if (!made) return;
  // Not yet measured on any path: it reads as unknown until locate() measures it.
  it->second.owner = const_cast<engine::Component*>(&owner);
  float period = 0.0f;
  if (const BlockMover* m = owner.getComponentInParent<BlockMover>()) {
    period = m->CycleDuration();
  } else if (const PendulumLoop* p = owner.getComponentInParent<PendulumLoop>()) {
    period = p->CycleDuration();
  }
  // A mover keeps a sample a frame over two loops and a second, slow motion doubling that.
  if (period > 0.0f) it->second.history.reserve(static_cast<size_t>((2 * period + 1.5f) * 120));
}

RoutePlanner::Seen& RoutePlanner::locate(const engine::Component& owner,
                                         const engine::BezierPath& path, const Vector3& at,
                                         int64_t frame) {
  Seen& seen = _seen[&owner];
  const bool fresh = seen.owner.get() != &owner || seen.path != &path;
  if (fresh) {
    // Field by field, so that the history keeps its storage.
    seen.owner = const_cast<engine::Component*>(&owner);
    seen.lastCenter = Vector3(0, 0, 0);
    seen.distance = 0.0f;
    seen.lateral = 0.0f;
    seen.frame = -1;
    seen.path = &path;
    seen.period = 0.0f;
    seen.history.clear();
  }
  const float moved = glm::length(at - seen.lastCenter);
  if (fresh || moved > 1e-3f) {
    // Only the sideways part of the motion matters for dodging, and the distance along the
    // path barely changes for a mover: it is searched again only after a real move.
    if (fresh || moved > 0.5f) seen.distance = path.closestDistance(at);
    const float d = seen.distance;
    const Vector3 centre = path.pointAtDistance(d, engine::EndOfPathInstruction::Stop);
    const Vector3 normal = path.normalAtDistance(d, engine::EndOfPathInstruction::Stop);
    seen.lateral = glm::dot(at - centre, normal);
    seen.lastCenter = at;
  }
  seen.frame = frame;
  return seen;
}

// Whether the road is under each lane, found by a ray down at every metre of the path the
// first time it is needed; the track does not move, except the pieces a shortcut lays, which
// the planner does not rely on.
std::span<const uint8_t> RoutePlanner::groundRow(const engine::BezierPath& path, int index) {
  const size_t lanes = static_cast<size_t>(_grid.lanes());
  Ground& g = _ground[&path];
  if (g.measured.empty()) {
    // The whole path's rows (and the planner's reach past its end) at once.
    const size_t rows = static_cast<size_t>(std::ceil(path.length() / kSliceLength)) + kSlices + 2;
    g.measured.reserve(rows);
    g.solid.reserve(rows * lanes);
  }
  if (index >= static_cast<int>(g.measured.size())) {
    g.measured.resize(static_cast<size_t>(index) + 1, 0);
    g.solid.resize(g.measured.size() * lanes, 0);
  }
  const std::span<uint8_t> row(g.solid.data() + static_cast<size_t>(index) * lanes, lanes);
  if (g.measured[static_cast<size_t>(index)]) return row;
  g.measured[static_cast<size_t>(index)] = 1;
  static const engine::LayerMask ground = engine::LayerMask::getMask({"Ground"});
  const float d = static_cast<float>(index) * kSliceLength;
  const Vector3 centre = path.pointAtDistance(d, engine::EndOfPathInstruction::Stop);
  const Vector3 normal = path.normalAtDistance(d, engine::EndOfPathInstruction::Stop);
  for (size_t lane = 0; lane < lanes; ++lane) {
    const Vector3 from =
        centre + normal * _grid.laneOffset(static_cast<int>(lane)) + Vector3(0, 2.5f, 0);
    engine::RaycastHit hit;
    row[lane] = engine::Physics::raycast(from, Vector3(0, -1, 0), 6.0f, ground, hit, false) ? 1 : 0;
  }
  return row;
}

std::optional<RoutePlanner::Sample> RoutePlanner::predict(const Seen& seen, double time) {
  if (seen.history.empty()) return std::nullopt;
  const double now = seen.history.back().time;
  double past = time;
  if (time > now) {
    if (seen.period <= 0.0f) return std::nullopt;
    past = time - seen.period * std::ceil((time - now) / seen.period);
  }
  if (past < seen.history.front().time) return std::nullopt;
  auto after = std::lower_bound(seen.history.begin(), seen.history.end(), past,
                                [](const Sample& s, double t) { return s.time < t; });
  if (after == seen.history.end()) return seen.history.back();
  if (after == seen.history.begin() || after->time == past) return *after;
  const Sample& a = *std::prev(after);
  const Sample& b = *after;
  const float k = static_cast<float>((past - a.time) / (b.time - a.time));
  return Sample{past, a.lateral + (b.lateral - a.lateral) * k, a.bottom + (b.bottom - a.bottom) * k,
                a.top + (b.top - a.top) * k};
}

void RoutePlanner::addObstacle(const engine::Collider& collider, const engine::BezierPath& path,
                               float here, float speed, float cost, float smashFor, int64_t frame) {
  const engine::Bounds b = collider.bounds();
  Seen* known = nullptr;
  if (auto it = _seen.find(&collider);
      it != _seen.end() && it->second.owner.get() == &collider && it->second.path == &path)
    known = &it->second;
  const bool mover = known ? known->period > 0.0f
                           : collider.getComponentInParent<BlockMover>() ||
                                 collider.getComponentInParent<PendulumLoop>();
  const float ahead = static_cast<float>(kSlices - 1) * kSliceLength;
  if (!mover && (known ? std::abs(known->distance - here) > ahead + 4.0f : false)) return;
  Seen& seen = locate(collider, path, b.center, frame);
  if (seen.history.empty() && seen.period == 0.0f) {
    if (const BlockMover* m = collider.getComponentInParent<BlockMover>()) {
      seen.period = m->CycleDuration();
    } else if (const PendulumLoop* p = collider.getComponentInParent<PendulumLoop>()) {
      seen.period = p->CycleDuration();
    }
  }
  const float road = path.pointAtDistance(seen.distance, engine::EndOfPathInstruction::Stop).y;
  const double now = engine::Time::time();
  if (seen.period > 0.0f) {
    if (seen.history.empty() || seen.history.back().time < now) {
      seen.history.push_back({now, seen.lateral, b.min().y - road, b.max().y - road});
    }
    size_t old = 0;
    while (seen.history.size() - old > 2 && seen.history[old].time < now - 2.0 * seen.period - 1.0)
      ++old;
    seen.history.erase(seen.history.begin(), seen.history.begin() + static_cast<ptrdiff_t>(old));
  }
  const float along = seen.distance - here;
  if (cost <= 0.0f || along < -2.0f || along > ahead + 2.0f) return;
  const Vector3 dir = path.directionAtDistance(seen.distance, engine::EndOfPathInstruction::Stop);
  const Vector3 normal = path.normalAtDistance(seen.distance, engine::EndOfPathInstruction::Stop);
  const Vector3 e = b.extents;
  const float halfAlong = std::abs(e.x * dir.x) + std::abs(e.y * dir.y) + std::abs(e.z * dir.z);
  const float halfAcross =
      std::abs(e.x * normal.x) + std::abs(e.y * normal.y) + std::abs(e.z * normal.z);
  const float from = along - halfAlong - kBodyMargin;
  const float to = along + halfAlong + kBodyMargin;
  // Reached while the fever still smashes it.
  if (to / speed < smashFor) return;
  // Only what reaches the body's height is in the way (not a gantry, not a ball swung high).
  auto inReach = [](const Sample& s) { return s.bottom < kBodyHeight && s.top > 0.05f; };
  auto block = [&](float lateral) {
    const float left = lateral - halfAcross - kBodyMargin;
    const float right = lateral + halfAcross + kBodyMargin;
    _grid.addArea(from, to, left, right, cost);
    // The body follows the guide point with a lag: better already clear of it a little
    // before, where a tight run of obstacles leaves the time.
    _grid.addArea(from - kApproach, from - 0.01f, left, right, cost * kApproachShare);
  };
  if (seen.period <= 0.0f) {
    if (inReach({now, seen.lateral, b.min().y - road, b.max().y - road})) block(seen.lateral);
    return;
  }
  // The runner passes it over a moment, from its near edge to its far edge: where the body
  // will be at each instant of it, it must not meet the mover where it will be then.
  const double arrival = now + std::max(along - halfAlong - kMoverMargin, 0.0f) / speed;
  const double leaving = now + std::max(along + halfAlong + kMoverMargin, 0.0f) / speed;
  bool predicted = true;
  for (double t = arrival - 0.05; t <= leaving + 0.05; t += 1.0 / 60.0) {
    const std::optional<Sample> s = predict(seen, t);
    if (!s) {
      predicted = false;
      break;
    }
    if (!inReach(*s)) continue;
    const float body = static_cast<float>(t - now) * speed;
    // The side is chosen on the way to it: the stretch before it counts too.
    const int slice = static_cast<int>(std::lround(body / kSliceLength));
    for (int k = std::max(slice - kKeepSideBefore, 0); k <= std::min(slice, kSlices - 1); ++k)
      _moverSlices[static_cast<size_t>(k)] = 1;
    // Where the body's own half width meets it, a hit; the rest of the margin only costs a
    // part, so that where a fast one leaves no clear lane the route passes at its edge.
    _grid.addArea(body - kSliceLength * 0.5f, body + kSliceLength * 0.5f,
                  s->lateral - halfAcross - kMoverMargin, s->lateral + halfAcross + kMoverMargin,
                  cost * kMoverEdgeShare);
    _grid.addArea(body - kSliceLength * 0.5f, body + kSliceLength * 0.5f,
                  s->lateral - halfAcross - kBodyRadius, s->lateral + halfAcross + kBodyRadius,
                  cost * (1.0f - kMoverEdgeShare));
  }
  if (predicted) return;
  // Not watched for a whole loop yet: everywhere it was seen low is unsafe.
  for (const Sample& s : seen.history) {
    if (inReach(s)) block(s.lateral);
  }
}

float RoutePlanner::plannedOffset(Player& player, const engine::BezierPath& path, float clamp,
                                  int64_t frame) {
  const int lanes = std::max(1, static_cast<int>(std::floor(2.0f * clamp / kLaneSpacing)) + 1);
  if (_grid.lanes() != lanes) {
    _grid = LaneGrid(kSlices, lanes, -clamp, kLaneSpacing, kSliceLength);
    _ground.clear();
  }
  _grid.clear();
  _moverSlices.assign(static_cast<size_t>(kSlices), 0);
  const Vector3 body = player.transform().position();
  const float here = path.closestDistance(body);
  const Vector3 centre = path.pointAtDistance(here, engine::EndOfPathInstruction::Stop);
  const float lateral =
      glm::dot(body - centre, path.normalAtDistance(here, engine::EndOfPathInstruction::Stop));
  const float ahead = static_cast<float>(kSlices - 1) * kSliceLength;
  const engine::Rigidbody* rb = player.getComponent<engine::Rigidbody>();
  // Smoothed: the body's speed wavers by a tenth from frame to frame (the physics steps fall
  // unevenly between frames), which would move a mover's predicted place at arrival by half
  // a metre and turn the route from one side to the other.
  const float measured = std::max(rb ? glm::length(rb->velocity()) : 0.0f, 3.0f);
  _speed = _speed > 0.0f ? _speed + (measured - _speed) * kSpeedSmoothing : measured;
  const float speed = _speed;

  // Holes: every slice from the one under the character, whole metres of the path.
  const int firstRow = static_cast<int>(std::floor(here / kSliceLength));
  for (int s = 0; s <= kSlices; ++s) {
    const float d = static_cast<float>(firstRow + s) * kSliceLength;
    if (d > path.length()) break;
    const std::span<const uint8_t> row = groundRow(path, firstRow + s);
    // A row with no ground at all is a gap that the level bridges some other way (a
    // shortcut, a swing): no lane is better than another there.
    if (std::none_of(row.begin(), row.end(), [](uint8_t v) { return v != 0; })) continue;
    for (int lane = 0; lane < lanes; ++lane) {
      if (row[static_cast<size_t>(lane)]) continue;
      const float offset = _grid.laneOffset(lane);
      _grid.addArea(d - here - kSliceLength * 0.5f, d - here + kSliceLength * 0.5f, offset - 0.01f,
                    offset + 0.01f, kHoleCost);
    }
  }

  // In fever the body smashes what it meets, until the fever ends (on the clock): what comes
  // after that counts again, with no hoop left to lose but the level.
  const bool smashing = player.InFeverMode();
  if (!smashing) {
    _feverSince = -1.0;
  } else if (_feverSince < 0.0) {
    _feverSince = engine::Time::unscaledTime();
  }
  float smashFor = 0.0f;
  if (const PlayerFeverMode* fever = smashing ? player.PlayerFeverMode() : nullptr) {
    const double left = fever->FeverModeDuration() - (engine::Time::unscaledTime() - _feverSince);
    smashFor =
        std::max(0.0f, static_cast<float>(left) * engine::Time::timeScale() - kFeverEndSlack);
  }
  const HoopsController* hoops = player.HoopsController();
  const float hitCost = (hoops && hoops->HoopsCount() > 0) ? kObstacleCost : kHoleCost;
  for (const auto& ref : _obstacles) {
    const Obstacle* obstacle = ref.get();
    if (!obstacle || !obstacle->CanCollide() || !obstacle->gameObject().activeInHierarchy())
      continue;
    for (const auto& cref : obstacle->Colliders()) {
      const engine::Collider* collider = cref.get();
      if (!collider || !collider->isActiveAndEnabled() || collider->isTrigger()) continue;
      // Movers are watched all along, so that their rhythm is known when the runner comes.
      addObstacle(*collider, path, here, speed, hitCost, smashFor, frame);
    }
  }
  // A hoop that would start the fever right before a zone that spends the stack is left.
  const bool avoidHoops = feverWouldEmptyASpender(player, path, here, speed, frame);
  if (!smashing) {
    for (const auto& ref : _pickups) {
      const PickableHoopsTrigger* pickup = ref.get();
      if (!pickup || pickup->HoopIsPicked() || !pickup->gameObject().activeInHierarchy()) continue;
      const Vector3 at = pickup->transform().position();
      if (glm::length(at - body) > ahead + 10.0f) continue;
      const Seen& seen = locate(*pickup, path, at, frame);
      const float along = seen.distance - here;
      if (along < 0.0f || along > ahead) continue;
      if (!avoidHoops) {
        _grid.addArea(along - kPickupReach, along + kPickupReach, seen.lateral - kPickupReach,
                      seen.lateral + kPickupReach, kHoopReward);
        continue;
      }
      // Kept away from: anywhere its trigger reaches the body.
      const engine::Collider* trigger = pickup->getComponent<engine::Collider>();
      const Vector3 e = trigger ? trigger->bounds().extents : Vector3(kPickupReach);
      const float reach = std::max(e.x, e.z) + kBodyMargin;
      _grid.addArea(along - reach, along + reach, seen.lateral - reach, seen.lateral + reach,
                    kHoopAvoided);
    }
  }
  for (const auto& ref : _diamonds) {
    const Diamond* diamond = ref.get();
    if (!diamond || !diamond->CanTrigger() || !diamond->gameObject().activeInHierarchy()) continue;
    const Vector3 at = diamond->transform().position();
    if (glm::length(at - body) > ahead + 10.0f) continue;
    const Seen& seen = locate(*diamond, path, at, frame);
    const float along = seen.distance - here;
    if (along < 0.0f || along > ahead) continue;
    _grid.addArea(along - kPickupReach, along + kPickupReach, seen.lateral - kPickupReach,
                  seen.lateral + kPickupReach, kDiamondReward);
  }

  // A side once chosen is kept unless the other becomes clearly better: re-deciding every
  // frame between two near-equal ways round a mover leaves the body in the middle of both.
  if (_lastRoutePath == &path) {
    for (int k = 0; k < kSlices; ++k) {
      if (!_moverSlices[static_cast<size_t>(k)]) continue;
      const float d = here + static_cast<float>(k) * kSliceLength - _lastRouteFrom;
      const int i = static_cast<int>(std::lround(d / kSliceLength));
      if (i < 0 || i >= static_cast<int>(_lastRoute.size())) continue;
      _grid.add(k, _grid.laneAt(_lastRoute[static_cast<size_t>(i)]), kKeepSide);
    }
  }
  const LaneRoute& route = _planner.plan(_grid, _grid.laneAt(lateral), 2, kStepCost);
  _lastRoutePath = &path;
  _lastRouteFrom = here;
  _lastRoute.resize(route.lanes.size());
  for (size_t k = 0; k < route.lanes.size(); ++k) _lastRoute[k] = _grid.laneOffset(route.lanes[k]);
  // The guide point runs ahead of the body: it takes the lane planned for where it is.
  const SplineFollower* follower = player.PlayerInput()->pathFollower();
  // It is pulled towards the lane planned a little further on, for the body's lag.
  const float lead = std::clamp(follower->splineDistance() - here, 1.0f, 4.0f) + kAnticipation;
  int slice = std::clamp(static_cast<int>(std::lround(lead / kSliceLength)), 1, kSlices - 1);
  // The body heads straight for the guide point, cutting the corner of a bend in the route:
  // the lane further on is taken only while that line stays clear of what the route goes
  // round (the next gate of a slalom while the body is still beside this one).
  while (slice > 1 && !lineIsClear(route, lateral, slice)) --slice;
  return _grid.laneOffset(route.lanes[static_cast<size_t>(slice)]);
}

bool RoutePlanner::lineIsClear(const LaneRoute& route, float lateral, int slice) const {
  const float target = _grid.laneOffset(route.lanes[static_cast<size_t>(slice)]);
  for (int k = 1; k < slice; ++k) {
    const float share = static_cast<float>(k) / static_cast<float>(slice);
    const int lane = _grid.laneAt(lateral + (target - lateral) * share);
    const float onRoute = _grid.cost(k, route.lanes[static_cast<size_t>(k)]);
    if (_grid.cost(k, lane) > std::max(onRoute, kBlockedCell)) return false;
  }
  return true;
}

bool RoutePlanner::feverWouldEmptyASpender(Player& player, const engine::BezierPath& path,
                                           float here, float speed, int64_t frame) {
  const PlayerFeverMode* fever = player.PlayerFeverMode();
  const HoopsController* hoops = player.HoopsController();
  if (!fever || !hoops || !fever->CanActivateFeverMode() || player.InFeverMode()) return false;
  if (hoops->HoopsCount() + 1 < fever->FeverModeHoopsCount()) return false;
  // The fever's run, and the stretch a stack takes to be gathered again after it.
  const float reach = fever->FeverModeDuration() * speed + kRegather;
  for (const auto& ref : _spenders) {
    const engine::Component* zone = ref.get();
    if (!zone || !zone->gameObject().activeInHierarchy()) continue;
    const Vector3 at = zone->transform().position();
    if (glm::length(at - player.transform().position()) > reach + 20.0f) continue;
    const float along = locate(*zone, path, at, frame).distance - here;
    if (along > -2.0f && along < reach) return true;
  }
  return false;
}

}  // namespace game
