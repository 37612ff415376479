// SPDX-License-Identifier: MIT
#include "engine/input/input_module.hpp"

#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"

namespace engine {

// Feeds one InputState in a fixed order each frame: events it held back, the window's, the
// script's, then the generator's. Construction publishes that state to the Input statics. The
// recorder gets each event just before the state does, under the same frame number.
InputModule::InputModule() { InputState::setCurrent(&_state); }

InputModule::~InputModule() {
  // A module built later may have installed its own state by now; that one must stay.
  if (InputState::current() == &_state) InputState::setCurrent(nullptr);
}

namespace {

bool isPress(const InputEvent& e) {
  return e.type == InputEvent::Down || e.type == InputEvent::KeyDown ||
         e.type == InputEvent::ButtonDown;
}

}  // namespace

void InputModule::beginFrame() {
  _state.beginFrame();
  const int64_t frame = Time::frameCount();
  bool personPressed = false;
  for (const InputEvent& e : _sdl.pending()) {
    if (_recorder) _recorder->add(frame, e, Screen::width(), Screen::height());
    personPressed |= isPress(e);
  }
  _sdl.flushTo(_state);
  if (_script) {
    // A script's presses are a person's, but for the ones a recording marks as a bot's.
    for (const InputEvent& e : _script->eventsAt(frame)) {
      if (_recorder) _recorder->add(frame, e, Screen::width(), Screen::height());
      personPressed |= isPress(e) && !e.generated;
      _state.apply(e);
    }
  }
  if (_generator) {
    if (personPressed) _generator->personPressed();
    _generated.clear();
    _generator->generate(frame, _generated);
    // Leaves only after generate has run, since its side effects are still wanted; applying the
    // events too would play them twice.
    if (_generatorReplayed) return;
    for (InputEvent& e : _generated) {
      e.generated = true;
      if (_recorder) _recorder->add(frame, e, Screen::width(), Screen::height());
      _state.apply(e);
    }
  }
}

void InputModule::markScript(const std::string& name, int64_t frame) {
  if (_script) _script->mark(name, frame);
}

void InputModule::setScript(InputScript script) {
  _script = std::make_unique<ScriptedInputBackend>(std::move(script));
}

}  // namespace engine
