// SPDX-License-Identifier: MIT
#include "engine/input/input.hpp"

#include "engine/core/assert.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

// Answers game code's input queries by forwarding each one to whichever InputState is current at
// the moment of the call. The pointer is looked up afresh every time, so a query follows a change
// of state at once. Without a current state the queries give 0, false or the origin; getTouch
// alone requires one.
int Input::touchCount() {
  const InputState* s = InputState::current();
  return s ? s->touchCount() : 0;
}

Touch Input::getTouch(int index) {
  const InputState* s = InputState::current();
  // Covers the missing state too, because the next line dereferences s with no check of its own.
  // With two touches, only 0 and 1 pass.
  ENGINE_ASSERT(s && index >= 0 && index < s->touchCount(), "Input::getTouch: no such touch");
  return s->touch(index);
}

bool Input::getMouseButtonDown(int button) {
  const InputState* s = InputState::current();
  return s && s->mouseButtonDown(button);
}

bool Input::getMouseButton(int button) {
  const InputState* s = InputState::current();
  return s && s->mouseButton(button);
}

bool Input::getMouseButtonUp(int button) {
  const InputState* s = InputState::current();
  return s && s->mouseButtonUp(button);
}

Vector2 Input::mousePosition() {
  const InputState* s = InputState::current();
  return s ? s->mousePosition() : Vector2(0, 0);
}

bool Input::getKeyDown(KeyCode key) {
  const InputState* s = InputState::current();
  return s && s->keyDown(key);
}

bool Input::getKey(KeyCode key) {
  const InputState* s = InputState::current();
  return s && s->key(key);
}

bool Input::getKeyUp(KeyCode key) {
  const InputState* s = InputState::current();
  return s && s->keyUp(key);
}

bool Input::anyKeyDown() {
  const InputState* s = InputState::current();
  return s && s->anyKeyDown();
}

}  // namespace engine
