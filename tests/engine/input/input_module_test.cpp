// SPDX-License-Identifier: MIT
// The module that builds each frame's input from the window, the script and a generator.
#include "engine/input/input_module.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

TEST(InputModule, BuildsEachFrameFromWindowEventsThenTheScript) {
  Time::reset();
  std::string error;
  auto script = InputScript::parse(R"({"events": [{"frame": 2, "key": "N"}]})", error);
  ASSERT_TRUE(script) << error;
  {
    InputModule module;
    module.setScript(*script);
    EXPECT_EQ(InputState::current(), &module.state());

    // Polled before the tick: must survive the frame's reset.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 20;
    module.sdl().handle(click, 100, 100);
    Time::beginFrame(1.0 / 60);  // frame 1
    module.beginFrame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // The window counts y from the top and Input from the bottom: with a height of 100, the click
    // at y = 20 becomes 100 - 20 = 80.
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 80));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::N));

    Time::beginFrame(1.0 / 60);  // frame 2
    module.beginFrame();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::N));
    // The script's one event is on frame 2, yet its last frame is 3, so a run that stops at
    // lastFrame() still plays a frame after the press.
    EXPECT_EQ(module.script()->lastFrame(), 3);
  }
  // The module's end must also take its state out of InputState::current(), or the Input statics
  // would read a destroyed object.
  EXPECT_EQ(InputState::current(), nullptr);
  Time::reset();
}

// A finger that presses on frame 2, drags right a frame and lifts on frame 4; it counts
// the presses a person made.
class ScriptedFinger final : public InputGenerator {
 public:
  int personPresses = 0;
  std::vector<int64_t> asked;
  // The position follows from the frame number, x = 20 + 10 * frame, so frames 2, 3 and 4 give 40,
  // 50 and 60. On other frames the call is logged but out stays untouched.
  void generate(int64_t frame, std::vector<InputEvent>& out) override {
    asked.push_back(frame);
    InputEvent e;
    e.finger = 1;
    e.position = Vector2(20.0f + 10.0f * static_cast<float>(frame), 50.0f);
    if (frame == 2) e.type = InputEvent::Down;
    if (frame == 3) e.type = InputEvent::Move;
    if (frame == 4) e.type = InputEvent::Up;
    if (frame >= 2 && frame <= 4) out.push_back(e);
  }
  void personPressed() override { ++personPresses; }
};

TEST(InputModule, AGeneratorPlaysAfterTheWindowAndIsRecordedLikeIt) {
  Time::reset();
  const int width = Screen::width(), height = Screen::height();
  Screen::setSize(200, 100);
  InputRecorder recorder;
  auto owned = std::make_unique<ScriptedFinger>();
  // The unique_ptr is moved into the module below, so a plain pointer is kept for reading the
  // counters. It is used only while the module lives.
  ScriptedFinger* finger = owned.get();
  {
    InputModule module;
    module.setRecorder(&recorder);
    module.setGenerator(std::move(owned));
    std::vector<std::string> seen;
    for (int frame = 1; frame <= 5; ++frame) {
      if (frame == 3) {
        // A person's key press arrives from the window in the frame the finger drags.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_r;
        module.sdl().handle(key, 200, 100);
      }
      Time::beginFrame(1.0 / 60);
      module.beginFrame();
      std::string s;
      if (Input::getMouseButtonDown(0)) s += "down ";
      if (Input::getMouseButton(0)) s += "held ";
      if (Input::getMouseButtonUp(0)) s += "up ";
      if (Input::touchCount() > 0)
        s += std::to_string(static_cast<int>(Input::getTouch(0).position.x));
      seen.push_back(s);
    }
    // In frame 4 the button is up and no longer held, but the touch is still listed at 60 for its
    // final frame. Frame 5 is empty again.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "down held 40", "held 50", "up 60", ""}));
    EXPECT_EQ(finger->asked, (std::vector<int64_t>{1, 2, 3, 4, 5})) << "asked every frame";
    EXPECT_EQ(finger->personPresses, 1) << "told of the key that a person pressed";
  }
  RecordingHeader header;
  header.build = "b";
  header.frames = 5;
  std::string error;
  auto script = InputScript::parse(recorder.text(header), error);
  ASSERT_TRUE(script) << error;
  std::vector<InputEvent::Type> types;
  for (const ScriptedEvent& e : script->events()) {
    if (e.finger == 1) types.push_back(e.type);
  }
  EXPECT_EQ(types,
            (std::vector<InputEvent::Type>{InputEvent::Down, InputEvent::Move, InputEvent::Up}))
      << "the finger's events are in the recording";
  for (const ScriptedEvent& e : script->events()) {
    // The equality checks both sides: finger 1's events must carry the mark, and the person's key
    // event, which is not finger 1's, must not.
    EXPECT_EQ(e.generated, e.finger == 1) << "only the generator's events are marked as a bot's";
  }

  // The replay: the generator is asked as in the session and told of the person's key alone,
  // while the recording plays its finger once.
  Time::reset();
  InputRecorder again;
  auto replayed = std::make_unique<ScriptedFinger>();
  ScriptedFinger* second = replayed.get();
  {
    InputModule module;
    module.setScript(*script);
    module.setRecorder(&again);
    module.setGenerator(std::move(replayed));
    // The script already holds the finger's events. The generator is still asked every frame, but
    // what it returns must not enter the frame a second time.
    module.setGeneratorReplayed(true);
    std::vector<std::string> seen;
    for (int frame = 1; frame <= 5; ++frame) {
      Time::beginFrame(1.0 / 60);
      module.beginFrame();
      seen.push_back(Input::touchCount() > 0
                         ? std::to_string(static_cast<int>(Input::getTouch(0).position.x))
                         : "");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "40", "50", "60", ""}));
    EXPECT_EQ(second->asked, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(second->personPresses, 1) << "the bot's press is not a person's";
  }
  // Both texts use the same header, so a difference can only come from what was recorded during
  // the two runs.
  EXPECT_EQ(again.text(header), recorder.text(header)) << "nothing played twice";
  Screen::setSize(width, height);
  Time::reset();
}

}  // namespace
}  // namespace engine
