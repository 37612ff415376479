// SPDX-License-Identifier: MIT
// A player made of code: it watches the level as a person watches the screen (the track
// ahead, hoops, diamonds, obstacles and their motion, holes, the zones, the dancers of the
// finish, the menus' buttons) and answers with the touches and drags of one finger, handed
// to the input layer each frame. It never calls into the character: whatever it does, a
// person could have done, and a recording of its run replays without it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/input/input_generator.hpp"
#include "engine/math/math.hpp"
#include "game/autoplay/attract_session.hpp"
#include "game/autoplay/lane_planner.hpp"

namespace engine {
class BezierPath;
class Button;
class Collider;
class Component;
}  // namespace engine

namespace game {

class DanceModel;
class Diamond;
class FinishMarker;
class Obstacle;
class PickableHoopsTrigger;
class Player;

class AutoplayBot final : public engine::InputGenerator {
 public:
  enum class Start {
    AtOnce,    // plays from the first frame to the last (--autoplay)
    WhenIdle,  // an attract mode: takes over a main menu left alone, gives back on a press
  };
  struct Settings {
    uint32_t seed = 1;
    Start start = Start::AtOnce;
    // Ends the program once this many levels are claimed and the next has loaded; 0: never.
    int levels = 0;
    // WhenIdle: seconds on the main menu without a press before it plays.
    float idleSeconds = 20.0f;
  };

  explicit AutoplayBot(Settings settings);

  void generate(int64_t frame, std::vector<engine::InputEvent>& out) override;
  void personPressed() override;
  // An attract mode names its idle time, which a replay needs to start and end the demo on
  // the same frames; a bot that plays at once needs nothing (its touches are recorded).
  std::vector<std::string> replayOptions() const override;

  bool Playing() const { return _playing; }
  int LevelsClaimed() const { return _levelsClaimed; }

 private:
  // [SECTION] What it sees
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
  void rescan();
  void forgetLevel();
  Player* mainPlayer() const;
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

  // [SECTION] What it does
  bool handleButtons(int64_t frame, std::vector<engine::InputEvent>& out);
  bool handleDancers(int64_t frame, std::vector<engine::InputEvent>& out);
  void handleRun(Player& player, int64_t frame, std::vector<engine::InputEvent>& out);
  // Whether the next hoop would start a fever that leaves the stack empty at a zone that
  // spends it.
  bool feverWouldEmptyASpender(Player& player, const engine::BezierPath& path, float here,
                               float speed, int64_t frame);
  // The sideways offset the guide point should take now.
  float plannedOffset(Player& player, const engine::BezierPath& path, float clamp, int64_t frame);
  // Whether the straight way from the body (at `lateral`) to the route's lane at `slice`
  // meets nothing worse than the route itself does.
  bool lineIsClear(const LaneRoute& route, float lateral, int slice) const;
  void steerTowards(Player& player, float targetOffset, std::vector<engine::InputEvent>& out);

  // [SECTION] The finger
  void press(engine::Vector2 viewport, std::vector<engine::InputEvent>& out);
  void moveTo(engine::Vector2 viewport, std::vector<engine::InputEvent>& out);
  void release(std::vector<engine::InputEvent>& out);
  static engine::InputEvent pointerEvent(engine::InputEvent::Type type, engine::Vector2 viewport);
  // A point of the lower screen that no button covers, for a press that must reach the game.
  bool freePoint(engine::Vector2 preferred, engine::Vector2& found) const;

  uint32_t nextRandom();
  // A person's reaction time, in frames.
  int reactionFrames();

  Settings _settings;
  uint64_t _random;
  bool _playing;
  float _idle = 0.0f;
  bool _quitPending = false;
  // WhenIdle: the demo's changes, kept from the player's store.
  AttractSession _attract;

  bool _fingerDown = false;
  engine::Vector2 _finger{0.5f, 0.25f};
  // The frame until which the finger must stay lifted (a tap's release, a re-grip).
  int64_t _liftedUntil = 0;

  int64_t _lastScan = -1000;
  engine::Ref<Player> _player;
  std::vector<engine::Ref<engine::Button>> _buttons;
  std::vector<engine::Ref<Obstacle>> _obstacles;
  std::vector<engine::Ref<PickableHoopsTrigger>> _pickups;
  std::vector<engine::Ref<Diamond>> _diamonds;
  std::vector<engine::Ref<DanceModel>> _dancers;
  std::vector<engine::Ref<FinishMarker>> _markers;
  // Zones that spend the stack (shortcuts, collector gates, swing chains): a fever just before
  // one would
  // leave nothing to spend.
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
  // Kept for handleDancers: the happy dancers on screen and where.
  std::vector<std::pair<float, DanceModel*>> _targets;

  // A button waits a reaction time after it became tappable; a tap is two frames.
  const engine::Button* _waitingButton = nullptr;
  int64_t _buttonReadyAt = 0;
  int64_t _startReadyAt = -1;
  int64_t _swipeReadyAt = 0;
  std::vector<engine::Ref<DanceModel>> _swipe;
  int _levelsClaimed = 0;
  // When the running fever began, in real time (-1: none).
  double _feverSince = -1.0;
  // The character of the level last claimed: once it is gone, the next level has loaded.
  engine::Ref<Player> _claimedOn;
  bool _tapPending = false;
  // Frames the steering has not taken the finger as pressed.
  int _unheardFrames = 0;
};

}  // namespace game
