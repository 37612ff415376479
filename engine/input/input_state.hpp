// SPDX-License-Identifier: MIT
// The input of one frame, built from events that backends (window, script) hand over.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {

struct InputEvent {
  enum Type {
    Down,  // a finger (or mouse button 0) touches
    Move,
    Up,
    KeyDown,
    KeyUp,
    ButtonDown,  // mouse buttons 1 and 2, which are not touches
    ButtonUp,
    CancelAll,  // the window lost focus: every touch is canceled, every key released
  };
  Type type = Down;
  int finger = 0;
  Vector2 position{0, 0};  // pixels, origin bottom-left
  KeyCode key = KeyCode::None;
  int button = 0;
  // Played by an input generator (a bot's finger), not by a person: a recording says so, so
  // that its replay tells the person's presses from the bot's.
  bool generated = false;
};

// A frame starts with beginFrame(); events are applied as they arrive. Each finger, key
// and button changes state at most once a frame, so that nothing a player does between
// two frames is lost: a down and an up in the same frame give a Began touch this frame
// and an Ended one the next; further changes are held back and replayed in order on the
// following frames. Moves of a touch within a frame are merged into one.
class InputState {
 public:
  static constexpr int kMouseButtons = 3;

  void beginFrame();
  void apply(const InputEvent& event);
  // Touches become Canceled (or Canceled next frame if they began this frame), held keys
  // and buttons are released, held-back events are dropped.
  void cancelAll();

  int touchCount() const { return static_cast<int>(_touches.size()); }
  Touch touch(int index) const;
  std::optional<Touch> findTouch(int fingerId) const;

  bool mouseButtonDown(int button) const;
  bool mouseButton(int button) const;
  bool mouseButtonUp(int button) const;
  Vector2 mousePosition() const { return _mousePosition; }

  bool keyDown(KeyCode key) const { return keyState(key).down; }
  bool key(KeyCode key) const { return keyState(key).held; }
  bool keyUp(KeyCode key) const { return keyState(key).up; }
  bool anyKeyDown() const;

  // Events waiting for a later frame.
  size_t heldBackCount() const { return _deferred.size(); }

  // What the Input statics read; not owned.
  static InputState* current();
  static void setCurrent(InputState* state);

 private:
  struct TouchRecord {
    Touch touch;
    Vector2 frameStart{0, 0};
    // Set when it lifted in the frame it began: it ends on the next frame.
    bool endNextFrame = false;
    bool cancelNextFrame = false;
    Vector2 endPosition{0, 0};
  };
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
  };

  TouchRecord* findRecord(int fingerId);
  const TouchRecord* primaryRecord() const;
  bool holdBack(const InputEvent& event);
  void applyPointer(const InputEvent& event);
  // False when the change must wait for a later frame.
  static bool press(ButtonState& b);
  static bool release(ButtonState& b);
  const ButtonState& keyState(KeyCode key) const;

  std::vector<TouchRecord> _touches;
  std::optional<int> _primary;
  Vector2 _mousePosition{0, 0};
  std::array<ButtonState, kKeyCodeCount> _keys{};
  // Index 0 is unused: button 0 follows the primary pointer.
  std::array<ButtonState, kMouseButtons> _buttons{};
  std::vector<InputEvent> _deferred;
};

}  // namespace engine
