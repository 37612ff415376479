// SPDX-License-Identifier: MIT
#include "game/autoplay/autoplay_bot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/bezier_path.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/autoplay/steering.hpp"
#include "game/flow/game_controller.hpp"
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
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/zones/finish_zone_v1.hpp"
#include "game/zones/swing_collector.hpp"
#include "game/zones/swing_controller.hpp"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

// The finger the bot touches with: a touchscreen finger, so that a person's mouse (finger
// 0) stays apart from it in a window.
constexpr int kFinger = 1;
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
// Seconds between rescans of the scene for things that come and go.
constexpr int64_t kRescanFrames = 20;
// The frame time the steering's gain is tuned at; slower frames get a share of it.
constexpr float kSteeringFrame = 1.0f / 60.0f + 1e-4f;

// The buttons it presses, by their objects' names in the boot scene, in order of
// preference when several show at once: the follow-ups of a finish (the game menu's and the
// theme unlocker's continue), the two ways a level is claimed, and the restart after a fall.
constexpr std::array<std::string_view, 4> kButtonsToPress{"ContinueButton", "UnlockButton",
                                                          "ClaimButton", "RestartButton"};

bool claims(std::string_view button) { return button == "UnlockButton" || button == "ClaimButton"; }

bool isDanceMarkerLive(const FinishMarker& marker) { return marker.isActiveAndEnabled(); }

bool menuShown(UIManager::MenuType type) {
  GameController* controller = GameController::Instance();
  UIManager* ui = controller ? controller->UIManagerObject() : nullptr;
  UIBaseMenu* menu = ui ? ui->menu(type) : nullptr;
  return menu && menu->gameObject().activeInHierarchy();
}

Vector2 viewportOfScreen(Vector2 screen) {
  const float w = static_cast<float>(std::max(engine::Screen::width(), 1));
  const float h = static_cast<float>(std::max(engine::Screen::height(), 1));
  return {screen.x / w, screen.y / h};
}

Vector2 screenOfViewport(Vector2 viewport) {
  // Whole pixels: what a touchscreen reports, and what a recording gives back exactly.
  return {std::round(viewport.x * static_cast<float>(engine::Screen::width())),
          std::round(viewport.y * static_cast<float>(engine::Screen::height()))};
}

bool steeringMode(Player::Mode mode) {
  switch (mode) {
    case Player::Mode::Running:
    case Player::Mode::Hit:
    case Player::Mode::Fever:
    case Player::Mode::Balance:
    case Player::Mode::Shortcut:
      return true;
    default:
      return false;
  }
}

}  // namespace

AutoplayBot::AutoplayBot(Settings settings)
    : _settings(settings),
      // splitmix64's seeding: neighbouring seeds give unrelated streams.
      _random(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(settings.seed) + 1)),
      _playing(settings.start == Start::AtOnce),
      _grid(kSlices, 1, 0.0f, kLaneSpacing, kSliceLength) {}

uint32_t AutoplayBot::nextRandom() {
  uint64_t z = (_random += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int AutoplayBot::reactionFrames() { return 18 + static_cast<int>(nextRandom() % 18); }

void AutoplayBot::personPressed() {
  _idle = 0.0f;
  if (_settings.start != Start::WhenIdle) return;
  _playing = false;
  if (!_attract.Active()) return;
  // The player is back: to their own game, not the demo's run or its end screen.
  const Player* player = _player.get();
  const bool started = !menuShown(UIManager::MenuType::MainMenu) ||
                       (player && player->CurrentMode() != Player::Mode::Waiting);
  _attract.end(started);
}

std::vector<std::string> AutoplayBot::replayOptions() const {
  if (_settings.start != Start::WhenIdle) return {};
  return {"--attract-after", fmt::format("{}", _settings.idleSeconds)};
}

// [SECTION] The frame

void AutoplayBot::generate(int64_t frame, std::vector<engine::InputEvent>& out) {
  if (_quitPending) return;
  if (!_playing) {
    if (_fingerDown) release(out);
    // An attract mode starts only from a main menu nobody touches.
    const bool idleOnMenu =
        menuShown(UIManager::MenuType::MainMenu) && !menuShown(UIManager::MenuType::GameMenu);
    _idle = idleOnMenu ? _idle + engine::Time::unscaledDeltaTime() : 0.0f;
    if (_idle < _settings.idleSeconds) return;
    _attract.begin();
    _playing = true;
    _idle = 0.0f;
    _startReadyAt = -1;
  }
  // A level that ends takes its character with it: the next one is looked for at once.
  if (frame - _lastScan >= kRescanFrames || !_player) {
    rescan();
    _lastScan = frame;
  }
  if (_settings.levels > 0 && _levelsClaimed >= _settings.levels && !_claimedOn && _player) {
    // The claimed level was written as passed just before the next one loaded.
    _quitPending = true;
    if (engine::Engine* e = engine::Engine::tryCurrent()) e->requestQuit();
    return;
  }
  if (_tapPending) {
    _tapPending = false;
    release(out);
    _liftedUntil = frame + 1;
    return;
  }
  if (frame < _liftedUntil) return;
  if (handleButtons(frame, out)) return;
  if (handleDancers(frame, out)) return;
  if (Player* player = _player.get()) {
    handleRun(*player, frame, out);
  } else if (_fingerDown) {
    release(out);
  }
}

// [SECTION] What it sees

namespace {

// The objects of a kind in the loaded scenes, in a list kept for the next look.
template <class T>
const std::vector<T*>& objectsOfType() {
  static std::vector<T*> found;
  engine::findObjectsOfType<T>(found);
  return found;
}

}  // namespace

Player* AutoplayBot::mainPlayer() const {
  for (Player* p : objectsOfType<Player>()) {
    if (p->IsMainPlayer) return p;
  }
  return nullptr;
}

void AutoplayBot::forgetLevel() {
  _speed = 0.0f;
  _lastRoutePath = nullptr;
  _seen.clear();
  _ground.clear();
  _swipe.clear();
  _startReadyAt = -1;
  _waitingButton = nullptr;
}

void AutoplayBot::rescan() {
  Player* player = mainPlayer();
  if (player != _player.get()) forgetLevel();
  _player = player;
  auto refs = [](const auto& found, auto& into) {
    into.clear();
    for (auto* f : found) into.emplace_back(f);
  };
  refs(objectsOfType<engine::Button>(), _buttons);
  refs(objectsOfType<Obstacle>(), _obstacles);
  refs(objectsOfType<PickableHoopsTrigger>(), _pickups);
  refs(objectsOfType<Diamond>(), _diamonds);
  refs(objectsOfType<DanceModel>(), _dancers);
  refs(objectsOfType<FinishMarker>(), _markers);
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

void AutoplayBot::prepareSeen(const engine::Component& owner) {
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

AutoplayBot::Seen& AutoplayBot::locate(const engine::Component& owner,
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
std::span<const uint8_t> AutoplayBot::groundRow(const engine::BezierPath& path, int index) {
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

std::optional<AutoplayBot::Sample> AutoplayBot::predict(const Seen& seen, double time) {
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

void AutoplayBot::addObstacle(const engine::Collider& collider, const engine::BezierPath& path,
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

// [SECTION] Menus and the finish

bool AutoplayBot::handleButtons(int64_t frame, std::vector<engine::InputEvent>& out) {
  const engine::Button* chosen = nullptr;
  Vector2 at{0, 0};
  for (std::string_view name : kButtonsToPress) {
    for (const auto& ref : _buttons) {
      engine::Button* button = ref.get();
      if (!button || button->gameObject().name() != name || !button->isInteractable()) continue;
      const auto* rect = button->getComponent<engine::RectTransform>();
      if (!rect) continue;
      const Vector2 centre = rect->screenRect().center();
      // Only what is on top takes the tap (an advert or a panel may cover the button).
      if (engine::EventSystem::current().buttonAt(centre) != button) continue;
      chosen = button;
      at = viewportOfScreen(centre);
      break;
    }
    if (chosen) break;
  }
  if (!chosen) {
    _waitingButton = nullptr;
    return false;
  }
  if (_fingerDown) {
    release(out);
    return true;
  }
  if (chosen != _waitingButton) {
    _waitingButton = chosen;
    _buttonReadyAt = frame + reactionFrames();
    return true;
  }
  if (frame < _buttonReadyAt) return true;
  const bool ends = chosen->gameObject().name() != kButtonsToPress[0];
  if (ends && _settings.start == Start::WhenIdle) {
    // An attract run never claims or restarts for the person who is away: the menu waits
    // for them.
    _playing = false;
    return true;
  }
  if (claims(chosen->gameObject().name())) {
    ++_levelsClaimed;
    _claimedOn = _player;
  }
  press(at, out);
  // Lifted on the next frame: a tap.
  _tapPending = true;
  _waitingButton = nullptr;
  return true;
}

bool AutoplayBot::handleDancers(int64_t frame, std::vector<engine::InputEvent>& out) {
  const bool live = std::any_of(_markers.begin(), _markers.end(),
                                [](const auto& m) { return m && isDanceMarkerLive(*m.get()); });
  engine::Camera* camera = engine::Camera::main();
  if (!live || !camera) {
    _swipe.clear();
    return false;
  }
  auto happy = [](const DanceModel* d) { return d && !d->Reacted() && d->HoopsCount() > 0; };
  auto screenPoint = [camera](const DanceModel& d, Vector2& viewport) {
    const engine::Collider* c = d.getComponentInChildren<engine::Collider>();
    const Vector3 centre = c ? c->bounds().center : d.transform().position();
    const Vector3 v = camera->worldToViewportPoint(centre);
    viewport = {v.x, v.y};
    return v.z > 0.0f && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f;
  };
  if (_fingerDown) {
    // One dancer a frame: a quick swipe over the happy ones, in the order chosen.
    while (!_swipe.empty() && !happy(_swipe.front().get())) _swipe.erase(_swipe.begin());
    Vector2 viewport;
    if (!_swipe.empty() && screenPoint(*_swipe.front().get(), viewport)) {
      moveTo(viewport, out);
      _swipe.erase(_swipe.begin());
      return true;
    }
    release(out);
    _swipeReadyAt = frame + reactionFrames();
    return true;
  }
  std::vector<std::pair<float, DanceModel*>>& targets = _targets;
  targets.clear();
  for (const auto& ref : _dancers) {
    DanceModel* d = ref.get();
    Vector2 viewport;
    if (happy(d) && screenPoint(*d, viewport)) targets.emplace_back(viewport.x, d);
  }
  if (targets.empty()) return false;
  if (_swipeReadyAt == 0) _swipeReadyAt = frame + reactionFrames();
  if (frame < _swipeReadyAt) return true;
  // Left to right or right to left, as a hand happens to go.
  std::sort(targets.begin(), targets.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (nextRandom() % 2) std::reverse(targets.begin(), targets.end());
  _swipe.clear();
  for (const auto& [x, d] : targets) _swipe.emplace_back(d);
  Vector2 first;
  screenPoint(*_swipe.front().get(), first);
  press(first, out);
  _swipeReadyAt = 0;
  return true;
}

// [SECTION] The run

void AutoplayBot::handleRun(Player& player, int64_t frame, std::vector<engine::InputEvent>& out) {
  const Player::Mode mode = player.CurrentMode();
  PlayerKeyboardInput* input = player.PlayerInput();
  SplineFollower* follower = input ? input->pathFollower() : nullptr;
  engine::BezierPath* path = follower ? follower->Spline() : nullptr;
  if (mode == Player::Mode::Waiting) {
    // Watching the movers' rhythm already, as a person does before touching.
    if (path) plannedOffset(player, *path, input->tuning().clampXPosition, frame);
    // The first touch that misses every button starts the run; the finger then stays down
    // to steer.
    if (!menuShown(UIManager::MenuType::MainMenu) || _fingerDown) return;
    if (_startReadyAt < 0) _startReadyAt = frame + reactionFrames() * 2;
    if (frame < _startReadyAt) return;
    Vector2 at;
    if (freePoint({0.5f, 0.25f}, at)) press(at, out);
    return;
  }
  _startReadyAt = -1;
  if (!steeringMode(mode) || !path || input->OnlyForwardMovementActivated()) {
    if (_fingerDown) release(out);
    return;
  }
  if (!_fingerDown) {
    Vector2 at;
    if (freePoint({0.5f, 0.25f}, at)) press(at, out);
    _unheardFrames = 0;
    return;
  }
  // The press that started the run, or one made while steering was switched off, is not
  // taken as a steering press: lift and press again.
  _unheardFrames = input->mousePressed() ? 0 : _unheardFrames + 1;
  if (_unheardFrames > 2) {
    release(out);
    _liftedUntil = frame + 2;
    return;
  }
  // A shortcut lays its pieces where the character runs: it is crossed straight.
  const float clamp = input->tuning().clampXPosition;
  const float target = mode == Player::Mode::Shortcut ? follower->SplineOffset()
                                                      : plannedOffset(player, *path, clamp, frame);
  steerTowards(player, target, out);
}

float AutoplayBot::plannedOffset(Player& player, const engine::BezierPath& path, float clamp,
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

bool AutoplayBot::lineIsClear(const LaneRoute& route, float lateral, int slice) const {
  const float target = _grid.laneOffset(route.lanes[static_cast<size_t>(slice)]);
  for (int k = 1; k < slice; ++k) {
    const float share = static_cast<float>(k) / static_cast<float>(slice);
    const int lane = _grid.laneAt(lateral + (target - lateral) * share);
    const float onRoute = _grid.cost(k, route.lanes[static_cast<size_t>(k)]);
    if (_grid.cost(k, lane) > std::max(onRoute, kBlockedCell)) return false;
  }
  return true;
}

bool AutoplayBot::feverWouldEmptyASpender(Player& player, const engine::BezierPath& path,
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

void AutoplayBot::steerTowards(Player& player, float targetOffset,
                               std::vector<engine::InputEvent>& out) {
  PlayerKeyboardInput* input = player.PlayerInput();
  const SplineFollower* follower = input->pathFollower();
  const float error = targetOffset - follower->SplineOffset();
  // A frame's drag is added to the offset at every physics step of the frame, so a slow
  // frame steers several times over: the correction is spread over the frame's time, or a
  // device drawing 20 frames a second overshoots each lane and sways off a beam.
  const float dt = engine::Time::deltaTime();
  const float share = dt > kSteeringFrame ? kSteeringFrame / dt : 1.0f;
  const float drag = steering::dragFor(error * 0.4f * share, input->tuning());
  if (std::abs(drag) < 1e-5f) return;
  const float x = _finger.x + drag;
  if (x < 0.05f || x > 0.95f) {
    // Out of room on the screen: lift and put the finger down again on the far side.
    release(out);
    _liftedUntil = engine::Time::frameCount() + 2;
    _finger.x = drag > 0.0f ? 0.25f : 0.75f;
    return;
  }
  moveTo({x, _finger.y}, out);
}

// [SECTION] The finger

engine::InputEvent AutoplayBot::pointerEvent(engine::InputEvent::Type type, Vector2 viewport) {
  engine::InputEvent e;
  e.type = type;
  e.finger = kFinger;
  e.position = screenOfViewport(viewport);
  return e;
}

bool AutoplayBot::freePoint(Vector2 preferred, Vector2& found) const {
  const engine::EventSystem& events = engine::EventSystem::current();
  for (float dy : {0.0f, 0.1f, -0.1f, 0.2f, 0.3f}) {
    for (float x : {_finger.x, preferred.x, 0.35f, 0.65f}) {
      const Vector2 candidate{x, std::clamp(preferred.y + dy, 0.05f, 0.95f)};
      if (!events.isPointOverGameObject(screenOfViewport(candidate))) {
        found = candidate;
        return true;
      }
    }
  }
  return false;
}

void AutoplayBot::press(Vector2 viewport, std::vector<engine::InputEvent>& out) {
  _finger = viewport;
  _fingerDown = true;
  out.push_back(pointerEvent(engine::InputEvent::Down, viewport));
}

void AutoplayBot::moveTo(Vector2 viewport, std::vector<engine::InputEvent>& out) {
  _finger = viewport;
  out.push_back(pointerEvent(engine::InputEvent::Move, viewport));
}

void AutoplayBot::release(std::vector<engine::InputEvent>& out) {
  if (!_fingerDown) return;
  _fingerDown = false;
  out.push_back(pointerEvent(engine::InputEvent::Up, _finger));
}

}  // namespace game
