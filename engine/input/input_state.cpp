// SPDX-License-Identifier: MIT
#include "engine/input/input_state.hpp"

#include "engine/core/assert.hpp"

namespace engine {

namespace {

// Turns a stream of events into the picture game code sees for one frame, keeping a press and its
// release visible even when both arrive together. A touch, key or button shows one such change a
// frame; what comes too soon waits in _deferred or, for a touch's end, in its own record.
// beginFrame must run before the frame's events are applied: it retires old changes and then plays
// what waited. The queries only read the result.
InputState* gCurrent = nullptr;

bool isPointer(InputEvent::Type t) {
  return t == InputEvent::Down || t == InputEvent::Move || t == InputEvent::Up;
}
bool isKey(InputEvent::Type t) { return t == InputEvent::KeyDown || t == InputEvent::KeyUp; }
bool isButton(InputEvent::Type t) {
  return t == InputEvent::ButtonDown || t == InputEvent::ButtonUp;
}
bool hasEnded(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

// Events of one finger, key or button must stay in order relative to each other.
bool sameChannel(const InputEvent& a, const InputEvent& b) {
  if (isPointer(a.type) && isPointer(b.type)) return a.finger == b.finger;
  if (isKey(a.type) && isKey(b.type)) return a.key == b.key;
  if (isButton(a.type) && isButton(b.type)) return a.button == b.button;
  return false;
}

}  // namespace

InputState* InputState::current() { return gCurrent; }
// Stores the pointer without owning it, so whoever set it must clear it before the state is
// destroyed.
void InputState::setCurrent(InputState* state) { gCurrent = state; }

void InputState::beginFrame() {
  // Touches reported as ended last frame are gone now.
  for (auto it = _touches.begin(); it != _touches.end();) {
    if (hasEnded(it->touch.phase)) {
      // Released here and not on Up, so that mouseButtonUp can still find the primary touch during
      // the frame it ended.
      if (_primary == it->touch.fingerId) _primary.reset();
      it = _touches.erase(it);
    } else {
      ++it;
    }
  }
  for (TouchRecord& r : _touches) {
    // The touch began and ended within the last frame, which showed only Began; its end is
    // reported now.
    if (r.endNextFrame) {
      r.touch.phase = r.cancelNextFrame ? TouchPhase::Canceled : TouchPhase::Ended;
      // Must be taken before the position is overwritten, or the last movement would come out as
      // zero.
      r.touch.deltaPosition = r.endPosition - r.touch.position;
      r.touch.position = r.endPosition;
      r.endNextFrame = false;
    } else {
      r.touch.phase = TouchPhase::Stationary;
      r.touch.deltaPosition = Vector2(0, 0);
    }
    // Later moves measure from here, so several in one frame add up: from x 10 to 14 to 20 gives a
    // delta of 10, not 6.
    r.frameStart = r.touch.position;
  }
  for (ButtonState& b : _keys) b.down = b.up = false;
  for (ButtonState& b : _buttons) b.down = b.up = false;

  std::vector<InputEvent> replay;
  // Emptied before replaying, since apply searches and appends to _deferred: otherwise each event
  // would find itself waiting and be held back again. Down, Up, Down of a key in one frame thus
  // spreads over three frames.
  replay.swap(_deferred);
  for (const InputEvent& e : replay) apply(e);
}

// Queues the event when an earlier one of its channel is still waiting; applied directly, it would
// overtake that one.
bool InputState::holdBack(const InputEvent& event) {
  for (const InputEvent& d : _deferred) {
    if (sameChannel(d, event)) {
      _deferred.push_back(event);
      return true;
    }
  }
  return false;
}

InputState::TouchRecord* InputState::findRecord(int fingerId) {
  for (TouchRecord& r : _touches) {
    if (r.touch.fingerId == fingerId) return &r;
  }
  return nullptr;
}

const InputState::TouchRecord* InputState::primaryRecord() const {
  if (!_primary) return nullptr;
  for (const TouchRecord& r : _touches) {
    if (r.touch.fingerId == *_primary) return &r;
  }
  return nullptr;
}

void InputState::apply(const InputEvent& event) {
  if (event.type == InputEvent::CancelAll) {
    cancelAll();
    return;
  }
  if (holdBack(event)) return;
  if (isPointer(event.type)) {
    applyPointer(event);
  } else if (isKey(event.type)) {
    int k = static_cast<int>(event.key);
    if (k <= 0 || k >= kKeyCodeCount) return;
    ButtonState& b = _keys[static_cast<size_t>(k)];
    bool done = event.type == InputEvent::KeyDown ? press(b) : release(b);
    if (!done) _deferred.push_back(event);
  } else if (isButton(event.type)) {
    if (event.button <= 0 || event.button >= kMouseButtons) return;
    ButtonState& b = _buttons[static_cast<size_t>(event.button)];
    bool done = event.type == InputEvent::ButtonDown ? press(b) : release(b);
    if (!done) _deferred.push_back(event);
  }
}

void InputState::applyPointer(const InputEvent& event) {
  TouchRecord* r = findRecord(event.finger);
  // A finger that went up this frame (or will end next frame) cannot also change again.
  const bool settled = r && (hasEnded(r->touch.phase) || r->endNextFrame);
  // Once this Down waits, holdBack also catches the finger's later moves and Up, so the whole new
  // touch starts next frame.
  if (event.type == InputEvent::Down && settled) {
    _deferred.push_back(event);
    return;
  }
  // An empty _primary compares unequal to every finger, so the last condition is what lets the
  // first touch in.
  if (event.finger == 0 || event.finger == _primary ||
      (event.type == InputEvent::Down && !_primary)) {
    // The mouse is finger 0 and hovers; a touchscreen moves it only as the primary pointer.
    if (!settled) _mousePosition = event.position;
  }
  switch (event.type) {
    case InputEvent::Down:
      // The record is not settled here, as that case returned above, so the nested call takes the
      // Move branch and goes no deeper.
      if (r) {
        // Down twice without an up: treat as a move rather than lose the position.
        applyPointer(InputEvent{InputEvent::Move, event.finger, event.position});
      } else {
        TouchRecord rec;
        rec.touch = Touch{event.finger, event.position, Vector2(0, 0), TouchPhase::Began};
        rec.frameStart = event.position;
        _touches.push_back(rec);
        if (!_primary) _primary = event.finger;
      }
      break;
    case InputEvent::Move:
      // A move of a finger that is not down is the mouse hovering (handled above).
      if (!r || settled) break;
      r->touch.position = event.position;
      // On its first frame a touch follows the position but stays Began with a zero delta.
      if (r->touch.phase != TouchPhase::Began) {
        r->touch.deltaPosition = event.position - r->frameStart;
        r->touch.phase =
            r->touch.deltaPosition == Vector2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
      }
      break;
    case InputEvent::Up:
      if (!r || settled) break;
      // Ending it at once would overwrite Began before game code saw it, so the end waits for the
      // next beginFrame.
      if (r->touch.phase == TouchPhase::Began) {
        r->endNextFrame = true;
        r->endPosition = event.position;
      } else {
        r->touch.deltaPosition = event.position - r->frameStart;
        r->touch.position = event.position;
        r->touch.phase = TouchPhase::Ended;
      }
      break;
    default:
      break;
  }
}

void InputState::cancelAll() {
  // Comes first, so that a waiting press cannot replay after the cancel and the releases queued
  // below survive.
  _deferred.clear();
  for (TouchRecord& r : _touches) {
    if (hasEnded(r.touch.phase) || r.endNextFrame) continue;
    if (r.touch.phase == TouchPhase::Began) {
      r.endNextFrame = true;
      r.cancelNextFrame = true;
      r.endPosition = r.touch.position;
    } else {
      r.touch.phase = TouchPhase::Canceled;
      r.touch.deltaPosition = r.touch.position - r.frameStart;
    }
  }
  auto releaseAll = [this](auto& buttons, InputEvent::Type type, bool keys) {
    // Slot 0 is skipped because apply never writes to it.
    for (size_t i = 1; i < buttons.size(); ++i) {
      if (!buttons[i].held) continue;
      // Fails for a button pressed this very frame; its release is queued so that the press is
      // still seen.
      if (!release(buttons[i])) {
        InputEvent e{type};
        if (keys)
          e.key = static_cast<KeyCode>(i);
        else
          e.button = static_cast<int>(i);
        _deferred.push_back(e);
      }
    }
  };
  releaseAll(_keys, InputEvent::KeyUp, true);
  releaseAll(_buttons, InputEvent::ButtonUp, false);
}

bool InputState::press(ButtonState& b) {
  // A change already shows this frame; false tells apply to defer the event.
  if (b.down || b.up) return false;
  if (b.held) return true;  // a repeat: already down
  b.held = true;
  b.down = true;
  return true;
}

// Returns false only while this frame's press is showing, which makes the caller queue the
// release.
bool InputState::release(ButtonState& b) {
  if (b.down || b.up) return !b.held && b.up;  // released twice in a frame: nothing to add
  if (!b.held) return true;
  b.held = false;
  b.up = true;
  return true;
}

Touch InputState::touch(int index) const {
  ENGINE_ASSERT(index >= 0 && index < touchCount(), "touch index out of range");
  return _touches[static_cast<size_t>(index)].touch;
}

std::optional<Touch> InputState::findTouch(int fingerId) const {
  for (const TouchRecord& r : _touches) {
    if (r.touch.fingerId == fingerId) return r.touch;
  }
  return std::nullopt;
}

bool InputState::mouseButtonDown(int button) const {
  if (button == 0) {
    const TouchRecord* p = primaryRecord();
    return p && p->touch.phase == TouchPhase::Began;
  }
  if (button < 0 || button >= kMouseButtons) return false;
  return _buttons[static_cast<size_t>(button)].down;
}

bool InputState::mouseButton(int button) const {
  if (button == 0) {
    const TouchRecord* p = primaryRecord();
    // A touch that ended this frame still has its record, so the phase decides, not its presence.
    return p && !hasEnded(p->touch.phase);
  }
  if (button < 0 || button >= kMouseButtons) return false;
  return _buttons[static_cast<size_t>(button)].held;
}

bool InputState::mouseButtonUp(int button) const {
  if (button == 0) {
    const TouchRecord* p = primaryRecord();
    return p && hasEnded(p->touch.phase);
  }
  if (button < 0 || button >= kMouseButtons) return false;
  return _buttons[static_cast<size_t>(button)].up;
}

bool InputState::anyKeyDown() const {
  for (const ButtonState& b : _keys) {
    if (b.down) return true;
  }
  // Starts at 0 to include the primary pointer, which mouseButtonDown reads from the touches.
  for (int i = 0; i < kMouseButtons; ++i) {
    if (mouseButtonDown(i)) return true;
  }
  return false;
}

const InputState::ButtonState& InputState::keyState(KeyCode key) const {
  // Static because a reference to it is returned; a key out of range reads as not pressed.
  static const ButtonState kNone{};
  int k = static_cast<int>(key);
  if (k <= 0 || k >= kKeyCodeCount) return kNone;
  return _keys[static_cast<size_t>(k)];
}

}  // namespace engine
