// SPDX-License-Identifier: MIT
// Timed input read from a JSON file, so that a run can be replayed without a player:
// taps, presses, moves, releases, drags and keys at given frames, in viewport
// coordinates (0, 0 bottom-left to 1, 1 top-right) so that a script fits any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {

// One event of the expanded script: a tap or a drag becomes several.
struct ScriptedEvent {
  int64_t frame = 0;
  InputEvent::Type type = InputEvent::Down;
  int finger = 0;
  Vector2 viewport{0, 0};
  KeyCode key = KeyCode::None;
  // Index of the file entry it comes from, for messages.
  int entry = 0;
};

class InputScript {
 public:
  static constexpr int64_t kMaxFrame = 100'000'000;
  static constexpr int kMaxFinger = 255;
  static constexpr int kMaxDragFrames = 36'000;
  static constexpr uintmax_t kMaxFileBytes = 16u << 20;

  // Empty with `error` set ("input.json: event 3: ...") when the file cannot be used.
  static std::optional<InputScript> load(const std::string& path, std::string& error);
  // `name` is how messages call the text (normally its file name).
  static std::optional<InputScript> parse(std::string_view text, std::string& error,
                                          std::string_view name = "input script");

  // Sorted by frame; within a frame in the order of the file.
  const std::vector<ScriptedEvent>& events() const { return _events; }
  // The last frame with an event (a tap's release counts); -1 for an empty script.
  int64_t lastFrame() const { return _events.empty() ? -1 : _events.back().frame; }
  // The events of one frame, positions scaled to a screen of that size in pixels.
  std::vector<InputEvent> eventsAt(int64_t frame, int screenWidth, int screenHeight) const;

 private:
  std::vector<ScriptedEvent> _events;
};

// Plays a script into the frame's input state.
class ScriptedInputBackend {
 public:
  explicit ScriptedInputBackend(InputScript script) : _script(std::move(script)) {}

  // Applies the events of `frame`, scaled to the current Screen size.
  void feed(int64_t frame, InputState& state) const;
  int64_t lastFrame() const { return _script.lastFrame(); }
  const InputScript& script() const { return _script; }

 private:
  InputScript _script;
};

}  // namespace engine
