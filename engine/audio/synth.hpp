// SPDX-License-Identifier: MIT
// Sounds made from a recipe at load time: each layer is an oscillator or noise under an
// envelope, with an optional pitch glide, phase modulation, tremolo and filter. Nothing
// recorded ships with the game, so every sound is ours to retune in a text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Waveform { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

struct SynthLayer {
  Waveform wave = Waveform::Sine;
  // Hz at the layer's start and end; the glide between them is exponential, so it sounds
  // even across octaves. 0 for the end means no glide.
  float frequency = 440.0f;
  float frequencyEnd = 0.0f;
  float gain = 1.0f;
  // Seconds: the layer starts `delay` into the sound, rises linearly over `attack`, holds
  // its level for `hold` and dies away over `release`.
  float delay = 0.0f;
  float attack = 0.005f;
  float hold = 0.0f;
  float release = 0.2f;
  // Phase modulation by a sine at frequency × modRatio; its depth follows the envelope,
  // which gives bells their bright strike and soft tail.
  float modRatio = 0.0f;
  float modIndex = 0.0f;
  // Amplitude wobble (Hz, 0 to 1).
  float tremoloRate = 0.0f;
  float tremoloDepth = 0.0f;
  FilterType filter = FilterType::None;
  float cutoff = 1000.0f;  // Hz; cutoffEnd 0 means no sweep
  float cutoffEnd = 0.0f;
  float resonance = 0.707f;  // the filter's Q

  // The attack and the release last at least kMinRamp, so no layer starts or stops with a
  // click, even one written with none.
  static constexpr float kMinRamp = 0.001f;
  float attackTime() const { return attack > kMinRamp ? attack : kMinRamp; }
  float releaseTime() const { return release > kMinRamp ? release : kMinRamp; }
  float end() const { return delay + attackTime() + hold + releaseTime(); }
};

struct SoundRecipe {
  std::vector<SynthLayer> layers;
  // The loudest sample after rendering: sounds are normalised to it, so layer gains only
  // set the balance inside a sound and `peak` sets how loud it is next to the others.
  float peak = 0.7f;
  // Seeds the noise layers, so that a sound renders the same every time.
  uint32_t seed = 1;

  float length() const;  // seconds, the end of the last layer
};

// The limits a recipe must keep; anything beyond is refused by `checkRecipe`.
inline constexpr int kMaxSynthLayers = 16;
inline constexpr float kMaxSoundSeconds = 4.0f;

// Empty when the recipe can be rendered, otherwise what is wrong with it.
std::string checkRecipe(const SoundRecipe& recipe);

// Mono samples at `sampleRate`, normalised to the recipe's peak (so never beyond ±1), or
// empty with `error` set when the recipe is refused or renders silence.
std::vector<float> synthesize(const SoundRecipe& recipe, int sampleRate, std::string& error);

}  // namespace engine
