// SPDX-License-Identifier: MIT
// What game code asks about input: touches, the mouse and keys as they stand this frame.
// Positions are in pixels with the origin at the bottom-left of the screen.
#pragma once

#include "engine/input/key_code.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  // 0 is the mouse (or a script's default finger); touchscreen fingers are 1, 2, ...
  int fingerId = 0;
  Vector2 position{0, 0};
  // Movement since the previous frame; zero on the frame a touch begins.
  Vector2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

// Reads InputState::current(); with none set, nothing is touched and nothing is pressed.
//
// Mouse button 0 is the primary pointer: the first touch to go down while no other is
// primary (finger 0 for the mouse, otherwise the first touchscreen finger). It stays
// primary until it ends, so a second finger never produces button presses of its own.
// Buttons 1 (right) and 2 (middle) come from the mouse only.
class Input {
 public:
  // Touches in the order they went down, including those that ended this frame.
  static int touchCount();
  // index in [0, touchCount()); anything else is a programming error.
  static Touch getTouch(int index);

  static bool getMouseButtonDown(int button);
  static bool getMouseButton(int button);
  static bool getMouseButtonUp(int button);
  // The primary pointer, or where the mouse last was.
  static Vector2 mousePosition();

  static bool getKeyDown(KeyCode key);
  static bool getKey(KeyCode key);
  static bool getKeyUp(KeyCode key);
  // A key or a mouse button (the primary pointer included) went down this frame.
  static bool anyKeyDown();
};

}  // namespace engine
