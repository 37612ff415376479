// SPDX-License-Identifier: MIT
#include "game/autoplay/autoplay_bot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/autoplay/objects_of_type.hpp"
#include "game/autoplay/steering.hpp"
#include "game/flow/game_controller.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/spline_follower.hpp"
#include "game/player/player.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/zones/finish_zone_v1.hpp"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

// The finger the bot touches with: a touchscreen finger, so that a person's mouse (finger
// 0) stays apart from it in a window.
constexpr int kFinger = 1;
// Frames between rescans of the scene for things that come and go.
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
      _playing(settings.start == Start::AtOnce) {}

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

Player* AutoplayBot::mainPlayer() const {
  for (Player* p : objectsOfType<Player>()) {
    if (p->IsMainPlayer) return p;
  }
  return nullptr;
}

void AutoplayBot::forgetLevel() {
  _route.forgetLevel();
  _swipe.clear();
  _startReadyAt = -1;
  _waitingButton = nullptr;
}

void AutoplayBot::rescan() {
  Player* player = mainPlayer();
  if (player != _player.get()) forgetLevel();
  _player = player;
  findRefs(_buttons);
  findRefs(_dancers);
  findRefs(_markers);
  _route.rescan();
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
    if (path) _route.plannedOffset(player, *path, input->tuning().clampXPosition, frame);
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
  const float target = mode == Player::Mode::Shortcut
                           ? follower->SplineOffset()
                           : _route.plannedOffset(player, *path, clamp, frame);
  steerTowards(player, target, out);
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
