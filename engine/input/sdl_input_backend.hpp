// SPDX-License-Identifier: MIT
// Turns the window's SDL events into input events. The application polls SDL and hands
// each event over; the events wait here until the frame's input is built (flushTo), so
// polling may happen before or after the frame begins.
#pragma once

#include <SDL2/SDL_events.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {

class SdlInputBackend {
 public:
  // windowWidth/Height: the window's size in the units of SDL's mouse coordinates, which
  // are also taken as pixels. Mouse y grows downwards in SDL and upwards here; finger
  // coordinates are normalised and scaled to the window.
  void handle(const SDL_Event& event, int windowWidth, int windowHeight);
  // For a high-density display, where the drawable has more pixels than the window has
  // mouse units: positions come out in drawable pixels.
  void handle(const SDL_Event& event, int windowWidth, int windowHeight, int pixelWidth,
              int pixelHeight);

  // Applies and forgets the events gathered since the last flush, in arrival order.
  void flushTo(InputState& state);
  const std::vector<InputEvent>& pending() const { return _pending; }

 private:
  int fingerFor(SDL_TouchID touch, SDL_FingerID finger, bool allocate);

  std::vector<InputEvent> _pending;
  // Touchscreen fingers get the smallest free id from 1 up (0 is the mouse).
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> _fingers;
};

}  // namespace engine
