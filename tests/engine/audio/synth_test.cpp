// SPDX-License-Identifier: MIT
// The synthesiser's output: length, peak, silence before a delay, clean ends, pitch and
// filters as measured on the samples, determinism, and the recipes it refuses.
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kRate = 48000;

SoundRecipe one(SynthLayer layer, float peak = 0.7f) {
  SoundRecipe r;
  r.layers = {layer};
  r.peak = peak;
  return r;
}

std::vector<float> render(const SoundRecipe& r, int rate = kRate) {
  std::string error;
  std::vector<float> s = synthesize(r, rate, error);
  EXPECT_FALSE(s.empty()) << error;
  return s;
}

float peakOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0.0f;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// Sign changes in [from, to): twice the frequency per second for a periodic tone.
int crossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  return n;
}

// How much of the signal is fast change: high for bright sounds, low after a low-pass.
double brightness(const std::vector<float>& s) {
  double diff = 0.0, level = 0.0;
  for (size_t i = 1; i < s.size(); ++i) {
    diff += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    level += s[i] * s[i];
  }
  return std::sqrt(diff / level);
}

TEST(Synth, EveryWaveformHasItsLengthAndPeakAndEndsInSilence) {
  for (Waveform wave :
       {Waveform::Sine, Waveform::Triangle, Waveform::Square, Waveform::Saw, Waveform::Noise}) {
    SCOPED_TRACE(static_cast<int>(wave));
    SynthLayer l;
    l.wave = wave;
    l.frequency = 330.0f;
    l.attack = 0.01f;
    l.hold = 0.05f;
    l.release = 0.2f;
    const SoundRecipe r = one(l, 0.6f);
    const std::vector<float> s = render(r);
    EXPECT_EQ(s.size(), static_cast<size_t>(std::ceil(0.26 * kRate)));
    EXPECT_NEAR(peakOf(s), 0.6f, 1e-5f);
    for (float v : s) ASSERT_LE(std::abs(v), 0.6f + 1e-6f) << "never past the peak";
    // The attack and the release both meet zero, so a voice starts and stops without a click.
    EXPECT_LT(std::abs(s.front()), 0.01f);
    EXPECT_LT(peakOf(s, s.size() - 48), 0.001f);
  }
}

TEST(Synth, LayersAddUpAndADelayedLayerIsSilentBeforeItsStart) {
  SynthLayer early;
  early.release = 0.05f;
  SynthLayer late;
  late.frequency = 880.0f;
  late.delay = 0.2f;
  late.release = 0.1f;
  SoundRecipe r;
  r.layers = {early, late};
  const std::vector<float> s = render(r);
  EXPECT_NEAR(r.length(), 0.305f, 1e-6f);
  EXPECT_EQ(s.size(), static_cast<size_t>(std::ceil(0.305 * kRate)));
  const auto gapFrom = static_cast<size_t>(0.056 * kRate);
  const auto gapTo = static_cast<size_t>(0.2 * kRate);
  EXPECT_EQ(peakOf(s, gapFrom, gapTo), 0.0f) << "nothing between the two layers";
  EXPECT_GT(peakOf(s, gapTo), 0.3f);
}

TEST(Synth, ASustainedSineHasItsFrequency) {
  SynthLayer l;
  l.frequency = 440.0f;
  l.attack = 0.0f;
  l.hold = 1.0f;
  l.release = 0.01f;
  const std::vector<float> s = render(one(l));
  // One second of hold: 880 sign changes, give or take the edges.
  EXPECT_NEAR(crossings(s, 0, kRate), 880, 2);
}

TEST(Synth, AGlideRisesExponentiallyFromStartToEnd) {
  SynthLayer l;
  l.frequency = 200.0f;
  l.frequencyEnd = 800.0f;
  l.attack = 0.0f;
  l.hold = 1.0f;
  l.release = 0.0f;
  const std::vector<float> s = render(one(l));
  const size_t tenth = kRate / 10;
  const int first = crossings(s, 0, tenth);
  const int middle = crossings(s, 5 * tenth - tenth / 2, 5 * tenth + tenth / 2);
  const int last = crossings(s, s.size() - tenth, s.size());
  // Mean rates over each tenth of a second: about 214, 400 and 747 Hz, two sign changes
  // per cycle.
  EXPECT_NEAR(first, 42.9, 2);
  EXPECT_NEAR(middle, 80.0, 2) << "halfway in time is halfway in octaves";
  EXPECT_NEAR(last, 149.4, 2);
}

// The level of one frequency in the signal (Goertzel), relative to full scale.
double levelAt(const std::vector<float>& s, double hz, int rate = kRate) {
  const double w = 2.0 * 3.14159265358979 * hz / rate;
  double a = 0.0, b = 0.0;
  for (float x : s) {
    const double c = x + 2.0 * std::cos(w) * a - b;
    b = a;
    a = c;
  }
  return std::sqrt(a * a + b * b - 2.0 * std::cos(w) * a * b) * 2.0 / static_cast<double>(s.size());
}

TEST(Synth, HighSquaresAndSawsDoNotFoldBackOffKeyTones) {
  // 2900 Hz at 48 kHz: a bare square's 15th harmonic (43.5 kHz) would fold back to 4.5 kHz at
  // a fifteenth of the fundamental; a saw's 16th (46.4 kHz) to 1.6 kHz at a sixteenth.
  const std::pair<Waveform, double> cases[] = {{Waveform::Square, 4500.0}, {Waveform::Saw, 1600.0}};
  for (auto [wave, folded] : cases) {
    SCOPED_TRACE(static_cast<int>(wave));
    SynthLayer l;
    l.wave = wave;
    l.frequency = 2900.0f;
    l.attack = 0.0f;
    l.hold = 0.5f;
    const std::vector<float> s = render(one(l));
    const double fundamental = levelAt(s, 2900.0);
    EXPECT_GT(fundamental, 0.3);
    EXPECT_LT(levelAt(s, folded), fundamental / 60.0);
  }
}

TEST(Synth, FiltersShapeTheSpectrum) {
  SynthLayer noise;
  noise.wave = Waveform::Noise;
  noise.hold = 0.3f;
  noise.release = 0.01f;
  SynthLayer low = noise;
  low.filter = FilterType::LowPass;
  low.cutoff = 500.0f;
  SynthLayer high = noise;
  high.filter = FilterType::HighPass;
  high.cutoff = 8000.0f;
  const double plain = brightness(render(one(noise)));
  EXPECT_LT(brightness(render(one(low))), plain * 0.2);
  EXPECT_GT(brightness(render(one(high))), plain * 1.05);
}

TEST(Synth, RendersTheSameEveryTimeAndTheSeedChangesTheNoise) {
  SynthLayer l;
  l.wave = Waveform::Noise;
  l.release = 0.05f;
  SoundRecipe a = one(l);
  SoundRecipe b = a;
  b.seed = 2;
  EXPECT_EQ(render(a), render(a));
  EXPECT_NE(render(a), render(b));
}

TEST(Synth, PhaseModulationBrightensTheStrike) {
  SynthLayer plain;
  plain.frequency = 800.0f;
  plain.release = 0.3f;
  SynthLayer bell = plain;
  bell.modRatio = 3.0f;
  bell.modIndex = 3.0f;
  EXPECT_GT(brightness(render(one(bell))), brightness(render(one(plain))) * 1.3);
}

TEST(Synth, RefusesRecipesItCannotRender) {
  struct Case {
    const char* what;
    void (*edit)(SoundRecipe&);
    const char* message;
  };
  const Case cases[] = {
      {"no layers", [](SoundRecipe& r) { r.layers.clear(); }, "has no layers"},
      {"too many layers", [](SoundRecipe& r) { r.layers.resize(kMaxSynthLayers + 1); },
       "at most 16"},
      {"zero frequency", [](SoundRecipe& r) { r.layers[0].frequency = 0.0f; }, "\"frequency\""},
      {"inaudible glide", [](SoundRecipe& r) { r.layers[0].frequencyEnd = 30000.0f; },
       "\"frequencyEnd\""},
      {"negative release", [](SoundRecipe& r) { r.layers[0].release = -0.1f; }, "negative"},
      {"not a number", [](SoundRecipe& r) { r.layers[0].gain = NAN; }, "finite"},
      {"peak above 1", [](SoundRecipe& r) { r.peak = 1.5f; }, "\"peak\""},
      {"too long", [](SoundRecipe& r) { r.layers[0].hold = 5.0f; }, "at most 4 s"},
      {"tremolo too deep", [](SoundRecipe& r) { r.layers[0].tremoloDepth = 2.0f; }, "tremoloDepth"},
      {"bad resonance",
       [](SoundRecipe& r) {
         r.layers[0].filter = FilterType::LowPass;
         r.layers[0].resonance = 0.0f;
       },
       "\"resonance\""},
      {"silent", [](SoundRecipe& r) { r.layers[0].gain = 0.0f; }, "renders silence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundRecipe r = one(SynthLayer{});
    c.edit(r);
    std::string error;
    EXPECT_TRUE(synthesize(r, kRate, error).empty());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(synthesize(one(SynthLayer{}), 100, error).empty());
  EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
