// SPDX-License-Identifier: MIT
// The frame model: touch phases, lossless taps, fingers, the primary pointer, keys.
#include "engine/input/input_state.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"

namespace engine {
namespace {

// Feeds hand-made events to an InputState and reads the outcome mostly through the Input statics,
// which look at whichever state is current. A frame starts with state.beginFrame(), and
// state.apply() then adds events that show at once unless they have to wait. A press and its
// release in one frame are spread over two: the release is held back and played by the next
// beginFrame, so no tap is lost. The closing tests cover the statics without a state and the key
// names.
InputEvent down(int finger, float x, float y) { return {InputEvent::Down, finger, {x, y}}; }
InputEvent move(int finger, float x, float y) { return {InputEvent::Move, finger, {x, y}}; }
InputEvent up(int finger, float x, float y) { return {InputEvent::Up, finger, {x, y}}; }
InputEvent key(InputEvent::Type t, KeyCode k) {
  InputEvent e{t};
  e.key = k;
  return e;
}

// Makes the state current for the Input statics while the test runs.
class InputStateTest : public ::testing::Test {
 protected:
  void SetUp() override { InputState::setCurrent(&state); }
  // The state is a member of the fixture and dies with it, so the global pointer must be cleared
  // first.
  void TearDown() override { InputState::setCurrent(nullptr); }
  // Empty when the finger has no touch. Tests dereference the result only where a touch must
  // exist.
  std::optional<Touch> finger(int id) const { return state.findTouch(id); }

  InputState state;
};

TEST_F(InputStateTest, TouchGoesThroughItsPhasesFrameByFrame) {
  state.beginFrame();
  state.apply(down(0, 100, 200));
  ASSERT_EQ(Input::touchCount(), 1);
  // This is a copy, so it has to be fetched again after later events to see their effect.
  Touch t = Input::getTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vector2(100, 200));
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  state.beginFrame();
  state.apply(move(0, 110, 190));
  state.apply(move(0, 130, 180));  // merged with the first move
  t = Input::getTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, Vector2(130, 180));
  // The delta runs from where the frame began to the last move: 130 - 100 = 30 and 180 - 200 =
  // -20. The stop at (110, 190) leaves no trace.
  EXPECT_EQ(t.deltaPosition, Vector2(30, -20));

  state.beginFrame();
  t = Input::getTouch(0);
  // A touch without events in a frame stays listed, and its delta goes back to zero instead of
  // repeating the last one.
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  state.beginFrame();
  state.apply(move(0, 135, 180));
  state.apply(move(0, 130, 180));  // back where the frame began
  // The phase depends on the net movement over the frame, not on whether a move arrived: 130 to
  // 135 and back to 130 is no movement.
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

  state.beginFrame();
  state.apply(up(0, 140, 170));
  t = Input::getTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.position, Vector2(140, 170));
  // A release carries its own position and counts as movement: from (130, 180) to (140, 170) is
  // (10, -10).
  EXPECT_EQ(t.deltaPosition, Vector2(10, -10));

  state.beginFrame();
  // An ended touch is listed for exactly one frame; the next beginFrame removes it.
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputStateTest, TapInsideOneFrameIsNotLost) {
  state.beginFrame();
  state.apply(down(0, 10, 10));
  state.apply(up(0, 12, 10));
  // The release has been applied but waits, so the game still gets a frame in which the press is
  // visible.
  EXPECT_EQ(finger(0)->phase, TouchPhase::Began);
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::getMouseButtonUp(0));

  state.beginFrame();
  EXPECT_EQ(finger(0)->phase, TouchPhase::Ended);
  // The held-back release keeps the position it came with, 12, and not the 10 of the press.
  EXPECT_EQ(finger(0)->position, Vector2(12, 10));
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_TRUE(Input::getMouseButtonUp(0));

  state.beginFrame();
  EXPECT_FALSE(finger(0).has_value());
  EXPECT_FALSE(Input::getMouseButtonUp(0));
}

TEST_F(InputStateTest, TwoTapsBetweenTwoFramesAreBothSeen) {
  state.beginFrame();
  // Each tap needs two frames, so these four events take four frames to play, in the order they
  // arrived.
  for (InputEvent e : {down(0, 1, 1), up(0, 1, 1), down(0, 5, 5), up(0, 5, 5)}) state.apply(e);
  std::vector<std::pair<TouchPhase, Vector2>> seen;
  // Each round reads before it calls beginFrame, because the first Began is already visible. Six
  // rounds for four phases leave two in which a wrongly repeated touch would show.
  for (int frame = 0; frame < 6; ++frame) {
    if (auto t = finger(0)) seen.emplace_back(t->phase, t->position);
    state.beginFrame();
  }
  const std::vector<std::pair<TouchPhase, Vector2>> expected = {
      {TouchPhase::Began, {1, 1}},
      {TouchPhase::Ended, {1, 1}},
      {TouchPhase::Began, {5, 5}},
      {TouchPhase::Ended, {5, 5}},
  };
  EXPECT_EQ(seen, expected);
  // Nothing may stay in the queue, or it would appear as input in some later frame.
  EXPECT_EQ(state.heldBackCount(), 0u);
}

TEST_F(InputStateTest, UpThenDownInOneFrameStartsTheNextTouchNextFrame) {
  state.beginFrame();
  state.apply(down(0, 1, 1));
  state.beginFrame();
  state.apply(up(0, 2, 2));
  // Finger 0 can show only one touch per frame, and this one is still reporting its end, so the
  // new press has to wait.
  state.apply(down(0, 8, 8));
  state.apply(move(0, 9, 9));  // belongs to the new touch: waits with it
  EXPECT_EQ(finger(0)->phase, TouchPhase::Ended);
  state.beginFrame();
  EXPECT_EQ(finger(0)->phase, TouchPhase::Began);
  // The waiting press at (8, 8) and its move to (9, 9) are played together: the move changes the
  // position, but the phase stays Began.
  EXPECT_EQ(finger(0)->position, Vector2(9, 9));
}

TEST_F(InputStateTest, FingersKeepTheirIdsAndOrder) {
  state.beginFrame();
  state.apply(down(1, 10, 10));
  state.apply(down(2, 20, 20));
  state.beginFrame();
  state.apply(down(3, 30, 30));
  state.apply(move(2, 25, 20));
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::getTouch(0).fingerId, 1);
  // Finger 1 had no event in this frame, so it is Stationary, while its neighbours in the list
  // moved or began.
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::getTouch(1).fingerId, 2);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::getTouch(2).fingerId, 3);
  EXPECT_EQ(Input::getTouch(2).phase, TouchPhase::Began);
  state.beginFrame();
  state.apply(up(1, 10, 10));
  state.beginFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  // Once finger 1 is gone, finger 2 slides from index 1 to 0. An index is therefore good for one
  // frame only, and fingerId is what follows a finger across frames.
  EXPECT_EQ(Input::getTouch(0).fingerId, 2);
}

TEST_F(InputStateTest, PrimaryPointerIsTheFirstTouchUntilItEnds) {
  state.beginFrame();
  state.apply(down(1, 10, 10));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));
  state.beginFrame();
  state.apply(down(2, 50, 50));  // a second finger presses no button
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(10, 10));
  // Only the primary finger moves the pointer: it was still at (10, 10) after finger 2 landed at
  // (50, 50).
  state.apply(move(1, 12, 14));
  EXPECT_EQ(Input::mousePosition(), Vector2(12, 14));

  state.beginFrame();
  state.apply(up(1, 12, 14));
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FALSE(Input::getMouseButton(0));
  state.beginFrame();
  // Finger 2 is still down but did not become the primary pointer by the first lifting.
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  // Finger 2 has to lift first. Its next press then starts with no other finger down, which makes
  // it the primary pointer.
  state.apply(up(2, 50, 50));
  state.beginFrame();
  state.apply(down(2, 60, 60));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
}

TEST_F(InputStateTest, MouseHoverMovesThePointerWithoutTouching) {
  state.beginFrame();
  state.apply(move(0, 300, 400));
  // A move for a finger that is not down creates no touch; it only sets the pointer position.
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), Vector2(300, 400));
  EXPECT_FALSE(Input::getMouseButton(0));
  state.apply(down(0, 300, 400));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  // A press of the primary pointer counts here too, although no key is down.
  EXPECT_TRUE(Input::anyKeyDown());
}

TEST_F(InputStateTest, OtherMouseButtonsAreNotTouches) {
  state.beginFrame();
  InputEvent right{InputEvent::ButtonDown};
  right.button = 1;
  state.apply(right);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::getMouseButtonDown(1));
  EXPECT_TRUE(Input::getMouseButton(1));
  EXPECT_FALSE(Input::getMouseButton(0));
  right.type = InputEvent::ButtonUp;
  state.apply(right);  // released in the same frame: reported next frame
  state.beginFrame();
  EXPECT_FALSE(Input::getMouseButton(1));
  EXPECT_TRUE(Input::getMouseButtonUp(1));
  // A button that was never pressed, even one with a high index, reads as not held.
  EXPECT_FALSE(Input::getMouseButton(7));
}

TEST_F(InputStateTest, KeysReportDownHeldAndUp) {
  state.beginFrame();
  state.apply(key(InputEvent::KeyDown, KeyCode::R));
  state.apply(key(InputEvent::KeyDown, KeyCode::R));  // a repeat changes nothing
  EXPECT_TRUE(Input::getKeyDown(KeyCode::R));
  EXPECT_TRUE(Input::getKey(KeyCode::R));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::getKey(KeyCode::N));
  state.beginFrame();
  EXPECT_FALSE(Input::getKeyDown(KeyCode::R));
  EXPECT_TRUE(Input::getKey(KeyCode::R));
  // R is still held at this point: anyKeyDown reports new presses of the frame, not keys that stay
  // down.
  EXPECT_FALSE(Input::anyKeyDown());
  state.apply(key(InputEvent::KeyUp, KeyCode::R));
  // The press came in an earlier frame, so the release shows at once instead of waiting.
  EXPECT_TRUE(Input::getKeyUp(KeyCode::R));
  EXPECT_FALSE(Input::getKey(KeyCode::R));
  state.beginFrame();
  EXPECT_FALSE(Input::getKeyUp(KeyCode::R));
}

TEST_F(InputStateTest, KeyTappedBetweenFramesIsSeenDownThenUp) {
  state.beginFrame();
  state.apply(key(InputEvent::KeyDown, KeyCode::Space));
  state.apply(key(InputEvent::KeyUp, KeyCode::Space));
  EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
  // The release waits for the next frame, as for a touch, so down and up are not reported
  // together.
  EXPECT_FALSE(Input::getKeyUp(KeyCode::Space));
  state.beginFrame();
  EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::getKey(KeyCode::Space));
}

TEST_F(InputStateTest, LosingFocusCancelsTouchesAndReleasesKeys) {
  state.beginFrame();
  state.apply(down(1, 10, 10));
  state.apply(key(InputEvent::KeyDown, KeyCode::Left));
  state.beginFrame();
  state.apply(down(2, 20, 20));
  state.apply(InputEvent{InputEvent::CancelAll});
  // Finger 1 began in an earlier frame and can be canceled right away, as can the Left key.
  EXPECT_EQ(finger(1)->phase, TouchPhase::Canceled);
  EXPECT_EQ(finger(2)->phase, TouchPhase::Began);  // began this frame: canceled next
  EXPECT_TRUE(Input::getKeyUp(KeyCode::Left));
  // Finger 1 was the primary pointer, so its cancel also reads as a release of button 0, and code
  // waiting for the button to come up is not left hanging.
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  state.beginFrame();
  EXPECT_FALSE(finger(1).has_value());
  EXPECT_EQ(finger(2)->phase, TouchPhase::Canceled);
  state.beginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, WithoutACurrentStateNothingIsPressed) {
  // No fixture here, so no state is current. The statics must then answer with zeros and false
  // instead of following a null pointer.
  InputState::setCurrent(nullptr);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::anyKeyDown());
  EXPECT_EQ(Input::mousePosition(), Vector2(0, 0));
}

TEST(KeyCode, NamesReadBothWays) {
  struct Case {
    const char* name;
    // Empty means that the name must be rejected.
    std::optional<KeyCode> key;
  };
  const Case cases[] = {
      {"R", KeyCode::R},
      {"r", KeyCode::R},
      {"N", KeyCode::N},
      {"Z", KeyCode::Z},
      {"0", KeyCode::Alpha0},
      {"9", KeyCode::Alpha9},
      {"Space", KeyCode::Space},
      {"space", KeyCode::Space},
      {"Escape", KeyCode::Escape},
      {"Return", KeyCode::Return},
      {"Backspace", KeyCode::Backspace},
      {"Tab", KeyCode::Tab},
      {"Left", KeyCode::Left},
      {"Right", KeyCode::Right},
      {"Up", KeyCode::Up},
      {"Down", KeyCode::Down},
      {"", std::nullopt},
      {"None", std::nullopt},
      {"RR", std::nullopt},
      {"F1", std::nullopt},
      {"Spac", std::nullopt},
  };
  for (const Case& c : cases) {
    // Case does not matter, but the whole name must match: "r" gives R, while "RR" and "Spac" give
    // nothing.
    EXPECT_EQ(keyCodeFromName(c.name), c.key) << c.name;
    if (c.key) {
      // The way back is compared as a key and not as text, because "r" and "R" share one key and
      // only one spelling can come back.
      EXPECT_EQ(keyCodeFromName(keyCodeName(*c.key)), c.key) << c.name;
    }
  }
}

}  // namespace
}  // namespace engine
