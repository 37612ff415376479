// SPDX-License-Identifier: MIT
// Timed input read from a JSON file, so that a run can be replayed without a player:
// taps, presses, moves, releases, drags and keys at given frames, in viewport
// coordinates (0, 0 bottom-left to 1, 1 top-right) so that a script fits any window.
// An entry with "after" waits for a named mark (the program marks each menu the first time
// it is shown) and counts its frame from there, so that a script does not depend on how
// long the start-up takes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {

// One event of the expanded script: a tap or a drag becomes several.
struct ScriptedEvent {
  // The frame of the run, or with `after` the frames since the mark.
  int64_t frame = 0;
  std::string after;
  InputEvent::Type type = InputEvent::Down;
  int finger = 0;
  Vector2 viewport{0, 0};
  KeyCode key = KeyCode::None;
  // Index of the file entry it comes from, for messages.
  int entry = 0;
  // "bot": true, a recording's mark on the events a generator played.
  bool generated = false;
  int button = 0;  // mouse button 1 or 2 of "buttonDown" and "buttonUp"
};

// What a recording (--record) adds to its events so that another run replays it exactly.
struct RecordingHeader {
  std::string build;                     // the build that made it (buildId())
  std::vector<std::string> options;      // the run's options, as command-line words
  int64_t frames = 0;                    // how many frames the recorded run lasted
  std::vector<double> frameTimes;        // each frame's time step; one value: every frame's
  std::optional<std::string> sdkConfig;  // the simulated advert SDK's JSON, when one was given
};

class InputScript {
 public:
  static constexpr int64_t kMaxFrame = 100'000'000;
  static constexpr int kMaxFinger = 255;
  static constexpr int kMaxDragFrames = 36'000;
  static constexpr uintmax_t kMaxFileBytes = 16u << 20;

  // Empty with `error` set ("input.json: event 3: ...") when the file cannot be used.
  // `marks` are the names "after" may give; empty allows any.
  static std::optional<InputScript> load(const std::string& path, std::string& error,
                                         const std::vector<std::string>& marks = {});
  // `name` is how messages call the text (normally its file name).
  static std::optional<InputScript> parse(std::string_view text, std::string& error,
                                          std::string_view name = "input script",
                                          const std::vector<std::string>& marks = {});

  // Set when the file is a recording.
  const std::optional<RecordingHeader>& recording() const { return _recording; }

  // Sorted by mark (none first) and frame; within a frame in the order of the file.
  const std::vector<ScriptedEvent>& events() const { return _events; }
  // The last frame with an event counted from the start (a tap's release counts); -1 when
  // there is none.
  int64_t lastFrame() const;
  // The events of one frame, positions scaled to a screen of that size in pixels. `marks`
  // gives the frame of each mark reached so far.
  std::vector<InputEvent> eventsAt(int64_t frame, int screenWidth, int screenHeight,
                                   const std::map<std::string, int64_t>& marks = {}) const;

 private:
  std::vector<ScriptedEvent> _events;
  std::optional<RecordingHeader> _recording;
};

// Plays a script into the frame's input state.
class ScriptedInputBackend {
 public:
  explicit ScriptedInputBackend(InputScript script) : _script(std::move(script)) {}

  // The events of `frame`, scaled to the current Screen size.
  std::vector<InputEvent> eventsAt(int64_t frame) const;
  // Applies them.
  void feed(int64_t frame, InputState& state) const;
  // The mark was reached in `frame`; only its first time counts, so that a menu shown
  // again after a restart does not replay the entries waiting for it.
  void mark(const std::string& name, int64_t frame) { _marks.emplace(name, frame); }
  int64_t lastFrame() const { return _script.lastFrame(); }
  const InputScript& script() const { return _script; }

 private:
  InputScript _script;
  std::map<std::string, int64_t> _marks;
};

}  // namespace engine
