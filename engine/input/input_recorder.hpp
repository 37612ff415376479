// SPDX-License-Identifier: MIT
// Writes down every input event of a run, with what the run needs to be replayed, as an
// input script (--record): the recording is read back like any script.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/input/input_state.hpp"
#include "engine/input/scripted_input.hpp"

namespace engine {

class InputRecorder {
 public:
  // An event applied in `frame`, at a position in pixels of a screen of that size. Moves of a
  // pointer that is not down (a hovering mouse) are left out: they change nothing a replay
  // shows. Mouse buttons 1 and 2 are kept, without a position: no touch uses them, but a
  // press of one is a person's, which ends a demo.
  void add(int64_t frame, const InputEvent& event, int screenWidth, int screenHeight);
  // The time step of the next frame.
  void addFrameTime(double seconds) { _frameTimes.push_back(seconds); }

  // The script text: `header`'s build, options and SDK settings, the frames and time steps
  // taken, and the events.
  std::string text(RecordingHeader header) const;
  // Writes it beside `path` and moves it in place, so that a failed write leaves an earlier
  // file whole. False with `error` set when it cannot.
  bool write(const std::string& path, const RecordingHeader& header, std::string& error) const;
  // Whether `path` can be written, checked before the run starts so that a session is not
  // played for nothing.
  static bool canWrite(const std::string& path, std::string& error);

 private:
  struct Entry {
    int64_t frame;
    InputEvent::Type type;
    int finger;
    double x, y;
    KeyCode key;
    int button;
    bool generated;
  };
  std::vector<Entry> _entries;
  std::vector<double> _frameTimes;
  std::set<int> _fingersDown;
  std::set<KeyCode> _keysDown;
  std::set<int> _buttonsDown;
};

}  // namespace engine
