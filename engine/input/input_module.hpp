// SPDX-License-Identifier: MIT
// Builds each frame's input at the start of the engine's tick: the window's events that
// arrived since the last frame, then the input script's events for this frame, then what
// a generator (the game's bot) plays in it.
#pragma once

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/input/input_generator.hpp"
#include "engine/input/input_recorder.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/input/sdl_input_backend.hpp"

namespace engine {

class InputModule final : public EngineModule {
 public:
  // Becomes what the Input statics read for as long as it lives.
  InputModule();
  ~InputModule() override;
  InputModule(const InputModule&) = delete;
  InputModule& operator=(const InputModule&) = delete;

  // Frame number is Time::frameCount() of the tick being started.
  void beginFrame() override;

  InputState& state() { return _state; }
  // The application hands each polled SDL event to sdl().handle(...).
  SdlInputBackend& sdl() { return _sdl; }
  void setScript(InputScript script);
  // A mark that "after" entries of the script wait for was reached in `frame` (no script:
  // nothing happens).
  void markScript(const std::string& name, int64_t frame);
  // Every event of a frame is handed to it as well (not owned; null: none).
  void setRecorder(InputRecorder* recorder) { _recorder = recorder; }
  // Plays after the window and the script each frame (null: none).
  void setGenerator(std::unique_ptr<InputGenerator> generator) {
    _generator = std::move(generator);
  }
  InputGenerator* generator() const { return _generator.get(); }
  // In a replay the recording holds the generator's events already: it is still asked
  // every frame, so that what it does besides playing (a demo's start, the reload after the
  // press that ends it) happens on the recorded frames, but its events are dropped.
  void setGeneratorReplayed(bool replayed) { _generatorReplayed = replayed; }
  // Null when no script plays.
  const ScriptedInputBackend* script() const { return _script.get(); }

 private:
  InputState _state;
  SdlInputBackend _sdl;
  std::unique_ptr<ScriptedInputBackend> _script;
  std::unique_ptr<InputGenerator> _generator;
  std::vector<InputEvent> _generated;
  InputRecorder* _recorder = nullptr;
  bool _generatorReplayed = false;
};

}  // namespace engine
