// SPDX-License-Identifier: MIT
// Something that plays like a player: each frame it hands over the touches and drags a
// finger would make, and they take the same way into the frame's input (and into a
// recording) as the window's events, so nothing downstream can tell it from a person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {

class InputGenerator {
 public:
  virtual ~InputGenerator() = default;
  // Appends the events of `frame` (pixels of the current screen, origin bottom-left). Asked
  // at the start of the frame, before any game code of it runs: it sees the world as the
  // previous frame left it, as a player sees the last picture.
  virtual void generate(int64_t frame, std::vector<InputEvent>& out) = 0;
  // A person pressed (a touch, a click or a key) in this frame, before `generate` is asked.
  virtual void personPressed() {}
  // The command-line words a replay needs to make this generator again when it does more
  // than play events (a demo's start and end); empty when replaying its events is enough.
  virtual std::vector<std::string> replayOptions() const { return {}; }
};

}  // namespace engine
