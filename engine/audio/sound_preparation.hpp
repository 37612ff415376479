// SPDX-License-Identifier: MIT
// A sound bank read and rendered away from the game's thread. Rendering every sound is the
// largest cost of a windowed start after the window itself, and nothing plays a sound
// before the boot scene loads: a program starts the work first and takes the result once
// it needs it. The browser build has no threads and does the work when it is taken.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/audio/sound_bank.hpp"

namespace engine {

class SoundPreparation {
 public:
  struct Result {
    std::shared_ptr<SoundBank> bank;  // null when the file or a sound is refused
    RenderedSounds sounds;
    std::string error;
  };

  // Reads the bank at `path` (relative to the assets folder, "audio/sounds") here, then
  // parses and renders it at `sampleRate` beside the caller. What the file or a sound gets
  // wrong is said by take(), in the words SoundBank::load and Audio::load would use. With
  // `render` false only the file is parsed: the sounds are left to an Audio that renders
  // on demand.
  SoundPreparation(const std::string& path, int sampleRate, bool render = true);
  // Waits for the work when it was never taken.
  ~SoundPreparation();
  SoundPreparation(const SoundPreparation&) = delete;
  SoundPreparation& operator=(const SoundPreparation&) = delete;

  // Waits for the work and hands it over; a second call gets an empty result.
  Result take();

 private:
  struct Work;
  std::unique_ptr<Work> _work;
};

}  // namespace engine
