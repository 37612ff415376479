// SPDX-License-Identifier: MIT
#include "engine/audio/synth.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Renders a sound recipe to mono samples. The sample rate and the recipe are checked first,
// because the rendering divides by their values and sizes its buffer from them without checks of
// its own. The layers are then added one by one into a shared buffer of doubles, each sample
// passing through oscillator, filter, tremolo, envelope and gain in that order. Last, the whole
// mix is scaled so that its loudest sample meets the recipe's peak. Phases, noise and filter
// memory belong to one layer's rendering and start afresh for the next.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kMaxFrequency = 20000.0f;

// Small and deterministic: the same seed gives the same noise on every machine.
struct XorShift {
  // Must not start at 0: the shifts turn 0 into 0, and the noise would be a constant -1.
  uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps the state to 0 to 2, and the subtraction centres it on zero.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Spreads a wave's jump over the samples on either side of it. A bare jump holds harmonics
// far above half the sample rate, which fold back as off-key whistles: the harsh edge of a
// naive square or saw at a high pitch.
double polyBlep(double t, double dt) {
  // `t` is the phase since the jump and `dt` one sample's step. With dt 0.1, a phase of 0.05 gives
  // -0.25 and 0.95 gives +0.25; further than one step from the jump nothing changes.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// `phase` is in turns, [0, 1); `dt` is the phase step of one sample.
double oscillator(Waveform wave, double phase, double dt, XorShift& noise) {
  switch (wave) {
    case Waveform::Sine:
      return std::sin(kTwoPi * phase);
    case Waveform::Triangle:
      // Runs from -1 at phase 0 to 1 at 0.5 and back. It has corners but no jump, so it needs no
      // correction.
      return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Waveform::Square: {
      // The phase shifted by half a turn, so that the fall at 0.5 lands on 0, where polyBlep
      // expects a jump. The fall goes the other way from the rise, hence the opposite sign.
      const double half = phase + 0.5 - std::floor(phase + 0.5);
      return (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(half, dt);
    }
    case Waveform::Saw:
      return 2.0 * phase - 1.0 - polyBlep(phase, dt);
    case Waveform::Noise:
      return noise.next();
  }
  return 0.0;
}

// Level from 0 to 1 at `t` seconds after the layer's own start, delay not included. Each stage
// takes its length off `t` before the next looks at it. With attack 0.005, no hold and release
// 0.2, t = 0.105 is halfway through the release: u = 0.5, level 0.125.
double envelope(const SynthLayer& l, double t) {
  const double attack = l.attackTime();
  const double release = l.releaseTime();
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  t -= attack;
  if (t < l.hold) return 1.0;
  t -= l.hold;
  if (t >= release) return 0.0;
  // Cubic: falls quickly like a struck or plucked sound and lands exactly on zero.
  const double u = 1.0 - t / release;
  return u * u * u;
}

// A state-variable filter in its trapezoidal form: stable under a fast cutoff sweep, which
// the plain form is not.
struct Svf {
  // The filter's memory from one sample to the next, so each layer needs its own filter and must
  // feed it samples in order.
  double ic1 = 0.0, ic2 = 0.0;
  double process(FilterType type, double in, double cutoff, double q, double sampleRate) {
    // The tangent below grows without bound towards half the sample rate, so the cutoff stops
    // short of it: at 44100 Hz the ceiling is 19845 Hz.
    const double fc = std::clamp(cutoff, 10.0, 0.45 * sampleRate);
    const double g = std::tan(std::numbers::pi * fc / sampleRate);
    const double k = 1.0 / std::max(q, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    switch (type) {
      case FilterType::LowPass:
        return v2;
      case FilterType::HighPass:
        // What is left of the input once the band and low parts are taken out.
        return in - k * v1 - v2;
      case FilterType::BandPass:
        return v1;
      case FilterType::None:
        break;
    }
    return in;
  }
};

// Exponential glide from a to b as u goes from 0 to 1 (both above 0).
double glide(double a, double b, double u) { return b > 0.0 ? a * std::pow(b / a, u) : a; }

void renderLayer(const SynthLayer& l, uint32_t seed, int sampleRate, std::vector<double>& out) {
  const double rate = sampleRate;
  const auto first = static_cast<size_t>(std::llround(l.delay * rate));
  // The layer's length without its delay; the floor keeps the division by it below from meeting
  // zero.
  const double span = std::max<double>(l.end() - l.delay, 1e-6);
  const auto count = static_cast<size_t>(std::ceil(span * rate));
  XorShift noise{seed == 0 ? 0x9e3779b9u : seed};
  Svf filter;
  double phase = 0.0, modPhase = 0.0;
  // The delay and the length are rounded separately, so the last sample could fall past the buffer
  // without the second test.
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double u = std::min(t / span, 1.0);
    const double env = envelope(l, t);
    // An end of 0 keeps the start frequency. From 440 to 880 Hz, the halfway point is about 622
    // Hz, half an octave up.
    const double freq = glide(l.frequency, l.frequencyEnd, u);
    double p = phase;
    if (l.modIndex > 0.0f && l.modRatio > 0.0f) {
      // The index is in radians, the phase in turns, hence the division. Only the local `p` is
      // shifted; `phase` itself advances by the plain frequency.
      p += l.modIndex * env * std::sin(kTwoPi * modPhase) / kTwoPi;
      modPhase += freq * l.modRatio / rate;
      modPhase -= std::floor(modPhase);
    }
    // Modulation can push `p` outside one turn either way, so it is wrapped again. The step is
    // capped at 0.5 so that polyBlep's two ranges cannot overlap.
    double s = oscillator(l.wave, p - std::floor(p), std::min(freq / rate, 0.5), noise);
    phase += freq / rate;
    phase -= std::floor(phase);
    if (l.filter != FilterType::None) {
      s = filter.process(l.filter, s, glide(l.cutoff, l.cutoffEnd, u), l.resonance, rate);
    }
    if (l.tremoloDepth > 0.0f) {
      // Swings between 1 and 1 - depth, starting at 1: a depth of 0.4 dips to 0.6.
      s *= 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremoloRate * t));
    }
    out[first + i] += s * env * l.gain;
  }
}

std::string checkLayer(const SynthLayer& l) {
  auto finite = [](float v) { return std::isfinite(v); };
  // Comes before the range checks, since every comparison with NaN is false and would let it
  // through them.
  for (float v :
       {l.frequency, l.frequencyEnd, l.gain, l.delay, l.attack, l.hold, l.release, l.modRatio,
        l.modIndex, l.tremoloRate, l.tremoloDepth, l.cutoff, l.cutoffEnd, l.resonance}) {
    if (!finite(v)) return "a value is not a finite number";
  }
  // The start must be above 0 because the glide divides by it; the end may be 0, which means no
  // glide.
  if (l.frequency <= 0.0f || l.frequency > kMaxFrequency)
    return fmt::format("\"frequency\" {} is outside 0 to {} Hz", l.frequency, kMaxFrequency);
  if (l.frequencyEnd < 0.0f || l.frequencyEnd > kMaxFrequency)
    return fmt::format("\"frequencyEnd\" {} is outside 0 to {} Hz", l.frequencyEnd, kMaxFrequency);
  if (l.gain < 0.0f) return "\"gain\" must not be negative";
  if (l.delay < 0.0f || l.attack < 0.0f || l.hold < 0.0f || l.release < 0.0f)
    return "\"delay\", \"attack\", \"hold\" and \"release\" must not be negative";
  if (l.modRatio < 0.0f || l.modIndex < 0.0f)
    return "\"modRatio\" and \"modIndex\" must not be negative";
  if (l.tremoloRate < 0.0f || l.tremoloDepth < 0.0f || l.tremoloDepth > 1.0f)
    return "\"tremoloRate\" must not be negative and \"tremoloDepth\" must be 0 to 1";
  if (l.filter != FilterType::None) {
    if (l.cutoff <= 0.0f || l.cutoff > kMaxFrequency || l.cutoffEnd < 0.0f ||
        l.cutoffEnd > kMaxFrequency)
      return fmt::format("\"cutoff\" and \"cutoffEnd\" must be within 0 to {} Hz", kMaxFrequency);
    if (l.resonance < 0.1f || l.resonance > 20.0f) return "\"resonance\" must be 0.1 to 20";
  }
  return {};
}

}  // namespace

float SoundRecipe::length() const {
  float end = 0.0f;
  for (const auto& l : layers) end = std::max(end, l.end());
  return end;
}

std::string checkRecipe(const SoundRecipe& recipe) {
  if (recipe.layers.empty()) return "has no layers";
  if (recipe.layers.size() > static_cast<size_t>(kMaxSynthLayers))
    return fmt::format("has {} layers; at most {}", recipe.layers.size(), kMaxSynthLayers);
  for (size_t i = 0; i < recipe.layers.size(); ++i) {
    std::string e = checkLayer(recipe.layers[i]);
    if (!e.empty()) return fmt::format("layer {}: {}", i, e);
  }
  if (!std::isfinite(recipe.peak) || recipe.peak <= 0.0f || recipe.peak > 1.0f)
    return fmt::format("\"peak\" {} is outside (0, 1]", recipe.peak);
  // Bounds the mix buffer too: 4 s at 192000 Hz is 768000 samples.
  const float len = recipe.length();
  if (len > kMaxSoundSeconds)
    return fmt::format("lasts {:.2f} s; at most {} s", len, kMaxSoundSeconds);
  return {};
}

// `error` is written only on failure, so judge the result by whether it is empty.
std::vector<float> synthesize(const SoundRecipe& recipe, int sampleRate, std::string& error) {
  if (sampleRate < 8000 || sampleRate > 192000) {
    error = fmt::format("sample rate {} is outside 8000 to 192000 Hz", sampleRate);
    return {};
  }
  if (std::string e = checkRecipe(recipe); !e.empty()) {
    error = e;
    return {};
  }
  std::vector<double> mix(static_cast<size_t>(std::ceil(recipe.length() * sampleRate)), 0.0);
  for (size_t i = 0; i < recipe.layers.size(); ++i) {
    // Mixes in the index so that noise layers of one recipe differ. The unsigned product wraps,
    // and renderLayer replaces a result of 0.
    renderLayer(recipe.layers[i], recipe.seed * 2654435761u + static_cast<uint32_t>(i) * 40503u,
                sampleRate, mix);
  }
  double loudest = 0.0;
  for (double s : mix) loudest = std::max(loudest, std::abs(s));
  // Below this it would be noise floor blown up to full scale.
  if (loudest < 1e-6) {
    error = "renders silence (every layer's gain is 0 or its sound is filtered away)";
    return {};
  }
  // A mix whose loudest sample is 1.4, with a peak of 0.7, is halved.
  const double scale = recipe.peak / loudest;
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}

}  // namespace engine
