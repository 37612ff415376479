// SPDX-License-Identifier: MIT
// The game's sound: the named sounds of a bank, rendered once at the output's rate, played
// on the mixer. Every sound that plays writes the event log's "sound" line; a muted or
// unknown sound writes none. Main thread only (the mixer does the thread hand-over).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/sound_bank.hpp"

namespace engine {

// Every sound of a bank rendered at one rate, in the bank's order: what Audio::load makes,
// made without an Audio (on any thread) by renderSounds.
struct RenderedSounds {
  int sampleRate = 0;
  std::vector<std::vector<float>> samples;
};

// False, with `error` naming the sound that could not be made, when one cannot.
bool renderSounds(const SoundBank& bank, int sampleRate, RenderedSounds& out, std::string& error);

class Audio {
 public:
  // Takes the output and starts it.
  explicit Audio(std::unique_ptr<AudioOutput> output, int voices = kMixerVoices);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Renders every sound of the bank; replaces what was loaded before. On failure the
  // sounds loaded before stay, and `error` names the sound that could not be made.
  bool load(const SoundBank& bank, std::string& error);
  // The same with the sounds rendered beforehand; rendered again when they were made at
  // another rate than the output's (or for another bank: the counts differ).
  bool load(const SoundBank& bank, RenderedSounds rendered, std::string& error);
  // On where the start cannot render beside anything (the browser has no threads): a bank
  // loaded without its sounds rendered checks every recipe and renders each sound the first
  // time it plays (or its samples are asked for). A recipe that renders only silence is
  // then said at that first play, once, and the sound stays silent.
  void setRenderOnDemand(bool onDemand) { _renderOnDemand = onDemand; }

  // Plays the named sound at its volume × `volume`, pitched for `step` (see
  // SoundDefinition::pitchSteps). False, with no event, when muted, when nothing is loaded
  // or when the sound is not in the bank (logged once per name). The stand-in that current()
  // gives when the program has set no audio plays nothing but still writes the event, so
  // the game's sounds can be followed in tests that run without sound.
  bool play(std::string_view name, int step = 0, float volume = 1.0f);
  bool has(std::string_view name) const { return _clips.count(std::string(name)) != 0; }
  // The rendered samples of a loaded sound (empty when unknown).
  const std::vector<float>& samples(std::string_view name) const;

  void setMuted(bool muted) { _mixer.setMuted(muted); }
  bool muted() const { return _mixer.muted(); }
  void setMasterVolume(float volume) { _mixer.setMasterVolume(volume); }

  // Once a frame: the null output renders the real time that passed.
  void advance(double seconds) { _output->advance(seconds); }

  Mixer& mixer() { return _mixer; }
  const AudioOutput& output() const { return *_output; }

  // The audio game code uses: the one set, or a stand-in with a null output.
  static Audio& current();
  static Audio* currentOverride();
  static void setCurrent(Audio* audio);  // not owned; null puts the stand-in back

 private:
  struct Clip {
    std::vector<float> samples;
    SoundDefinition definition;
    bool pending = false;  // rendered at its first play (render on demand)
  };
  // The clip with its samples made; null when they cannot be.
  const Clip* rendered(const std::string& name, Clip& clip) const;

  std::unique_ptr<AudioOutput> _output;
  Mixer _mixer;
  // Mutable: a clip rendered on demand is made by the first reader of its samples.
  mutable std::map<std::string, Clip, std::less<>> _clips;
  bool _renderOnDemand = false;
  bool _loaded = false;
  std::set<std::string, std::less<>> _reportedUnknown;
};

}  // namespace engine
