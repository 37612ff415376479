// SPDX-License-Identifier: MIT
#include "engine/input/input_module.hpp"

#include "engine/core/time.hpp"

namespace engine {

InputModule::InputModule() { InputState::setCurrent(&_state); }

InputModule::~InputModule() {
  if (InputState::current() == &_state) InputState::setCurrent(nullptr);
}

void InputModule::beginFrame() {
  _state.beginFrame();
  _sdl.flushTo(_state);
  if (_script) _script->feed(Time::frameCount(), _state);
}

void InputModule::markScript(const std::string& name, int64_t frame) {
  if (_script) _script->mark(name, frame);
}

void InputModule::setScript(InputScript script) {
  _script = std::make_unique<ScriptedInputBackend>(std::move(script));
}

}  // namespace engine
