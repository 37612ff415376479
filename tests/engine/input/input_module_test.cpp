// SPDX-License-Identifier: MIT
// The module that builds each frame's input from the window and the script.
#include "engine/input/input_module.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(Input::mousePosition(), Vector2(10, 80));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::N));

    Time::beginFrame(1.0 / 60);  // frame 2
    module.beginFrame();
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::N));
    EXPECT_EQ(module.script()->lastFrame(), 3);
  }
  EXPECT_EQ(InputState::current(), nullptr);
  Time::reset();
}

}  // namespace
}  // namespace engine
