// SPDX-License-Identifier: MIT
#include "engine/audio/sound_preparation.hpp"

#include "engine/data/resources.hpp"

#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

namespace engine {

struct SoundPreparation::Work {
  std::string text, display;
  int sampleRate = 0;
  bool render = true;
  Result result;
  bool done = false;
#if !defined(__EMSCRIPTEN__)
  std::thread thread;
#endif

  // Touches nothing but this object: the game's thread goes on with its own start-up.
  // The parse's check renders every sound once more, at a low rate, only to find a silent
  // one: left out, since the render finds it too (or, without a render, the first play).
  void run() {
    result.bank = SoundBank::parse(text, display, result.error, false);
    if (result.bank && render &&
        !renderSounds(*result.bank, sampleRate, result.sounds, result.error)) {
      result.bank = nullptr;
      // Said in the words of a load in place: a silent sound is the parse's to name.
      std::string parseError;
      if (!SoundBank::parse(text, display, parseError)) result.error = parseError;
    }
    done = true;
  }
  void finish() {
#if !defined(__EMSCRIPTEN__)
    if (thread.joinable()) thread.join();
#endif
    if (!done) run();
  }
};

SoundPreparation::SoundPreparation(const std::string& path, int sampleRate, bool render)
    : _work(std::make_unique<Work>()) {
  Work& w = *_work;
  w.sampleRate = sampleRate;
  w.render = render;
  // Read on the caller's thread: the assets folder is the program's state, not the worker's.
  std::filesystem::path file;
  std::string relative;
  if (!Resources::locate(path, file, relative, w.result.error, nullptr, ".json") ||
      !Resources::readText(relative, w.text, w.result.error)) {
    w.done = true;
    return;
  }
  w.display = Resources::displayName(relative);
#if !defined(__EMSCRIPTEN__)
  w.thread = std::thread([&w] { w.run(); });
#endif
}

SoundPreparation::~SoundPreparation() {
  if (_work) _work->finish();
}

SoundPreparation::Result SoundPreparation::take() {
  if (!_work) return {};
  _work->finish();
  Result out = std::move(_work->result);
  _work.reset();
  return out;
}

}  // namespace engine
