// SPDX-License-Identifier: MIT
#include "engine/input/sdl_input_backend.hpp"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <set>

namespace engine {

namespace {

// Translates SDL mouse, touch, key and focus events into InputEvents queued in _pending, which
// flushTo replays into an InputState. SDL gives mouse points in window units and finger points as
// fractions of the window, so each has its own conversion; both come out in pixels with y growing
// upwards. The _fingers map is the state kept between calls: a touch gets its id on finger down,
// looks it up on motion, and gives it back on finger up or focus loss. A finger's events must
// therefore be handled in the order SDL sent them.
KeyCode keyCodeFromSdl(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) {
    // Holds only while KeyCode keeps its letters consecutive, as SDL does: SDLK_c is 2 past
    // SDLK_a, so it becomes A + 2. The digits below depend on the same layout.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  }
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  }
  switch (sym) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    default:
      return KeyCode::None;
  }
}

// The game's button numbering: 0 left, 1 right, 2 middle; -1 for buttons we do not report.
int buttonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

int SdlInputBackend::fingerFor(SDL_TouchID touch, SDL_FingerID finger, bool allocate) {
  // The device is part of the key, so equal finger ids on two touch devices stay apart.
  auto key = std::make_pair(touch, finger);
  if (auto it = _fingers.find(key); it != _fingers.end()) return it->second;
  if (!allocate) return -1;
  std::set<int> used;
  for (const auto& [k, id] : _fingers) used.insert(id);
  // Searching from 1 reuses gaps: with ids 1 and 3 held, the next finger gets 2.
  int id = 1;
  while (used.count(id)) ++id;
  _fingers[key] = id;
  return id;
}

void SdlInputBackend::handle(const SDL_Event& event, int windowWidth, int windowHeight) {
  handle(event, windowWidth, windowHeight, windowWidth, windowHeight);
}

void SdlInputBackend::handle(const SDL_Event& event, int windowWidth, int windowHeight,
                             int pixelWidth, int pixelHeight) {
  // A window of zero width or height falls back to a scale of 1 instead of dividing by zero.
  const float sx = windowWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1.0f;
  const float sy = windowHeight > 0 ? static_cast<float>(pixelHeight) / windowHeight : 1.0f;
  auto mousePoint = [&](int x, int y) {
    // The flip happens after scaling, in pixels: with a window 600 high and 1200 pixels, mouse y
    // 150 becomes 1200 - 300 = 900.
    return Vector2(static_cast<float>(x) * sx, static_cast<float>(pixelHeight) - y * sy);
  };
  auto fingerPoint = [&](float x, float y) {
    // Finger y is flipped while still a fraction: 0.25 on a height of 1200 pixels gives 0.75 *
    // 1200 = 900.
    return Vector2(x * pixelWidth, (1.0f - y) * pixelHeight);
  };

  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also reports touches as mouse clicks; the finger events already cover them.
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const int button = buttonIndex(event.button.button);
      InputEvent e;
      e.position = mousePoint(event.button.x, event.button.y);
      // The left button acts as finger 0 and shares Down and Up with touches; right and middle
      // have event types of their own.
      if (button == 0) {
        e.type = down ? InputEvent::Down : InputEvent::Up;
        e.finger = 0;
      } else if (button > 0) {
        e.type = down ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        e.button = button;
      } else {
        return;
      }
      _pending.push_back(e);
      return;
    }
    case SDL_MOUSEMOTION: {
      // Other motion is queued whether or not a button is held, so finger 0 can move without a
      // Down before it.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      InputEvent e;
      e.type = InputEvent::Move;
      e.finger = 0;
      e.position = mousePoint(event.motion.x, event.motion.y);
      _pending.push_back(e);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes up from the mouse: the mouse events already cover them.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      const int id =
          fingerFor(event.tfinger.touchId, event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) return;  // motion or lift of a finger that went down before we listened
      InputEvent e;
      e.type = event.type == SDL_FINGERDOWN ? InputEvent::Down
               : event.type == SDL_FINGERUP ? InputEvent::Up
                                            : InputEvent::Move;
      e.finger = id;
      e.position = fingerPoint(event.tfinger.x, event.tfinger.y);
      // The id is already copied into e, so the Up event keeps it while the map entry is freed for
      // the next finger.
      if (event.type == SDL_FINGERUP) {
        _fingers.erase(std::make_pair(event.tfinger.touchId, event.tfinger.fingerId));
      }
      _pending.push_back(e);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key yields a single KeyDown until its release.
      if (event.key.repeat != 0) return;
      const KeyCode key = keyCodeFromSdl(event.key.keysym.sym);
      if (key == KeyCode::None) return;
      InputEvent e;
      e.type = event.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
      e.key = key;
      _pending.push_back(e);
      return;
    }
    case SDL_WINDOWEVENT:
      // Releases that happen while another window has focus never reach us.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Forgetting the ids makes fingerFor return -1 for later motion of a finger that was down,
        // so it stays ignored until it is pressed again.
        _fingers.clear();
        InputEvent e;
        e.type = InputEvent::CancelAll;
        _pending.push_back(e);
      }
      return;
    default:
      return;
  }
}

void SdlInputBackend::flushTo(InputState& state) {
  for (const InputEvent& e : _pending) state.apply(e);
  _pending.clear();
}

}  // namespace engine
