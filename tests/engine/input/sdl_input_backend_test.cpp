// SPDX-License-Identifier: MIT
// SDL events become input events: y flipped, fingers numbered, synthesized and repeated
// events dropped. No window needed: events are built by hand.
#include "engine/input/sdl_input_backend.hpp"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

// Hand-built SDL events go into SdlInputBackend::handle together with the window size, and the
// tests look at the queue that pending shows. Where the effect on a game matters, flushTo empties
// that queue into an InputState, after beginFrame has opened the frame. The small builders fill in
// only the fields the tests depend on, with default device ids that stand for real hardware.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// Takes window coordinates, which SDL counts from the top left with y going down.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// SDL gives finger positions as fractions from 0 to 1, not pixels. The finger id is an arbitrary
// number chosen by the system, which the backend has to turn into small ids of its own.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A nonzero repeat is how SDL marks the extra key-down events sent while a key is held.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

constexpr int kW = 540, kH = 960;

// The flip is height minus y: 60 becomes 960 - 60 = 900, 0 becomes 960 and 960 becomes 0.
TEST(SdlInputBackend, MouseLeftButtonIsFingerZeroWithYUp) {
  SdlInputBackend sdl;
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60), kW, kH);
  sdl.handle(mouseMotion(120, 0), kW, kH);
  sdl.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 960), kW, kH);
  const auto& events = sdl.pending();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, InputEvent::Down);
  EXPECT_EQ(events[0].finger, 0);
  EXPECT_EQ(events[0].position, Vector2(100, 900));
  EXPECT_EQ(events[1].type, InputEvent::Move);
  EXPECT_EQ(events[1].position, Vector2(120, 960));  // the top edge
  EXPECT_EQ(events[2].type, InputEvent::Up);
  EXPECT_EQ(events[2].position, Vector2(120, 0));

  InputState state;
  state.beginFrame();
  sdl.flushTo(state);
  EXPECT_TRUE(sdl.pending().empty());
  // Down and up in one frame: the tap is still seen.
  EXPECT_TRUE(state.mouseButtonDown(0));
  // The release arrived in the same frame as the press, but it is reported only in the next one.
  // Without that delay a quick tap would never be seen as pressed.
  state.beginFrame();
  EXPECT_TRUE(state.mouseButtonUp(0));
}

// The mouse is reported in window units, here 270 by 480, while the drawing surface has 540 by 960
// pixels. Both axes double, then y is flipped: 200 becomes 400, and 960 - 400 is 560.
TEST(SdlInputBackend, HighDensityWindowScalesMouseToPixels) {
  SdlInputBackend sdl;
  sdl.handle(mouseMotion(100, 200), 270, 480, 540, 960);
  ASSERT_EQ(sdl.pending().size(), 1u);
  EXPECT_EQ(sdl.pending()[0].position, Vector2(200, 560));
}

// Right becomes button 1 and middle becomes 2, although SDL numbers them the other way round. The
// extra side button is dropped, so three presses leave two events.
TEST(SdlInputBackend, OtherButtonsAreNotTouches) {
  SdlInputBackend sdl;
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), kW, kH);
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1), kW, kH);
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), kW, kH);
  ASSERT_EQ(sdl.pending().size(), 2u);
  EXPECT_EQ(sdl.pending()[0].type, InputEvent::ButtonDown);
  EXPECT_EQ(sdl.pending()[0].button, 1);
  EXPECT_EQ(sdl.pending()[1].button, 2);
}

// Ids start at 1 because 0 belongs to the mouse. Finger 901 gets 1 and 77 gets 2; once 901 lifts,
// finger 5 takes the free 1, and finger 6 gets 3 because 77 still holds 2. Seven events go in and
// six come out, as the motion of an unknown finger is dropped.
TEST(SdlInputBackend, FingersGetIdsFromOneInTheOrderTheyGoDown) {
  SdlInputBackend sdl;
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 901, 0.25f, 0.25f), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 77, 0.5f, 1.0f), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERMOTION, 901, 0.5f, 0.5f), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERUP, 901, 0.5f, 0.5f), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 5, 0.0f, 0.0f), kW, kH);  // takes the freed id 1
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 6, 0.0f, 0.0f), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERMOTION, 12345, 0.1f, 0.1f), kW, kH);  // never went down
  const auto& ev = sdl.pending();
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].finger, 1);
  EXPECT_EQ(ev[0].position, Vector2(135, 720));
  EXPECT_EQ(ev[1].finger, 2);
  EXPECT_EQ(ev[1].position, Vector2(270, 0));
  EXPECT_EQ(ev[2].type, InputEvent::Move);
  EXPECT_EQ(ev[2].finger, 1);
  EXPECT_EQ(ev[3].type, InputEvent::Up);
  EXPECT_EQ(ev[3].finger, 1);
  EXPECT_EQ(ev[4].finger, 1);
  EXPECT_EQ(ev[4].position, Vector2(0, 960));
  EXPECT_EQ(ev[5].finger, 3);
}

// SDL can send a mouse event for a touch and a touch event for the mouse, tagged with these
// special device ids. Keeping both would turn one press into two.
TEST(SdlInputBackend, SynthesizedEventsAreNotCountedTwice) {
  SdlInputBackend sdl;
  sdl.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID), kW, kH);
  sdl.handle(mouseMotion(6, 6, SDL_TOUCH_MOUSEID), kW, kH);
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), kW, kH);
  EXPECT_TRUE(sdl.pending().empty());
}

TEST(SdlInputBackend, KeysIgnoreRepeatsAndUnknownKeys) {
  SdlInputBackend sdl;
  sdl.handle(keyEvent(SDL_KEYDOWN, SDLK_r), kW, kH);
  sdl.handle(keyEvent(SDL_KEYDOWN, SDLK_r, 1), kW, kH);
  sdl.handle(keyEvent(SDL_KEYUP, SDLK_r), kW, kH);
  sdl.handle(keyEvent(SDL_KEYDOWN, SDLK_F5), kW, kH);
  // Both ends of the letter and digit ranges are here, which catches a mapping that is off by one.
  // Two different keys lead to Return, and each press is queued even though neither was released.
  const std::pair<SDL_Keycode, KeyCode> mapped[] = {
      {SDLK_a, KeyCode::A},
      {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_KP_ENTER, KeyCode::Return},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_BACKSPACE, KeyCode::Backspace},
      {SDLK_TAB, KeyCode::Tab},
      {SDLK_LEFT, KeyCode::Left},
      {SDLK_RIGHT, KeyCode::Right},
      {SDLK_UP, KeyCode::Up},
      {SDLK_DOWN, KeyCode::Down},
  };
  for (const auto& [sym, key] : mapped) sdl.handle(keyEvent(SDL_KEYDOWN, sym), kW, kH);
  const auto& ev = sdl.pending();
  ASSERT_EQ(ev.size(), 2u + std::size(mapped));
  EXPECT_EQ(ev[0].type, InputEvent::KeyDown);
  EXPECT_EQ(ev[0].key, KeyCode::R);
  EXPECT_EQ(ev[1].type, InputEvent::KeyUp);
  // The press and release of R come first, so the table's events start at index 2.
  for (size_t i = 0; i < std::size(mapped); ++i) EXPECT_EQ(ev[2 + i].key, mapped[i].second);
}

TEST(SdlInputBackend, FocusLossCancelsEverything) {
  SdlInputBackend sdl;
  InputState state;
  state.beginFrame();
  sdl.handle(fingerEvent(SDL_FINGERDOWN, 9, 0.5f, 0.5f), kW, kH);
  sdl.flushTo(state);
  // The finger has to be down in the state from an earlier frame, so that the cancel has a touch
  // to act on.
  state.beginFrame();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  // Focus loss is a kind of window event, so both the type and this inner code must be set.
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  sdl.handle(focus, kW, kH);
  sdl.flushTo(state);
  // A canceled touch can still be looked up in the frame it was canceled in, so the game can react
  // to it.
  EXPECT_EQ(state.findTouch(1)->phase, TouchPhase::Canceled);
  // The lift that follows on return belongs to a finger we no longer track.
  sdl.handle(fingerEvent(SDL_FINGERUP, 9, 0.5f, 0.5f), kW, kH);
  EXPECT_TRUE(sdl.pending().empty());
}

}  // namespace
}  // namespace engine
