// SPDX-License-Identifier: MIT
// Renders every sound of the sound bank to a WAV file and prints its length and levels, so
// that a designer can listen to a change and compare the sounds before starting the game.
//
//   hr_render_sounds [--assets DIR] [--out DIR] [--rate HZ]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"
#include "engine/audio/sound_bank.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/data/resources.hpp"

namespace fs = std::filesystem;

namespace {

// Turns command-line options into an output folder of WAV files and a table of levels on stdout.
// main settles the paths and rate, loads the bank, then takes the sounds one at a time:
// synthesize, measure, write, print. A sound with pitch steps also goes through steppedRun, which
// yields a second file ending in "_steps.wav". The first failure ends the run with 1, leaving
// files already written in place, while usage returns 2.
int usage(const char* problem) {
  std::fprintf(
      stderr,
      "hr_render_sounds: %s\nusage: hr_render_sounds [--assets DIR] [--out DIR] [--rate HZ]\n",
      problem);
  return 2;
}

// Full scale 1.0 gives 0 dB and 0.5 gives about -6.0; a silent clip prints as minus infinity.
double decibels(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY; }

// The pickup chime over a growing stack, through the game's own mixer: each step as the
// game plays it, a little apart, so the climb can be heard as a whole.
std::vector<float> steppedRun(const engine::SoundDefinition& s, const std::vector<float>& clip,
                              int rate) {
  constexpr double kGap = 0.16;
  const int steps = static_cast<int>(s.pitchSteps.size());
  engine::Mixer mixer(8, rate, 1);
  std::vector<float> out;
  const auto gapFrames = static_cast<size_t>(kGap * rate);
  // The three extra rounds start nothing and let the last chime ring on. At 48000 Hz a gap is 7680
  // frames, so 5 steps give 8 pieces, 61440 frames or 1.28 s.
  for (int step = 0; step < steps + 3; ++step) {
    if (step < steps) mixer.play({clip.data(), clip.size()}, s.volume, s.pitchForStep(step));
    std::vector<float> piece(gapFrames);
    mixer.render(piece.data(), piece.size());
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = std::getenv("HR_ASSETS") ? std::getenv("HR_ASSETS") : "assets";
  std::string outDir = "build/sounds";
  int rate = 48000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Checked before any argv[++i] below, so those reads stay inside the arguments.
    if ((a == "--assets" || a == "--out" || a == "--rate") && i + 1 >= argc)
      return usage(("missing value after " + a).c_str());
    if (a == "--assets") {
      assets = argv[++i];
    } else if (a == "--out") {
      outDir = argv[++i];
    } else if (a == "--rate") {
      char* end = nullptr;
      const long r = std::strtol(argv[++i], &end, 10);
      // *end catches trailing text such as "48000x"; an empty value parses as 0 and fails the
      // range test.
      if (!end || *end || r < 8000 || r > 192000) return usage("--rate takes 8000 to 192000");
      rate = static_cast<int>(r);
    } else if (a == "--help" || a == "-h") {
      return usage("renders assets/audio/sounds.json");
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  engine::Resources::setAssetsDirectory(assets);
  std::string error;
  auto bank = engine::SoundBank::load("audio/sounds", error);
  if (!bank) {
    std::fprintf(stderr, "hr_render_sounds: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  // A directory that already exists is not an error here, so repeated runs can share one.
  fs::create_directories(outDir, ec);
  if (ec) {
    std::fprintf(stderr, "hr_render_sounds: %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("%-14s %8s %8s %9s %9s\n", "sound", "seconds", "peak", "peak dB", "RMS dB");
  for (const auto& s : bank->sounds()) {
    std::vector<float> samples = engine::synthesize(s.recipe, rate, error);
    // Stopping on an empty clip also keeps the RMS division below from dividing by zero.
    if (samples.empty()) {
      std::fprintf(stderr, "hr_render_sounds: sound \"%s\": %s\n", s.name.c_str(), error.c_str());
      return 1;
    }
    // Samples 0.5, -0.5, 0, 0 give peak 0.5 and energy 0.5, so RMS is sqrt(0.125), about 0.354 or
    // -9.0 dB.
    double peak = 0.0, energy = 0.0;
    for (float v : samples) {
      peak = std::max(peak, static_cast<double>(std::abs(v)));
      energy += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples.size()));
    const std::string file = (fs::path(outDir) / (s.name + ".wav")).string();
    if (!engine::writeWav(file, samples, rate, error)) {
      std::fprintf(stderr, "hr_render_sounds: %s\n", error.c_str());
      return 1;
    }
    std::printf("%-14s %8.3f %8.3f %9.1f %9.1f\n", s.name.c_str(),
                static_cast<double>(samples.size()) / rate, peak, decibels(peak), decibels(rms));
    // The table and the plain file use the clip without s.volume; only the stepped run passes it
    // to the mixer.
    if (!s.pitchSteps.empty()) {
      const std::string run = (fs::path(outDir) / (s.name + "_steps.wav")).string();
      if (!engine::writeWav(run, steppedRun(s, samples, rate), rate, error)) {
        std::fprintf(stderr, "hr_render_sounds: %s\n", error.c_str());
        return 1;
      }
    }
  }
  std::printf("written to %s\n", outDir.c_str());
  return 0;
}
