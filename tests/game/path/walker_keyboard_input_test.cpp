// SPDX-License-Identifier: MIT
#include "game/path/walker_keyboard_input.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input_state.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

using engine::InputEvent;
using engine::InputState;
using engine::KeyCode;
using game::WalkerKeyboardInput;

namespace {

// Installs its own InputState as the process-wide current one and takes it away again before the
// members are destroyed, so no dangling pointer stays behind. A frame begins the input frame,
// applies the key events and then ticks the world, so components see the new keys in that same
// tick. Keys stay down across frames until a KeyUp arrives.
struct KeyboardWorld {
  engine::test::TestWorld world;
  InputState input;
  WalkerKeyboardInput* source = nullptr;

  KeyboardWorld() {
    InputState::setCurrent(&input);
    source = &world.create("Walker")->addComponent<WalkerKeyboardInput>();
  }
  ~KeyboardWorld() { InputState::setCurrent(nullptr); }
  void frame(std::initializer_list<std::pair<InputEvent::Type, KeyCode>> keys = {}) {
    input.beginFrame();
    for (const auto& [type, key] : keys) {
      InputEvent e{type};
      e.key = key;
      input.apply(e);
    }
    world.tick();
  }
};

TEST(WalkerKeyboardInput, RawAxesFollowTheKeysOnlyWhileActive) {
  KeyboardWorld w;
  w.frame({{InputEvent::KeyDown, KeyCode::Right},
           {InputEvent::KeyDown, KeyCode::S},
           {InputEvent::KeyDown, KeyCode::Space}});
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
  EXPECT_FALSE(w.source->IsJumpKeyPressed());
  // Activation opens the view on keys already held; no further tick is needed for the raw values.
  w.source->activate(true);
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 1.0f);
  EXPECT_EQ(w.source->GetVerticalMovementInput(), -1.0f);
  EXPECT_TRUE(w.source->IsJumpKeyPressed());
  // Both sides held cancel out.
  w.frame({{InputEvent::KeyDown, KeyCode::A}, {InputEvent::KeyUp, KeyCode::Space}});
  // Right is still held from the first frame, so A adds -1 to its +1.
  EXPECT_EQ(w.source->GetHorizontalMovementInput(), 0.0f);
  EXPECT_FALSE(w.source->IsJumpKeyPressed());
}

TEST(WalkerKeyboardInput, SmoothedAxesEaseTowardsTheKeys) {
  KeyboardWorld w;
  w.source->setUseRawInput(false);
  w.source->activate(true);
  w.frame({{InputEvent::KeyDown, KeyCode::Up}});
  // One tick is 1/60 s, so the axis moves by the sensitivity divided by 60. The 30 further frames
  // are enough to reach 1, where it stops exactly.
  const float step = WalkerKeyboardInput::kAxisSensitivity / 60.0f;
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), step, 1e-5f);
  for (int i = 0; i < 30; ++i) w.frame();
  EXPECT_EQ(w.source->GetVerticalMovementInput(), 1.0f);
  // Reversing snaps through zero first.
  w.frame({{InputEvent::KeyUp, KeyCode::Up}, {InputEvent::KeyDown, KeyCode::Down}});
  EXPECT_NEAR(w.source->GetVerticalMovementInput(), -step, 1e-5f);
}

TEST(WalkerKeyboardInput, UnknownAxisIsReportedAndGivesNothing) {
  engine::test::TestWorld world;
  engine::test::LogCapture log;
  engine::GameObject* o = world.create("Walker");
  // Switched off while the axis names are set, so that the component wakes with them; the report
  // is expected on waking.
  o->setActive(false);
  auto& source = o->addComponent<WalkerKeyboardInput>();
  source.setAxes("Sideways", "Vertical");
  o->setActive(true);
  EXPECT_TRUE(log.contains("unknown input axis \"Sideways\""));
  source.activate(true);
  EXPECT_EQ(source.GetHorizontalMovementInput(), 0.0f);
}

}  // namespace
