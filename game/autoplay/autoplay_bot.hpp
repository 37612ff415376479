// SPDX-License-Identifier: MIT
// A player made of code: it watches the level as a person watches the screen (the track
// ahead, hoops, diamonds, obstacles and their motion, holes, the zones, the dancers of the
// finish, the menus' buttons) and answers with the touches and drags of one finger, handed
// to the input layer each frame. It never calls into the character: whatever it does, a
// person could have done, and a recording of its run replays without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/input/input_generator.hpp"
#include "engine/math/math.hpp"
#include "game/autoplay/attract_session.hpp"
#include "game/autoplay/route_planner.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace game {

class DanceModel;
class FinishMarker;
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
  void rescan();
  void forgetLevel();
  Player* mainPlayer() const;

  // [SECTION] What it does
  bool handleButtons(int64_t frame, std::vector<engine::InputEvent>& out);
  bool handleDancers(int64_t frame, std::vector<engine::InputEvent>& out);
  void handleRun(Player& player, int64_t frame, std::vector<engine::InputEvent>& out);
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
  std::vector<engine::Ref<DanceModel>> _dancers;
  std::vector<engine::Ref<FinishMarker>> _markers;
  // Where it steers on the run.
  RoutePlanner _route;
  // Kept for handleDancers: the happy dancers on screen and where.
  std::vector<std::pair<float, DanceModel*>> _targets;

  // A button waits a reaction time after it became tappable; a tap is two frames.
  const engine::Button* _waitingButton = nullptr;
  int64_t _buttonReadyAt = 0;
  int64_t _startReadyAt = -1;
  int64_t _swipeReadyAt = 0;
  std::vector<engine::Ref<DanceModel>> _swipe;
  int _levelsClaimed = 0;
  // The character of the level last claimed: once it is gone, the next level has loaded.
  engine::Ref<Player> _claimedOn;
  bool _tapPending = false;
  // Frames the steering has not taken the finger as pressed.
  int _unheardFrames = 0;
};

}  // namespace game
