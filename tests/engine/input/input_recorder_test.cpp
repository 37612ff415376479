// SPDX-License-Identifier: MIT
// A recorded session read back as a script gives every frame the same input.
#include "engine/input/input_recorder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_module.hpp"

namespace engine {
namespace {

// Records a session through an InputModule, reads the recorder's text back with InputScript::parse
// and expects the replay to show the same input in every frame. The helpers build zeroed SDL
// events, filling the union member that fits the type, and describe turns a frame's state into
// text so that the two runs compare as strings. Time is reset before each run, because recorded
// events are tied to frame numbers. The later tests cover the recorder alone: how it keeps frame
// times, and what a failed write does to a file already there.
SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// Takes button types only: SDL_Event is a union, so setting button.button on a motion event would
// overwrite part of its motion data.
SDL_Event rightButton(Uint32 type) {
  SDL_Event e = mouse(type, 40, 40);
  e.button.button = SDL_BUTTON_RIGHT;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = code;
  return e;
}

// The type only says that something happened to the window; the focus loss itself is in
// window.event, so both must be set.
SDL_Event focusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// What a frame's input looks like from the game's side.
std::string describe(const InputState& s) {
  std::ostringstream out;
  // Nine significant digits tell any two different floats apart, so a position that is off by the
  // smallest step still changes the text.
  out << std::setprecision(9);
  for (int i = 0; i < s.touchCount(); ++i) {
    Touch t = s.touch(i);
    out << "touch " << t.fingerId << " " << static_cast<int>(t.phase) << " " << t.position.x << ","
        << t.position.y << " d" << t.deltaPosition.x << "," << t.deltaPosition.y << "; ";
  }
  // Button 0 is left out because the left button shows up as a touch above. In the output "v" is a
  // press in this frame, "=" is held and "^" is a release.
  for (int b : {1, 2}) {
    out << "button" << b << (s.mouseButtonDown(b) ? "v" : "") << (s.mouseButton(b) ? "=" : "")
        << " ";
  }
  for (KeyCode k : {KeyCode::R, KeyCode::Space}) {
    out << keyCodeName(k) << (s.keyDown(k) ? "v" : "") << (s.key(k) ? "=" : "")
        << (s.keyUp(k) ? "^" : "") << " ";
  }
  return out.str();
}

TEST(InputRecorder, ASessionReadBackAsAScriptPlaysTheSameFrames) {
  // An odd size, where a pixel divided by the width and scaled back can miss by a step.
  const int width = 1277, height = 719;
  // The same size is passed to sdl().handle below, so window positions and the screen agree while
  // recording and replaying.
  Screen::setSize(width, height);
  // Frame by frame, the window events a player makes: a hovering mouse, a press held and
  // dragged, a key held for frames, the other mouse button clicked, a second press lost to a
  // focus change.
  const std::vector<std::vector<SDL_Event>> session = {
      {mouse(SDL_MOUSEMOTION, 10, 10)},
      {mouse(SDL_MOUSEBUTTONDOWN, 333, 517)},
      {mouse(SDL_MOUSEMOTION, 351, 517), mouse(SDL_MOUSEMOTION, 377, 509)},
      {key(SDL_KEYDOWN, SDLK_r), rightButton(SDL_MOUSEBUTTONDOWN)},
      {rightButton(SDL_MOUSEBUTTONUP)},
      {mouse(SDL_MOUSEBUTTONUP, 1001, 3), key(SDL_KEYUP, SDLK_r)},
      {mouse(SDL_MOUSEBUTTONDOWN, 1276, 718), key(SDL_KEYDOWN, SDLK_SPACE)},
      {focusLost()},
      {},
  };

  InputRecorder recorder;
  std::vector<std::string> played;
  Time::reset();
  {
    InputModule module;
    module.setRecorder(&recorder);
    for (const auto& frame : session) {
      for (const SDL_Event& e : frame) module.sdl().handle(e, width, height);
      Time::beginFrame(1.0 / 60);
      // The recorder gets the same step as Time, once per frame, so the recording can state how
      // long each frame lasted.
      recorder.addFrameTime(1.0 / 60);
      module.beginFrame();
      played.push_back(describe(module.state()));
    }
  }
  RecordingHeader header;
  header.build = "test-build";
  header.options = {"--seed", "3"};
  header.frames = static_cast<int64_t>(session.size());
  std::string error;
  auto script = InputScript::parse(recorder.text(header), error, "recording.json");
  ASSERT_TRUE(script) << error << "\n" << recorder.text(header);
  ASSERT_TRUE(script->recording());
  EXPECT_EQ(script->recording()->build, "test-build");
  EXPECT_EQ(script->recording()->options, header.options);
  // The ninth frame has no window events, so the count has to come from the header and not from
  // the last event.
  EXPECT_EQ(script->recording()->frames, 9);
  // Nine equal steps come back as a single entry. The comparison of doubles is exact, so the text
  // must carry 1.0 / 60 without loss.
  EXPECT_EQ(script->recording()->frameTimes, std::vector<double>{1.0 / 60});

  // Without this the replay would go on from frame 10, and the events recorded for frames 1 to 8
  // would not meet their frames.
  Time::reset();
  InputModule replay;
  replay.setScript(*script);
  for (size_t i = 0; i < session.size(); ++i) {
    Time::beginFrame(1.0 / 60);
    replay.beginFrame();
    EXPECT_EQ(describe(replay.state()), played[i]) << "frame " << i + 1;
  }
}

TEST(InputRecorder, UnevenFrameTimesAreKeptOneByOne) {
  InputRecorder recorder;
  // The first and last times are equal but not neighbours in an even run, so folding them would
  // lose the order. All three must come back, exact to the last bit.
  for (double d : {1.0 / 60, 1.0 / 30, 1.0 / 60}) recorder.addFrameTime(d);
  RecordingHeader header{"b", {}, 3, {}, std::nullopt};
  std::string error;
  auto script = InputScript::parse(recorder.text(header), error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->recording()->frameTimes, (std::vector<double>{1.0 / 60, 1.0 / 30, 1.0 / 60}));
}

TEST(InputRecorder, AFileThatCannotBeWrittenIsNamedAndAnEarlierOneStaysWhole) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("hr-recorder-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  // The folder "missing" is never created, so no file can be opened there, and the error has to
  // name the path.
  EXPECT_FALSE(InputRecorder::canWrite((dir / "missing" / "r.json").string(), error));
  EXPECT_NE(error.find("missing/r.json"), std::string::npos) << error;
  EXPECT_FALSE(InputRecorder::canWrite(dir.string(), error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;

  const fs::path file = dir / "r.json";
  InputRecorder recorder;
  // This write must succeed, since it leaves the file that the failing write below has to
  // preserve.
  ASSERT_TRUE(
      recorder.write(file.string(), RecordingHeader{"first", {}, 0, {}, std::nullopt}, error))
      << error;
  // A directory where the temporary file would go: the write fails and the file is kept.
  fs::create_directories(dir / "r.json.part");
  EXPECT_FALSE(
      recorder.write(file.string(), RecordingHeader{"second", {}, 0, {}, std::nullopt}, error));
  EXPECT_NE(error.find("r.json"), std::string::npos) << error;
  // Read from disk, not from the recorder: finding "first" shows that the failed write neither
  // emptied nor replaced the file.
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"first\""), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
