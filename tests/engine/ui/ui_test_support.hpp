// SPDX-License-Identifier: MIT
// Helpers of the interface tests: a screen size held for a test, elements made in one
// call, and an input feed that plays pointer events frame by frame.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::test {

class ScopedScreen {
 public:
  ScopedScreen(int w, int h) : _w(Screen::width()), _h(Screen::height()) { Screen::setSize(w, h); }
  ~ScopedScreen() { Screen::setSize(_w, _h); }

 private:
  int _w, _h;
};

inline Canvas& makeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
  GameObject* o = GameObject::create(name);
  Canvas& c = o->addComponent<Canvas>();
  c.setSortingOrder(sortingOrder);
  return c;
}

inline RectTransform& makeElement(const char* name, Transform& parent, Vector2 anchorMin,
                                  Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                                  Vector2 sizeDelta) {
  GameObject* o = GameObject::create(name, &parent);
  RectTransform& r = o->addComponent<RectTransform>();
  r.setAnchors(anchorMin, anchorMax);
  r.setPivot(pivot);
  r.setAnchoredPosition(anchoredPosition);
  r.setSizeDelta(sizeDelta);
  return r;
}

// A centred image of the given size at an offset from the parent's centre.
inline Image& makeImage(const char* name, Transform& parent, Vector2 offset, Vector2 size) {
  RectTransform& r =
      makeElement(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size);
  return r.gameObject().addComponent<Image>();
}

// Plays pointer events: each frame's list is applied at the start of that tick. Add it to
// the engine before the UI module, as the input module would be.
class InputFeed final : public EngineModule {
 public:
  InputFeed() { InputState::setCurrent(&_state); }
  ~InputFeed() override {
    if (InputState::current() == &_state) InputState::setCurrent(nullptr);
  }
  void beginFrame() override {
    _state.beginFrame();
    if (!_frames.empty()) {
      for (const InputEvent& e : _frames.front()) _state.apply(e);
      _frames.pop_front();
    }
  }
  // Events for the next ticks: frame 0 is the next tick.
  void at(size_t frame, InputEvent e) {
    if (_frames.size() <= frame) _frames.resize(frame + 1);
    _frames[frame].push_back(e);
  }
  void down(size_t frame, Vector2 p, int finger = 0) { at(frame, {InputEvent::Down, finger, p}); }
  void move(size_t frame, Vector2 p, int finger = 0) { at(frame, {InputEvent::Move, finger, p}); }
  void up(size_t frame, Vector2 p, int finger = 0) { at(frame, {InputEvent::Up, finger, p}); }
  InputState& state() { return _state; }

 private:
  InputState _state;
  std::deque<std::vector<InputEvent>> _frames;
};

}  // namespace engine::test
